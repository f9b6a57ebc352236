#include "dvConverter2/ByteEngines.h"

#include <gtest/gtest.h>

using namespace dvConverter2;

// The engines are called with options filled by others (the converter object checks its
// own setting, callers of the engines need not): a group size they cannot hold is taken as
// no groups, and never writes past what the engine keeps per group.
TEST(EngineGroupSize, SizesOutsideTheGroupRangeAreTakenAsNoGroups)
{
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data.append(char((i * 37) & 0xFF));
    data.append("\r\nend\n");
    for (int g : {5, 8, 64, 4096, 0, -7}) {
        for (int code = cmAscii2Hex; code <= cmAscii2AsciiHexMixCC; ++code) {
            ByteEngineOptions o;
            o.code = code;
            o.delimiter = ",";
            ByteEngineOptions alone = o;
            o.groupBytes = g;
            EXPECT_EQ(ConvertBytes(o, data), ConvertBytes(alone, data)) << "code " << code << " group " << g;
        }
        AnalysisOptions a;
        AnalysisOptions analysisAlone = a;
        a.groupBytes = g;
        EXPECT_EQ(AnalyzeBytes(a, data), AnalyzeBytes(analysisAlone, data)) << "group " << g;
        FormatOptions f;
        f.format = "'#' 'h' 'd'|";
        FormatOptions formatAlone = f;
        f.groupBytes = g;
        EXPECT_EQ(FormatBytes(f, data), FormatBytes(formatAlone, data)) << "group " << g;
    }
}

#pragma once

#include <QByteArray>
#include <array>

namespace dvConverter2 {

// Conversion codes.
enum ConversionMethod : int {
    cmAscii2Hex = 1,
    cmAscii2Dec = 2,
    cmAscii2Oct = 3,
    cmAscii2Bin = 4,
    cmAscii2AsciiCC = 5,
    cmAscii2HexCC = 6,
    cmAscii2AsciiHexMix = 7,
    cmAscii2AsciiHexMixCC = 8,
    cmAscii2ByteAnalysis = 9,
    cmAscii2ByteFormatString = 10,
    cmAscii2Custom = 11,
};

// One entry of a custom notation: Format 0 decimal, 1 hexadecimal, 2 octal, 3 binary,
// 4 the character, 5 the entry's own text CData; any other value leaves the byte out.
struct typCustomDataType {
    qint16 Format = 0;
    QByteArray CData;
    bool operator==(const typCustomDataType &o) const = default;
};
using CustomTable = std::array<typCustomDataType, 256>;

// Groups hold 2 to kMaxGroupBytes bytes. The engines take any other size as no groups
// (every byte stands alone), whoever fills their options.
constexpr int kMaxGroupBytes = 4;
constexpr int engineGroupSize(int groupBytes)
{
    return groupBytes >= 2 && groupBytes <= kMaxGroupBytes ? groupBytes : 1;
}

// Frames: the value frame for ordinary tokens, the hexadecimal frame for hexadecimal
// tokens of the mixed codes, the name frame for control-code names.
struct ByteEngineOptions {
    int code = cmAscii2Hex; // 1 to 8
    QByteArray delimiter;
    QByteArray prefix, suffix;
    QByteArray hexPrefix, hexSuffix;
    QByteArray controlCodePrefix = "<", controlCodeSuffix = ">";
    bool forceLeadingZeros = false;
    bool excludeAsciiLF = false;
    int groupBytes = 1; // see engineGroupSize()
};

// Codes 1 to 8: one token per byte (or one per group), framed and delimited, with the
// data's line ends reproduced as line breaks.
QByteArray ConvertBytes(const ByteEngineOptions &options, const QByteArray &data);

struct AnalysisOptions {
    QByteArray delimiter; // taken, never used
    QByteArray decimalPrefix, decimalSuffix, hexPrefix, hexSuffix, octalPrefix, octalSuffix;
    QByteArray binaryPrefix, binarySuffix, asciiPrefix, asciiSuffix;
    QByteArray controlCodePrefix = "<", controlCodeSuffix = ">";
    int tabSpaces = 0; // negative: five spaces
    bool byteCounter = false;
    QByteArray byteCounterPrefix, byteCounterSuffix;
    int groupBytes = 1;
};

// Code 9: one row per byte or group with the value in five columns.
QByteArray AnalyzeBytes(const AnalysisOptions &options, const QByteArray &data);

struct FormatOptions {
    QByteArray format;
    QByteArray controlCodePrefix = "<", controlCodeSuffix = ">";
    bool includeCRforEachByte = false;
    int groupBytes = 1;
};

// Code 10: one row per byte or group built from a template.
QByteArray FormatBytes(const FormatOptions &options, const QByteArray &data);

struct CustomOptions {
    QByteArray delimiter;
    QByteArray decimalPrefix, decimalSuffix, hexPrefix, hexSuffix, octalPrefix, octalSuffix;
    QByteArray binaryPrefix, binarySuffix, asciiPrefix, asciiSuffix, customPrefix, customSuffix;
    bool forceLeadingZeros = false;
    bool excludeAsciiLF = false;
};

// Code 11: each byte in the notation its table entry chooses.
QByteArray ConvertCustom(const CustomTable &table, const CustomOptions &options,
                         const QByteArray &data);

// Notated text to bytes: quoted text, and numbers in decimal, hexadecimal, octal or binary
// standing for one byte each; a byte of value 0 is written as "%NULL%".
QByteArray InterpretTokens(const QByteArray &input, const QByteArray &delimiter);

} // namespace dvConverter2

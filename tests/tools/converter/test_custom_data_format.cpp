/*
 * Checks how custom data format files move in and out of the global CustomDataFormatTable, which
 * holds a format number and a text for each byte value, plus an entry 256. Tests write a small
 * document into the temporary folder, recall it, and then look at the table, at the boxes the
 * scripted prompts caught, or at what custom() makes of a few bytes. Saving is checked through the
 * parsed file and by recalling it again. Since the table is shared, tests that look for untouched
 * entries first fill it with known values.
 */
#include "ConverterFixture.h"

#include "tools/converter/modXMLCustomDataFormat.h"

#include "dvConverter2/Convert.h"
#include "foundation/XmlNode.h"

using namespace convertertest;

namespace {

class CustomDataFormatFileTest : public Fixture
{
protected:
    // The path goes through a named copy because RecallCustomDataFormatFile can change its
    // argument, as the test with an empty path shows. The same file is rewritten on each call, so
    // only the latest body counts.
    bool read(const QByteArray &bytesBody)
    {
        writeBytes(path("t.zcd"), document("<bytes>" + bytesBody + "</bytes>"));
        QString p = path("t.zcd");
        return RecallCustomDataFormatFile(p);
    }
};

TEST_F(CustomDataFormatFileTest, WithoutAFileTheTableStaysDecimal)
{
    QString p = path("missing.zcd");
    EXPECT_FALSE(RecallCustomDataFormatFile(p));
    EXPECT_TRUE(prompts.shown().isEmpty());
    // Entries left at their default print a byte as its decimal number with a comma after it, so
    // FF gives 255.
    EXPECT_EQ(custom("A\x01\xFF"), "65,1,255,");

    // With an empty path the reader falls back to a file name in the test's folder and stores it
    // both in the argument and in the preferences. That file is absent as well, so the result is
    // still false and again no box appears.
    p.clear();
    EXPECT_FALSE(RecallCustomDataFormatFile(p));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(p, dir.path() + "/MyCustomDataFormat.zcd");
    EXPECT_EQ(objPreferences.FileCustomData, p);
}

TEST_F(CustomDataFormatFileTest, OnlyTheBytesTheFileNamesChange)
{
    for (auto &e : CustomDataFormatTable)
        e = {1, "old"};
    ASSERT_TRUE(read("<byte value=\"65\"><format>5</format><data>sixty-five</data></byte>"));
    EXPECT_EQ(CustomDataFormatTable[65].Format, 5);
    EXPECT_EQ(CustomDataFormatTable[65].CData, "sixty-five");
    // The neighbours 64 and 66 would catch an index off by one; 0, 255 and 256 are the ends of the
    // byte range and the extra entry.
    for (int n : {0, 64, 66, 255, 256}) {
        EXPECT_EQ(CustomDataFormatTable[n].Format, 1) << n;
        EXPECT_EQ(CustomDataFormatTable[n].CData, "old") << n;
    }
}

TEST_F(CustomDataFormatFileTest, ValuesAndFormatsAsTheReaderTakesThem)
{
    // Byte 1 is read first in every case, so a failure shows it stays read.
    const QByteArray first = "<byte value=\"1\"><format>3</format></byte>";
    struct Case {
        const char *name;
        QByteArray body;
        bool ok;
        int entry, format;
        QByteArray data;
    };
    // In rows that fail, entry, format and data are fillers the loop does not look at. Halves go
    // to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and 40000 fails because a signed
    // 16-bit number ends at 32767.
    const Case cases[] = {
        {"value 256 with a child is taken", "<byte value=\"256\"><format>2</format></byte>", true, 256, 2, ""},
        {"value 300 with a child fails", "<byte value=\"300\"><format>2</format></byte>", false, 0, 0, ""},
        {"value -1 with a child fails", "<byte value=\"-1\"><data>x</data></byte>", false, 0, 0, ""},
        {"value 300 without children changes nothing", "<byte value=\"300\"/>", true, 0, 0, ""},
        {"a value with a fraction is rounded", "<byte value=\"9.6\"><format>1</format></byte>", true, 10, 1, ""},
        {"a value that is no number fails", "<byte value=\"x\"><format>1</format></byte>", false, 0, 0, ""},
        {"a byte without value fails", "<byte><format>1</format></byte>", false, 0, 0, ""},
        {"format 7 is kept", "<byte value=\"66\"><format>7</format></byte>", true, 66, 7, ""},
        {"2.5 rounds to 2", "<byte value=\"66\"><format>2.5</format></byte>", true, 66, 2, ""},
        {"3.5 rounds to 4", "<byte value=\"66\"><format>3.5</format></byte>", true, 66, 4, ""},
        {"leading number with blanks", "<byte value=\"66\"><format>  5xyz</format></byte>", true, 66, 5, ""},
        {"abc counts 0", "<byte value=\"66\"><format>abc</format></byte>", true, 66, 0, ""},
        {"-1 is a 16-bit number", "<byte value=\"66\"><format>-1</format></byte>", true, 66, -1, ""},
        {"40000 is beyond 16 bits", "<byte value=\"66\"><format>40000</format></byte>", false, 0, 0, ""},
        {"data keeps its leading blanks", "<byte value=\"66\"><data>  two</data></byte>", true, 66, 0, "  two"},
        {"a later byte of the same value wins",
         "<byte value=\"66\"><format>1</format></byte><byte value=\"66\"><format>2</format></byte>", true, 66, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset removes byte 1 of the round before and makes format 0 and empty data the
        // expected result wherever a body leaves one of them out.
        CustomDataFormatTable = {};
        prompts.clear();
        EXPECT_EQ(read(first + c.body), c.ok);
        EXPECT_EQ(CustomDataFormatTable[1].Format, 3);
        if (c.ok) {
            EXPECT_TRUE(prompts.shown().isEmpty());
            EXPECT_EQ(CustomDataFormatTable[c.entry].Format, c.format);
            EXPECT_EQ(CustomDataFormatTable[c.entry].CData, c.data);
        } else {
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.lastMessage().title, "File Error");
            EXPECT_TRUE(prompts.lastMessage().text.startsWith(
                "RecallCustomDataFormatFile: Unable to open this Custom Data Format File, The file may be corrupted! \r\n"));
        }
    }
}

TEST_F(CustomDataFormatFileTest, AFormatOutsideTheCodesLeavesTheByteOut)
{
    // Reading keeps format 7, but the conversion has no output for it. So A, at the default
    // format, gives 65, B gives neither digits nor a comma, and C, at format 1, gives hexadecimal
    // 43.
    ASSERT_TRUE(read("<byte value=\"66\"><format>7</format></byte><byte value=\"67\"><format>1</format></byte>"));
    EXPECT_EQ(custom("ABC"), "65,43,");
}

TEST_F(CustomDataFormatFileTest, AnotherKindIsRefused)
{
    writeBytes(path("t.zcd"), document("<bytes/>", "Zelmor Macro File"));
    QString p = path("t.zcd");
    EXPECT_FALSE(RecallCustomDataFormatFile(p));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, "Error Loading Custom Data Format File!\r\n\r\nFile Type: Zelmor Macro File");
}

TEST_F(CustomDataFormatFileTest, AWrittenFileReadsBackEqualWithoutEntry256)
{
    // Formats run from -1 to 7 and every third entry has no text: entry 0 gets -1 and nothing,
    // entry 10 gets 0 and t10.
    for (int n = 0; n < 257; ++n)
        CustomDataFormatTable[n] = {qint16(n % 9 - 1), n % 3 ? QByteArray("t") + QByteArray::number(n) : QByteArray()};
    // Leading blanks and a byte above 7F are what trimming or a wrong text encoding would damage.
    CustomDataFormatTable[200].CData = "  blank \xE9";
    const auto written = CustomDataFormatTable;
    ASSERT_TRUE(SaveCustomDataFormatFile(path("w.zcd")));

    // 256 byte elements 0 to 255, each with format then data.
    std::optional<XmlNode> root = XmlNode::loadDocumentElement(path("w.zcd"));
    ASSERT_TRUE(root);
    const XmlNode *bytes = root->child(u"bytes");
    ASSERT_TRUE(bytes);
    // ASSERT here and on the child count below, because the lines after them index into the lists.
    ASSERT_EQ(bytes->children().size(), 256u);
    for (int n = 0; n < 256; ++n) {
        const XmlNode &b = bytes->children()[std::size_t(n)];
        ASSERT_EQ(b.attribute(u"value"), QString::number(n));
        ASSERT_EQ(b.children().size(), 2u);
        EXPECT_EQ(b.children()[0].name(), "format");
        EXPECT_EQ(b.children()[1].name(), "data");
    }

    // With new values everywhere and the earlier ones kept in written, equality can come only from
    // the file. Entry 256 is not in the file, so it has to keep 9 and "other".
    for (auto &e : CustomDataFormatTable)
        e = {9, "other"};
    QString p = path("w.zcd");
    ASSERT_TRUE(RecallCustomDataFormatFile(p));
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(CustomDataFormatTable[n], written[n]) << n;
    EXPECT_EQ(CustomDataFormatTable[256].Format, 9);
    EXPECT_EQ(CustomDataFormatTable[256].CData, "other");
}

TEST_F(CustomDataFormatFileTest, AFolderThatDoesNotExistFailsTheWrite)
{
    EXPECT_FALSE(SaveCustomDataFormatFile(path("no/such/w.zcd")));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unable to save Custom Data Format File, Internal Error! \r\n"));
}

} // namespace

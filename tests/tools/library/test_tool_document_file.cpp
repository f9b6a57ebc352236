/*
 * Tests the common reading and writing of tool documents through a small test kind whose list
 * entries become grid rows. A read replaces the grid's rows, applies the settings and then appends
 * the entries; where it fails it stops, and what was applied before stays. ToolDocumentFile
 * remembers which paths failed beyond the single call. The next write to such a path keeps the
 * damaged file as ".bad" and clears the mark, so the order of reads and writes matters in these
 * tests.
 */
#include "TestGridKind.h"

#include <QFileInfo>
#include <QFont>

using namespace testkind;

namespace {

// The reader puts the failure's description, if there is one, straight after this text. It must
// stay above the boxes built from it, since constants in one source file are initialised from top
// to bottom.
const QString kReadFailure = QStringLiteral("Unable to open this Test File, The file may be corrupted! \r\n");

struct Box {
    QString title;
    QString text; // the whole text, or its start when it ends with "..."
    int style;
};

// The boxes are listed in the order in which they appear, and the row count includes the header,
// so 1 means that no entry was read.
struct ReadCase {
    const char *name;
    QByteArray content; // "<missing>" for no file
    bool result;
    std::vector<Box> boxes;
    int rows;           // grid rows afterwards
};

// GoogleTest finds this function by the parameter's type and prints the case name. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// The two differ only in the marker at the end: this one demands some text after the prefix, the
// next one accepts the prefix alone.
const Box failureWithReason{"File Error", kReadFailure + "...", ui::vbCritical};
const Box failureEmpty{"File Error", kReadFailure, ui::vbCritical};

class ToolDocumentRead : public Fixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ToolDocumentRead, ChecksInOrderAndShowsTheKindsBoxes)
{
    const ReadCase &c = GetParam();
    const QString file = path("t.ztf");
    if (c.content != "<missing>")
        writeBytes(file, c.content);
    FlexGrid grid;
    grid.setCols(3);
    // No expected count includes this row. Even a missing file leaves just the header, so the old
    // rows go before the file is looked at.
    grid.addRow("1\told");

    EXPECT_EQ(readGrid(file, grid), c.result);

    // The loop below indexes the boxes that were shown, so a differing number has to end the test
    // here.
    ASSERT_EQ(prompts.shown().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
        const auto &shown = prompts.shown()[int(i)];
        const Box &want = c.boxes[i];
        EXPECT_EQ(shown.title, want.title) << i;
        EXPECT_EQ(shown.style, want.style) << i;
        if (want.text.endsWith("...")) {
            // Cutting three characters removes the marker and leaves the prefix. The length check
            // then makes sure that something follows it.
            EXPECT_TRUE(shown.text.startsWith(want.text.chopped(3))) << shown.text.toStdString();
            EXPECT_GT(shown.text.size(), want.text.size() - 3) << "the failure's description follows";
        } else {
            EXPECT_EQ(shown.text, want.text) << i;
        }
    }
    EXPECT_EQ(grid.rows(), c.rows);
    // False without a box is a missing file, which is not remembered as failed. A product name
    // that differs gives a box but still a successful read. A file of another kind counts as
    // failed here, just like a damaged one.
    const bool failed = c.result == false && !c.boxes.empty();
    EXPECT_EQ(ToolDocumentFile::lastReadFailed(file), failed);
}

// One entry makes one row, so a good file ends with two rows. In "GroupTwice" the second list adds
// to the first, giving 1 + 1 + 1 = 3.
const QByteArray kEntry = "<list><entry><a>x</a><b>y</b></entry></list>";

// GoogleTest builds the test names from the case names, which therefore have to be unique and made
// of letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolDocumentRead,
    ::testing::Values(
        ReadCase{"Missing", "<missing>", false, {}, 1},
        ReadCase{"Empty", "", false, {failureWithReason}, 1},
        ReadCase{"NotXml", "this is not XML", false, {failureWithReason}, 1},
        ReadCase{"RootWithCapital", "<Root><header/></Root>", false,
                 {{"Zelmor", "Error Loading XML File:\r\n\r\n<root> tag is not found", ui::vbExclamation}, failureEmpty}, 1},
        ReadCase{"OtherProduct", document(kEntry, "Zelmor Test File", "Other Program"), true,
                 {{"Warning", "Warning !!\r\n\r\nThe settings file loaded does not match the product name!", ui::vbCritical}}, 2},
        // A file of another kind is refused with the detail box alone: it is not a damaged file.
        ReadCase{"WrongDetail", document(kEntry, "Zelmor Command Library File"), false,
                 {{"Error Loading File:", "Error Loading Test File!\r\n\r\nFile Type: Zelmor Command Library File", ui::vbCritical}},
                 1},
        ReadCase{"DetailInCapitals", document(kEntry, "ZELMOR TEST FILE"), true, {}, 2},
        ReadCase{"HeaderWithoutDetail", "<root><header><name>Zelmor Terminal Emulator</name></header>" + kEntry + "</root>",
                 true, {}, 2},
        ReadCase{"ColourNotANumber", document("<settings><BackColor>abc</BackColor></settings>" + kEntry), false,
                 {failureWithReason}, 1},
        ReadCase{"ColumnWidthWithoutIndex",
                 document("<settings><columnwidths><columnwidth>300</columnwidth></columnwidths></settings>" + kEntry), false,
                 {failureWithReason}, 1},
        ReadCase{"TextBetweenGroups", document("stray" + kEntry), false, {failureWithReason}, 1},
        ReadCase{"GroupTwice", document(kEntry + kEntry), true, {}, 3}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

using ToolDocumentFileTest = Fixture;

TEST_F(ToolDocumentFileTest, AColourThatFailsKeepsTheEarlierColoursAndStopsBeforeTheList)
{
    const QString file = path("t.ztf");
    // The settings are applied one by one in file order. ForeColor comes before the bad value and
    // takes effect; BackColorFixed comes after it, so its 0 is never reached and the grid keeps
    // 0x0000FF.
    writeBytes(file, document("<settings><ForeColor>255</ForeColor><BackColor>abc</BackColor><BackColorFixed>0</BackColorFixed>"
                              "</settings>" + kEntry));
    FlexGrid grid;
    grid.setCols(3);
    grid.setBackColor(0x00FF00);
    grid.setBackColorFixed(0x0000FF);
    EXPECT_FALSE(readGrid(file, grid));
    EXPECT_EQ(grid.foreColor(), 255u) << "applied before the failure, stays applied";
    EXPECT_EQ(grid.backColor(), 0x00FF00u);
    EXPECT_EQ(grid.backColorFixed(), 0x0000FFu);
    EXPECT_EQ(grid.rows(), 1);
}

TEST_F(ToolDocumentFileTest, ColumnWidthsAreReadLeniently)
{
    const QString file = path("t.ztf");
    // A width without a number counts as 0, and text after a number is ignored. Index 1.5 rounds
    // to 2 and 1500.5 to 1500, so column 2 becomes 1500. Index 9 lies outside the three columns
    // and <other> is not a column width, so both are skipped. A missing index, by contrast, fails
    // the read in the cases above.
    writeBytes(file, document("<settings><columnwidths>"
                              "<columnwidth index=\"0\">abc</columnwidth>"
                              "<columnwidth index=\"1.5\">1500.5 twips</columnwidth>"
                              "<columnwidth index=\"9\">100</columnwidth>"
                              "<other index=\"2\">100</other>"
                              "</columnwidths></settings>"));
    FlexGrid grid;
    grid.setCols(3);
    // Starting widths that differ from the results, so that both changes show: 300 becomes 0 and
    // 900 becomes 1500.
    grid.setColumnWidth(0, 300);
    grid.setColumnWidth(2, 900);
    EXPECT_TRUE(readGrid(file, grid));
    EXPECT_EQ(grid.columnWidth(0), 0);
    EXPECT_EQ(grid.columnWidth(2), 1500) << "index 1.5 and width 1500.5 round half to even";
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(ToolDocumentFileTest, AppearanceAndTextsRoundTripButTheFontIsNeverApplied)
{
    const QString file = path("t.ztf");
    FlexGrid grid;
    grid.setRows(1);
    grid.setCols(3);
    const int widths[] = {330, 1485, 1695};
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, widths[c]);
    // The value is 0x8000000F. Colours are written as signed 32-bit decimals, and -2147483648 + 15
    // gives the number looked for in the file.
    grid.setBackColor(0x80000000u | 15); // the button face, -2147483633
    grid.setForeColor(0x123456);
    grid.setBackColorAlternate(0xF0F0E6);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    grid.setFont(font);
    grid.addRow("1\t ");
    // This cell is set separately because addRow splits its text at tabs, while here the tab
    // belongs to the content.
    grid.setText(1, 2, "line\rtwo\tand tab");
    grid.addRow("2\t  padded  \t");
    ASSERT_TRUE(writeGrid(file, grid));

    const QByteArray bytes = readBytes(file);
    EXPECT_TRUE(bytes.startsWith("<root><header><name>Zelmor Terminal Emulator</name><detail>Zelmor Test File</detail>"));
    EXPECT_TRUE(bytes.contains("<BackColor>-2147483633</BackColor>"));
    EXPECT_TRUE(bytes.contains("<Font><FontBold>True</FontBold><FontItalic>False</FontItalic><FontName>Arial</FontName>"
                               "<FontSize>8.25</FontSize></Font>"));
    EXPECT_TRUE(bytes.contains("<columnwidths><columnwidth index=\"0\">330</columnwidth><columnwidth index=\"1\">1485"
                               "</columnwidth><columnwidth index=\"2\">1695</columnwidth></columnwidths>"));

    FlexGrid back;
    back.setCols(3);
    // The font is written to the file but not taken from it, so the grid's own font is noted here
    // and must be unchanged after the read.
    const QFont before = back.font();
    ASSERT_TRUE(readGrid(file, back));
    EXPECT_EQ(back.font(), before);
    EXPECT_EQ(back.backColor(), 0x8000000Fu);
    EXPECT_EQ(back.foreColor(), 0x123456u);
    EXPECT_EQ(back.backColorAlternate(), 0xF0F0E6u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(back.columnWidth(c), widths[c]);
    ASSERT_EQ(back.rows(), 3);
    // Blanks are where an XML round trip easily loses data: a text of spaces alone may be dropped
    // as layout, and a raw carriage return is normally read back as a line feed. Both must come
    // back exactly.
    EXPECT_EQ(back.text(1, 1), " ");
    EXPECT_EQ(back.text(1, 2), "line\rtwo\tand tab");
    EXPECT_EQ(back.text(2, 1), "  padded  ");
    EXPECT_EQ(back.text(2, 2), "");
}

TEST_F(ToolDocumentFileTest, AWriterThatFailsShowsItsBoxAndLeavesTheFileAlone)
{
    FlexGrid grid;
    grid.setCols(3);
    // The writer does not create missing folders. It reports the failure and leaves the disk as it
    // was.
    EXPECT_FALSE(writeGrid(path("no such folder/t.ztf"), grid));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unable to save Test File, Internal Error! \r\n"));
    EXPECT_FALSE(QFileInfo::exists(path("no such folder")));

    const QString file = path("t.ztf");
    writeBytes(file, "old bytes");
    // Character 7 is not allowed in XML 1.0, not even as a reference. The write is refused with
    // the code in the message, and the old file must still be whole afterwards.
    grid.addRow(QStringLiteral("1\tbell") + QChar(7) + QStringLiteral("\tx"));
    EXPECT_FALSE(writeGrid(file, grid));
    EXPECT_TRUE(prompts.lastMessage().text.contains("character code 7")) << prompts.lastMessage().text.toStdString();
    EXPECT_EQ(readBytes(file), "old bytes");
    // Of the control characters only tab, carriage return and line feed may appear in XML 1.0.
    // Codes 1 and 31 and the noncharacter U+FFFF are dropped.
    EXPECT_EQ(ToolDocumentFile::withoutNonXmlCharacters(QStringLiteral("a\x01\tb\r\n\x1f") + QChar(0xFFFF)), "a\tb\r\n");
}

TEST_F(ToolDocumentFileTest, AFileThatFailedIsKeptAsBadOnceBeforeItIsWrittenOver)
{
    const QString file = path("t.ztf");
    // The stray text comes after two complete entries, so both are already in the grid when the
    // read fails: the header plus two gives three rows.
    const QByteArray broken = document("<list><entry><a>kept</a></entry><entry><a>lost</a></entry>stray</list>");
    writeBytes(file, broken);
    FlexGrid grid;
    grid.setCols(3);
    EXPECT_FALSE(readGrid(file, grid));
    EXPECT_EQ(grid.rows(), 3) << "the rows before the failure stay";
    EXPECT_TRUE(ToolDocumentFile::lastReadFailed(file));
    // The same file spelled differently must be recognised. Otherwise a write through the other
    // spelling would skip the ".bad" copy.
    EXPECT_TRUE(ToolDocumentFile::lastReadFailed(dir.path() + "/./t.ztf"));

    ASSERT_TRUE(writeGrid(file, grid));
    EXPECT_EQ(readBytes(file + ".bad"), broken);
    EXPECT_FALSE(ToolDocumentFile::lastReadFailed(file));
    FlexGrid back;
    back.setCols(3);
    EXPECT_TRUE(readGrid(file, back));

    // The successful write has cleared the mark, so another write must not touch the ".bad" file.
    // A copy made now would replace the damaged original with good content.
    writeBytes(file + ".bad", "left alone");
    ASSERT_TRUE(writeGrid(file, grid));
    EXPECT_EQ(readBytes(file + ".bad"), "left alone");

    // A missing file has nothing worth keeping. Its read returns false without a mark, and the
    // write that follows creates no ".bad" file.
    const QString missing = path("missing.ztf");
    EXPECT_FALSE(readGrid(missing, grid));
    EXPECT_FALSE(ToolDocumentFile::lastReadFailed(missing));
    ASSERT_TRUE(writeGrid(missing, grid));
    EXPECT_FALSE(QFileInfo::exists(missing + ".bad"));
}

} // namespace

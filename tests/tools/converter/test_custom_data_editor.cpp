/*
 * Exercises the editor for the custom data format, whose grid has one row for each byte from 1 to
 * 255 and one column for each format code. The form works directly on the global
 * CustomDataFormatTable: it shows the table when it is built, marking and editing change it at
 * once, and the file named in objPreferences.FileCustomData is written at a close or a save. Tests
 * that preset the table therefore build the form anew afterwards, and those that check a file
 * clear the table before reading it back. WholeNumberToBinary is tested on its own at the end.
 */
#include "ConverterFixture.h"

#include "tools/converter/frmCustomDataEditor.h"
#include "tools/converter/modXMLCustomDataFormat.h"

#include "platform/grid/FlexGrid.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace convertertest;

namespace {

// Turns a format code into its grid column. Codes 0 to 5 are DEC, HEX, OCT, BIN, ASCII and CUSTOM,
// the order of the headings checked below.
constexpr int col(int code) { return frmCustomDataEditor::gridColumn(code); }

class CustomDataEditorTest : public Fixture
{
protected:
    CustomDataEditorTest()
    {
        // Both hooks must be in place before the form is built, because its construction already
        // asks for the position to be restored.
        documentServices().restoreFormPosition = [this](QWidget *) { ++restores; };
        documentServices().saveFormPosition = [this](QWidget *) { ++saves; };
        w = std::make_unique<frmCustomDataEditor>();
    }
    FlexGrid &grid() { return w->grid(); }
    // The column marked in row n; -1 when none is.
    int marked(int n)
    {
        // Bold type is what identifies the marked cell. The scan goes on after a hit so that a
        // second bold cell in the row is reported as a failure.
        int found = -1;
        for (int k = 0; k < 6; ++k) {
            if (grid().cellFontBold(n, col(k))) {
                EXPECT_EQ(found, -1) << "two marked cells in row " << n;
                found = k;
            }
        }
        return found;
    }
    // Row n of the grid is row n - 1 of the table beneath, since the heading is not a table row
    // there; columns shift by one in the same way.
    QColor background(int n, int k) { return grid().table()->item(n - 1, col(k) - 1)->background().color(); }

    int restores = 0, saves = 0;
    std::unique_ptr<frmCustomDataEditor> w;
};

TEST_F(CustomDataEditorTest, TheFirstOpeningShowsEveryByteInDecimal)
{
    EXPECT_EQ(w->windowTitle(), " Custom Data Editor  (" + objPreferences.FileCustomData + ")");
    EXPECT_EQ(restores, 1);
    // The heading plus bytes 1 to 255. Row number and byte value are the same, and byte 0 has no
    // row.
    EXPECT_EQ(grid().rows(), 256);
    const char *headers[] = {"DEC", "HEX", "OCT", "BIN", "ASCII", "CUSTOM"};
    const int widths[] = {960, 960, 960, 1500, 1500, 960};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(grid().text(0, col(k)), headers[k]);
        EXPECT_EQ(grid().columnWidth(col(k)), widths[k]);
    }
    for (int n = 1; n <= 255; ++n) {
        EXPECT_EQ(marked(n), 0) << n;
        EXPECT_EQ(grid().text(n, col(5)), "") << n;
    }
    // The marked colour wins over the row colouring. Unmarked cells take the plain background in
    // odd rows and the alternate one in even rows.
    EXPECT_EQ(background(1, 0), FlexGrid::toColor(frmCustomDataEditor::kMarked));
    EXPECT_EQ(background(1, 1), FlexGrid::toColor(grid().backColor()));
    EXPECT_EQ(background(2, 1), FlexGrid::toColor(frmCustomDataEditor::kAlternateRows));
    EXPECT_EQ(grid().table()->item(65 - 1, col(2) - 1)->textAlignment(), int(Qt::AlignCenter));
}

TEST_F(CustomDataEditorTest, RowTexts)
{
    struct Row {
        int n;
        const char *dec, *hex, *oct, *bin;
        QString ascii;
    };
    // Hexadecimal gets an "h" suffix and binary is padded to eight digits: 65 is 41h, octal 101
    // and 01000001. The names in the last column are the form's own, so 31 must read "<DEL>" while
    // 127 shows the bare character.
    const Row rows[] = {
        {1, "1", "1h", "1", "00000001", "<SOH>"},     {31, "31", "1Fh", "37", "00011111", "<DEL>"},
        {32, "32", "20h", "40", "00100000", "<SPACE>"}, {65, "65", "41h", "101", "01000001", "A"},
        {127, "127", "7Fh", "177", "01111111", QString(QChar(127))},
        {255, "255", "FFh", "377", "11111111", "N/A"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(grid().text(r.n, col(0)), r.dec);
        EXPECT_EQ(grid().text(r.n, col(1)), r.hex);
        EXPECT_EQ(grid().text(r.n, col(2)), r.oct);
        EXPECT_EQ(grid().text(r.n, col(3)), r.bin);
        EXPECT_EQ(grid().text(r.n, col(4)), r.ascii);
    }
    // Bytes above 127 have no ASCII form. Their "N/A" cells are grey with white text, whatever the
    // colour of the row.
    EXPECT_EQ(background(200, 4), FlexGrid::toColor(frmCustomDataEditor::kGreyText));
    EXPECT_EQ(grid().table()->item(199, col(4) - 1)->foreground().color(), QColor(Qt::white));
}

TEST_F(CustomDataEditorTest, ADoubleClickInHexMarksTheByte)
{
    grid().select(10, col(1));
    emit grid().doubleClicked();
    EXPECT_EQ(CustomDataFormatTable[10].Format, 1);
    EXPECT_EQ(marked(10), 1);
    // The mark moves instead of being added: the decimal cell of row 10 falls back to the even-row
    // colour, and row 9 keeps its decimal mark.
    EXPECT_EQ(background(10, 0), FlexGrid::toColor(frmCustomDataEditor::kAlternateRows));
    EXPECT_EQ(marked(9), 0);
}

TEST_F(CustomDataEditorTest, ASelectionTakesTheCodeOfTheCurrentColumn)
{
    // The range crosses the end of ASCII. Rows 100 to 127 take code 4, while 128 to 200 show "N/A"
    // in that column and keep code 0.
    grid().select(100, col(4), 200, col(4));
    w->ApplySelectedFormat();
    for (int n = 1; n <= 255; ++n)
        EXPECT_EQ(CustomDataFormatTable[n].Format, n >= 100 && n <= 127 ? 4 : 0) << n;
    EXPECT_EQ(marked(127), 4);
    EXPECT_EQ(marked(150), 0);

    // The columns the selection spans do not matter, only the current one.
    grid().select(200, col(2), 100, col(5));
    w->ApplySelectedFormat();
    for (int n = 100; n <= 200; ++n)
        EXPECT_EQ(CustomDataFormatTable[n].Format, 2) << n;
    EXPECT_EQ(CustomDataFormatTable[99].Format, 0);
    EXPECT_EQ(CustomDataFormatTable[201].Format, 0);

    // An "N/A" cell current: nothing changes.
    grid().select(200, col(4));
    w->ApplySelectedFormat();
    EXPECT_EQ(CustomDataFormatTable[200].Format, 2);
    EXPECT_EQ(background(200, 4), FlexGrid::toColor(frmCustomDataEditor::kGreyText));

    // Enter applies too.
    grid().select(5, col(3));
    // The key goes to the inner table, which is the widget that has the focus when a user works in
    // the grid.
    QTest::keyClick(grid().table(), Qt::Key_Return);
    EXPECT_EQ(CustomDataFormatTable[5].Format, 3);
}

TEST_F(CustomDataEditorTest, OnlyTheCustomColumnIsEditedAndTakenWhenTheEditEnds)
{
    for (int k = 0; k < 5; ++k) {
        bool cancel = false;
        // The form vetoes an edit through the flag. The first five columns are derived from the
        // byte value, so typing into them has to be refused.
        emit grid().beforeEdit(13, col(k), &cancel);
        EXPECT_TRUE(cancel) << k;
    }
    bool cancel = false;
    emit grid().beforeEdit(13, col(5), &cancel);
    EXPECT_FALSE(cancel);

    // Setting the text does not reach the table by itself; afterEdit does that. The accented
    // letter arrives as the single byte E9, because CData holds bytes and not Unicode text.
    grid().setText(13, col(5), QString::fromLatin1("CR\xe9"));
    EXPECT_EQ(CustomDataFormatTable[13].CData, "");
    emit grid().afterEdit(13, col(5));
    EXPECT_EQ(CustomDataFormatTable[13].CData, "CR\xe9");
    // Giving a byte a custom text does not select the custom format; that takes a separate
    // marking.
    EXPECT_EQ(CustomDataFormatTable[13].Format, 0);
}

TEST_F(CustomDataEditorTest, NewMarksEveryByteDecimalAndWritesOnlyAtTheClose)
{
    // The form built by the fixture has already shown the old table, so these values need a new
    // form to appear.
    CustomDataFormatTable[20] = {5, "twenty"};
    CustomDataFormatTable[200] = {1, ""};
    w = std::make_unique<frmCustomDataEditor>();
    EXPECT_EQ(marked(20), 5);
    EXPECT_EQ(grid().text(20, col(5)), "twenty");

    prompts.answerFile(path("new.zcd"));
    w->ToolClick("new");
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown()[0].title, "Select NEW Custom Data Format File:");
    EXPECT_TRUE(prompts.shown()[0].createPrompt);
    EXPECT_EQ(objPreferences.FileCustomData, path("new.zcd"));
    EXPECT_EQ(w->windowTitle(), " Custom Data Editor  (" + path("new.zcd") + ")");
    // New resets the formats to decimal but keeps the custom texts, so "twenty" is still there for
    // byte 20 and goes into the new file.
    EXPECT_EQ(CustomDataFormatTable[20].Format, 0);
    EXPECT_EQ(CustomDataFormatTable[20].CData, "twenty");
    EXPECT_EQ(marked(200), 0);
    EXPECT_FALSE(QFileInfo::exists(path("new.zcd")));

    w->show();
    w->ToolClick("close");
    EXPECT_EQ(saves, 1);
    ASSERT_TRUE(QFileInfo::exists(path("new.zcd")));
    // Emptied so that the text checked below can come from the file alone.
    CustomDataFormatTable = {};
    QString p = path("new.zcd");
    ASSERT_TRUE(RecallCustomDataFormatFile(p));
    EXPECT_EQ(CustomDataFormatTable[20].CData, "twenty");
}

TEST_F(CustomDataEditorTest, CancelChangesNothingAndEveryCloseWrites)
{
    const QString before = objPreferences.FileCustomData;
    CustomDataFormatTable[7].Format = 3;
    // No answers are scripted, so each tool's prompt is cancelled. File name and table must both
    // stay as they were.
    for (const char *tool : {"new", "open", "save"}) {
        w->ToolClick(tool);
        EXPECT_EQ(objPreferences.FileCustomData, before) << tool;
        EXPECT_EQ(CustomDataFormatTable[7].Format, 3) << tool;
    }
    EXPECT_FALSE(QFileInfo::exists(before));
    w->show();
    w->close();
    EXPECT_TRUE(QFileInfo::exists(before));

    // Unchanged, the next close writes again.
    QFile::remove(before);
    frmCustomDataEditor again;
    again.show();
    again.reject();
    EXPECT_TRUE(QFileInfo::exists(before));
}

TEST_F(CustomDataEditorTest, OpenAndSave)
{
    writeBytes(path("a.zcd"), document("<bytes><byte value=\"66\"><format>1</format><data>b</data></byte></bytes>"));
    prompts.answerFile(path("a.zcd"));
    w->ToolClick("open");
    EXPECT_EQ(prompts.shown()[0].title, "Select Custom Data Format File to OPEN:");
    EXPECT_EQ(objPreferences.FileCustomData, path("a.zcd"));
    EXPECT_EQ(marked(66), 1);
    EXPECT_EQ(grid().text(66, col(5)), "b");

    // The name is taken over after a successful open. With a missing file the preference keeps
    // pointing at a.zcd, so a later close does not write to the wrong place.
    prompts.answerFile(path("missing.zcd"));
    w->ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().text, "Error! File Not Found!");
    EXPECT_EQ(prompts.lastMessage().style, 16);
    EXPECT_EQ(objPreferences.FileCustomData, path("a.zcd"));

    prompts.answerFile(path("b.zcd"));
    // Saving under another name also makes that file the current one for later closes.
    w->ToolClick("save");
    EXPECT_EQ(objPreferences.FileCustomData, path("b.zcd"));
    EXPECT_TRUE(readBytes(path("b.zcd")).contains("<byte value=\"66\"><format>1</format><data>b</data></byte>"));
}

TEST_F(CustomDataEditorTest, ARejectedOpenPutsTheTableBack)
{
    CustomDataFormatTable[65] = {3, "keep"};
    objPreferences.FileCustomData = path("current.zcd");
    w = std::make_unique<frmCustomDataEditor>();
    // Byte 65 is valid and comes before the out-of-range 300, so a reader that stores as it goes
    // has already changed it when the failure appears. The old entry must be back afterwards.
    writeBytes(path("bad.zcd"), document("<bytes><byte value=\"65\"><format>1</format><data>x</data></byte>"
                                         "<byte value=\"300\"><format>1</format></byte></bytes>"));
    prompts.answerFile(path("bad.zcd"));
    w->ToolClick("open");
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_EQ(CustomDataFormatTable[65].Format, 3);
    EXPECT_EQ(CustomDataFormatTable[65].CData, "keep");
    EXPECT_EQ(marked(65), 3);
    EXPECT_EQ(objPreferences.FileCustomData, path("current.zcd"));
    EXPECT_EQ(w->windowTitle(), " Custom Data Editor  (" + path("current.zcd") + ")");

    // The close writes the restored table to current.zcd, so the rejected file's "x" must not turn
    // up there.
    w->show();
    w->close();
    CustomDataFormatTable = {};
    QString p = path("current.zcd");
    ASSERT_TRUE(RecallCustomDataFormatFile(p));
    EXPECT_EQ(CustomDataFormatTable[65].CData, "keep");
}

TEST_F(CustomDataEditorTest, AFileThatFailedAtStartUpIsKeptBeforeTheCloseWritesOverIt)
{
    const QByteArray original = document("<bytes><byte value=\"300\"><format>1</format></byte></bytes>");
    writeBytes(objPreferences.FileCustomData, original);
    QString p = objPreferences.FileCustomData;
    // The failed read has to come before the close: it stands for the start-up load and leaves the
    // table without the file's contents. The close then copies the unreadable file to the same
    // name plus ".bad" before writing the table over it.
    EXPECT_FALSE(RecallCustomDataFormatFile(p));
    w->show();
    w->close();
    EXPECT_EQ(readBytes(objPreferences.FileCustomData + ".bad"), original);
    EXPECT_NE(readBytes(objPreferences.FileCustomData), original);
}

TEST_F(CustomDataEditorTest, WholeNumberToBinary)
{
    // Eight digits is a minimum width and not a limit: 5 is padded to 00000101, while 256 needs
    // nine digits and keeps them.
    EXPECT_EQ(WholeNumberToBinary(automation::Variant(qint32(0))), "00000000");
    EXPECT_EQ(WholeNumberToBinary(automation::Variant(qint32(5))), "00000101");
    EXPECT_EQ(WholeNumberToBinary(automation::Variant(qint32(256))), "100000000");
    EXPECT_TRUE(prompts.shown().isEmpty());

    // A number with a fraction is refused with an empty result and its own message, not rounded.
    EXPECT_EQ(WholeNumberToBinary(automation::Variant(2.5)), "");
    EXPECT_EQ(prompts.lastMessage().text, "Only Whole Numbers can be converted");
    EXPECT_EQ(prompts.lastMessage().title, "Zelmor");

    // Text that is no number takes the general error path, which has a different title and also
    // returns an empty string.
    EXPECT_EQ(WholeNumberToBinary(automation::Variant(QStringLiteral("abc"))), "");
    EXPECT_EQ(prompts.lastMessage().title, "Error!");
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Error Encountered !\r\r"));
}

} // namespace

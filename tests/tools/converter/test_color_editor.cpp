/*
 * Drives the colour syntax editor through its own widgets and tool names, with scripted prompts in
 * place of the file and colour dialogs. Edits stay in the form until a save or a close. The close
 * writes the template to CurrentFile and hands that path to the rebuildAllColorSyntaxMenus
 * callback, which the fixture records in rebuilt. Tests that care about the stored result then
 * read the file back with RecallColorSyntaxFile. Files that the form has to list must be written
 * before makeEditor.
 */
#include "ConverterFixture.h"

#include "tests/documents/FakeDocuments.h"
#include "tools/converter/frmColorEditor.h"

#include "platform/grid/FlexGrid.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace convertertest;

namespace {

// FlexGrid counts the heading as row 0 and its columns from 1, while the QTableWidget beneath
// counts data cells from 0. So grid cell (1, kText) is table item (0, kText - 1) in the colour
// checks below.
constexpr int kText = frmColorEditor::kTextColumn;
constexpr int group(int g) { return frmColorEditor::groupColumn(g); }

class ColorEditorTest : public Fixture
{
protected:
    ColorEditorTest()
    {
        // The callback captures this, so the destructor has to take it out of the shared services
        // before the fixture's members are gone.
        documentServices().rebuildAllColorSyntaxMenus = [this](const QString &file) { rebuilt << file; };
    }
    ~ColorEditorTest() override { documentServices().rebuildAllColorSyntaxMenus = {}; }

    // Replaces an editor made earlier without closing it, so that one goes through no closeEditor.
    void makeEditor() { w = std::make_unique<frmColorEditor>(); }
    void writeTemplate(const QString &name, const QByteArray &body)
    {
        writeBytes(path(name), document(body, "Zelmor Color Syntax File"));
    }
    // Types into a cell as the grid's editor does.
    void type(int row, const QString &text)
    {
        w->Grid->setText(row, kText, text);
        emit w->Grid->afterEdit(row, kText);
    }
    // Sets one group box and reports the edit. The signal is emitted by hand because the form does
    // its work, such as clearing the row's other boxes, in answer to afterEdit.
    void check(int row, int g)
    {
        w->Grid->setCellChecked(row, group(g), FlexGrid::Checked);
        emit w->Grid->afterEdit(row, group(g));
    }
    // Starts at row 1 to skip the heading. The blank row kept for the next keyword is included, so
    // a list that can still grow ends in "".
    QStringList keywords() const
    {
        QStringList texts;
        for (int r = 1; r < w->Grid->rows(); ++r)
            texts << w->Grid->text(r, kText);
        return texts;
    }
    // Asks about visibility relative to the form, because a plain isVisible would be false for as
    // long as the form itself has not been shown.
    bool panelShown() const { return w->frameOpened->isVisibleTo(w.get()); }
    void closeEditor()
    {
        // The form is shown first so that the close acts on an open window. Tests check the
        // written file and rebuilt after this call.
        w->show();
        w->close();
    }

    DocumentRegistryReset registry;
    QStringList rebuilt;
    // Declared last and so destroyed first, while rebuilt and registry still exist.
    std::unique_ptr<frmColorEditor> w;
};

// Preselection needs the full path of the current session's colour file to match a listed file,
// letter case included. It merely selects the entry: the opening panel stays up and nothing is
// loaded until the user opens it.
TEST_F(ColorEditorTest, TheActiveSessionsTemplateIsPreselected)
{
    writeBytes(path("Serial.zsf"), "x");
    writeBytes(path("Other.zsf"), "x");
    QTemporaryDir elsewhere;
    struct Case {
        const char *name;
        int document; // 0 none, 1 a session, 2 not a session
        QString colorFile;
        QString selected;
    };
    const Case cases[] = {
        {"the session's template", 1, path("Serial.zsf"), "Serial.zsf"},
        {"a template in another folder", 1, elsewhere.filePath("Serial.zsf"), ""},
        {"a template differing in case", 1, path("serial.zsf"), ""},
        {"a session without template", 1, "", ""},
        {"a document that is not a session", 2, path("Serial.zsf"), ""},
        {"no document", 0, path("Serial.zsf"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset registry, and the callback is installed again afterwards
        // so that both are in a known state.
        DocumentRegistryReset::reset();
        documentServices().rebuildAllColorSyntaxMenus = [this](const QString &file) { rebuilt << file; };
        QStringList log;
        FakeSessionDocument session(log);
        FakeChartDocument chart(log);
        session.objSession->sSessionColorFile = c.colorFile;
        if (c.document) {
            const qint32 id = DocumentWindows.freeSlot();
            // The cast gives both branches one type, since pointers to the two fake documents have
            // no common type of their own.
            DocumentWindows.put(id, c.document == 1 ? static_cast<IDocumentWindow *>(&session) : &chart);
            DocumentRegistry.CurrentDocID = id;
        }
        makeEditor();
        ASSERT_EQ(w->File1->count(), 2);
        // A row can be current without being selected, so both are required. Either one missing
        // counts as no selection and compares equal to "".
        const QListWidgetItem *item = w->File1->currentItem();
        EXPECT_EQ(item && item->isSelected() ? item->text() : QString(), c.selected);
        EXPECT_TRUE(panelShown());
        EXPECT_EQ(w->CurrentFile, "");
        EXPECT_EQ(w->CurrentSettings, ColorSyntaxSettings());
        // Drops the form while this case's documents, which live on the stack, still exist.
        w.reset();
    }
}

// With no answer scripted the file prompt counts as cancelled. The form still leaves the opening
// panel and shows the default template, but has no file name, so the close passes "" to the
// callback and writes nothing.
TEST_F(ColorEditorTest, NewThenCancelWritesNothingButRebuildsTheMenus)
{
    makeEditor();
    w->cmdNew->click();
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(prompts.shown().last().title, "Enter NEW Color Syntax File:");
    EXPECT_TRUE(prompts.shown().last().createPrompt);
    EXPECT_EQ(w->CurrentFile, "");
    EXPECT_EQ(w->txtStartCommentD->text(), "[");
    EXPECT_TRUE(w->chkDefault->isChecked());
    closeEditor();
    EXPECT_EQ(rebuilt, QStringList({""}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ColorEditorTest, ANewTemplateIsWrittenAtTheClose)
{
    makeEditor();
    prompts.answerFile(path("New.zsf"));
    w->ToolClick("new");
    EXPECT_EQ(w->CurrentFile, path("New.zsf"));
    EXPECT_EQ(w->CurrentSettings.colors[3].BackColor, 0xFFFFFF);
    type(1, "alpha");
    check(1, 2);
    // Neither choosing the name nor editing creates the file; it appears during the close.
    EXPECT_FALSE(QFileInfo::exists(path("New.zsf")));
    closeEditor();
    EXPECT_EQ(rebuilt, QStringList({path("New.zsf")}));
    ColorSyntaxSettings s;
    ASSERT_TRUE(RecallColorSyntaxFile(path("New.zsf"), s));
    // The keyword in grid row 1 becomes entry 1, and the box checked in group column 2 becomes its
    // group number 2.
    EXPECT_EQ(s.commands[1], (ColorKeyword{"alpha", 2}));
    EXPECT_EQ(s.StringDelimeter, "\"");
}

TEST_F(ColorEditorTest, OpeningAnotherTemplateDropsTheEdits)
{
    writeTemplate("A.zsf", "<commands><command><command>a1</command><coloridx>1</coloridx></command></commands>");
    writeTemplate("B.zsf", "<commands><command><command>b1</command><coloridx>7</coloridx></command></commands>");
    // The bytes are kept to show that moving on to B.zsf does not write the pending edit into
    // A.zsf.
    const QByteArray a = readBytes(path("A.zsf"));
    makeEditor();
    w->File1->setCurrentRow(0);
    w->cmdOpen->click();
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(w->CurrentFile, path("A.zsf"));
    EXPECT_EQ(keywords(), QStringList({"a1", ""}));
    // Row 2 is the blank row after "a1", so this adds a keyword that has not been saved when the
    // next file is opened.
    type(2, "edited");

    prompts.answerFile(path("B.zsf"));
    w->ToolClick("open");
    EXPECT_EQ(prompts.shown().last().title, "Enter Color Syntax File to OPEN:");
    EXPECT_EQ(w->CurrentFile, path("B.zsf"));
    EXPECT_EQ(keywords(), QStringList({"b1", ""}));
    // Group 7 shows no box checked and is saved as 0.
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(w->Grid->cellChecked(1, group(g)), FlexGrid::Unchecked);
    EXPECT_EQ(readBytes(path("A.zsf")), a);
    closeEditor();
    ColorSyntaxSettings s;
    ASSERT_TRUE(RecallColorSyntaxFile(path("B.zsf"), s));
    EXPECT_EQ(s.commands[1], (ColorKeyword{"b1", 0}));
}

TEST_F(ColorEditorTest, KeywordRowsAndGroups)
{
    makeEditor();
    prompts.answerFile(path("K.zsf"));
    w->ToolClick("new");
    type(1, "one");
    type(2, "two");
    type(3, "three");
    EXPECT_EQ(keywords(), QStringList({"one", "two", "three", ""}));
    EXPECT_EQ(w->Grid->row(), 4) << "the new last row is current";
    // Blanking a keyword leaves its row in place: the heading, three keyword rows and the blank
    // last row still make 5. The gap is closed at the save.
    type(2, "");
    EXPECT_EQ(w->Grid->rows(), 5);

    // The boxes in a row exclude one another. Checking group 2 after group 1 clears group 1, so
    // "one" is saved with group 2.
    check(1, 1);
    check(1, 2);
    EXPECT_EQ(w->Grid->cellChecked(1, group(1)), FlexGrid::Unchecked);
    EXPECT_EQ(w->Grid->cellChecked(1, group(2)), FlexGrid::Checked);
    // Checking and then unchecking the same box leaves the row with no group, which is saved as 0.
    w->Grid->setCellChecked(3, group(3), FlexGrid::Checked);
    emit w->Grid->afterEdit(3, group(3));
    w->Grid->setCellChecked(3, group(3), FlexGrid::Unchecked);
    emit w->Grid->afterEdit(3, group(3));

    // The blanks around the delimiter are trimmed by the form, so the file holds just the quote
    // character.
    w->txtStringD->setText("  '  ");
    w->chkEnableStrings->setChecked(true);
    EXPECT_TRUE(w->txtStringD->isEnabled());
    prompts.answerFile(path("K.zsf"));
    w->ToolClick("save");
    EXPECT_EQ(prompts.shown().last().title, "Enter color Syntax Color File to SAVE:");
    ColorSyntaxSettings s;
    ASSERT_TRUE(RecallColorSyntaxFile(path("K.zsf"), s));
    EXPECT_EQ(s.commands[1], (ColorKeyword{"one", 2}));
    EXPECT_EQ(s.commands[2], (ColorKeyword{"three", 0})) << "no gap, no group";
    EXPECT_EQ(s.commands[3], ColorKeyword());
    EXPECT_EQ(s.StringDelimeter, "'");
    EXPECT_TRUE(s.StringsEnabled);

    w->ToolClick("new"); // cancelled: nothing changes
    EXPECT_EQ(w->CurrentFile, path("K.zsf"));
    prompts.answerFile(path("K.zsf"));
    w->ToolClick("open");
    EXPECT_EQ(keywords(), QStringList({"one", "three", ""}));
}

TEST_F(ColorEditorTest, NoRowAfterRow200)
{
    QByteArray body = "<commands>";
    for (int i = 1; i <= 200; ++i)
        body += "<command><command>k" + QByteArray::number(i) + "</command><coloridx>1</coloridx></command>";
    writeTemplate("Full.zsf", body + "</commands>");
    makeEditor();
    prompts.answerFile(path("Full.zsf"));
    w->ToolClick("open");
    // 200 keywords plus the heading. The table is full, so there is no blank row at the end and
    // editing row 200 adds none.
    EXPECT_EQ(w->Grid->rows(), 201);
    type(200, "last");
    EXPECT_EQ(w->Grid->rows(), 201);

    makeEditor();
    prompts.answerFile(path("Grow.zsf"));
    w->ToolClick("new");
    // Typing in the last row adds the next one, so the loop follows the grid as it grows. It stops
    // after row 200, when rows() stays at 201 and r reaches 201.
    for (int r = 1; r <= 205 && r < w->Grid->rows(); ++r)
        type(r, QString::number(r));
    EXPECT_EQ(w->Grid->rows(), 201);
    EXPECT_EQ(w->Grid->text(200, kText), "200");
}

TEST_F(ColorEditorTest, SlotColours)
{
    writeTemplate("S.zsf", "<settings><colors><color index=\"1\"><ForeColor>255</ForeColor></color></colors></settings>"
                           "<commands><command><command>red</command><coloridx>1</coloridx></command></commands>");
    makeEditor();
    prompts.answerFile(path("S.zsf"));
    w->ToolClick("open");
    EXPECT_EQ(w->txtCurrent->text(), " Color 1");
    // Colour values hold red in the lowest byte: 255 is pure red, and 0xFF0000 further down comes
    // out as blue.
    EXPECT_EQ(w->txtCurrent->palette().color(QPalette::Text), QColor(255, 0, 0));
    QTableWidget *table = w->Grid->table();
    EXPECT_EQ(table->item(0, kText - 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(table->item(0, kText - 1)->background().color(), QColor(Qt::white));

    // Default unchecked: the stored background (none in the file: black), shown to the grid as 1.
    EXPECT_FALSE(w->cmdBackgroundColor->isEnabled());
    // The box is the inverse of BackColorEnabled: clearing it enables the slot's own background
    // and the button that picks it.
    w->chkDefault->setChecked(false);
    EXPECT_TRUE(w->cmdBackgroundColor->isEnabled());
    EXPECT_TRUE(w->CurrentSettings.colors[1].BackColorEnabled);
    EXPECT_EQ(w->txtCurrent->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(table->item(0, kText - 1)->background().color(), QColor(1, 0, 0));

    // Colour dialogs: titled, Cancel changes nothing.
    w->cmdTextColor_Click();
    EXPECT_EQ(prompts.shown().last().kind, "color");
    EXPECT_EQ(prompts.shown().last().title, "Select Foreground Color");
    EXPECT_EQ(w->CurrentSettings.colors[1].ForeColor, 255);
    prompts.answerColor(0x00FF00);
    w->cmdTextColor_Click();
    EXPECT_EQ(w->CurrentSettings.colors[1].ForeColor, 0x00FF00);
    EXPECT_EQ(table->item(0, kText - 1)->foreground().color(), QColor(0, 255, 0));
    prompts.answerColor(0xFF0000);
    w->cmdBackgroundColor_Click();
    EXPECT_EQ(prompts.shown().last().title, "Select Background Color");
    EXPECT_EQ(w->CurrentSettings.colors[1].BackColor, 0xFF0000);
    EXPECT_EQ(table->item(0, kText - 1)->background().color(), QColor(0, 0, 255));

    // Another slot shows its own colours.
    w->optColor[3]->click();
    EXPECT_EQ(w->txtCurrent->text(), " Strings");
    EXPECT_TRUE(w->chkDefault->isChecked());
    EXPECT_FALSE(w->cmdBackgroundColor->isEnabled());
    closeEditor();
    ColorSyntaxSettings s;
    ASSERT_TRUE(RecallColorSyntaxFile(path("S.zsf"), s));
    // Slot 1 started as 255 with no background of its own. The text dialog made it 0x00FF00,
    // clearing the box enabled the background and the second dialog set it to 0xFF0000; all three
    // survive the close.
    EXPECT_EQ(s.colors[1], (ColorSlot{0x00FF00, 0xFF0000, true}));
}

TEST_F(ColorEditorTest, FilesThatCannotBeReadOrWritten)
{
    writeTemplate("Good.zsf", "<commands><command><command>good</command></command></commands>");
    writeTemplate("Bad.zsf", "<settings><CommentsEnabled>yes</CommentsEnabled></settings>");
    makeEditor();
    w->File1->setCurrentRow(0); // Bad.zsf
    w->cmdOpen->click();
    EXPECT_TRUE(panelShown());
    // Two messages appear for one failure: the reader reports the file first, then the form adds
    // its own with the path.
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.lastMessage().title, "Color Syntax");
    EXPECT_EQ(prompts.lastMessage().style, 16);
    EXPECT_EQ(prompts.lastMessage().text, "Error opening color syntax file:\r\n\r\n" + path("Bad.zsf"));
    EXPECT_EQ(w->CurrentFile, "");

    prompts.answerFile(path("Good.zsf"));
    w->ToolClick("open");
    // The folder does not exist, so the save fails. The form must keep Good.zsf as its current
    // file and its keywords in the grid, or the next close would go to a path that cannot be
    // written.
    prompts.answerFile(path("no/such/x.zsf"));
    w->ToolClick("save");
    EXPECT_EQ(prompts.lastMessage().text, "Error saving color syntax file:\r\n\r\n" + path("no/such/x.zsf"));
    EXPECT_EQ(w->CurrentFile, path("Good.zsf"));
    EXPECT_EQ(keywords(), QStringList({"good", ""}));
}

} // namespace

/*
 * Drives the colour editor and a session window against one template file on disk, in a single
 * test. The file is saved with one keyword and selected in the window, then opened, changed and
 * closed in the editor. The checks then read the window's colours, the styles of received text and
 * the main menu.
 */
#include "tests/session/display/DisplayFixture.h"

#include "platform/grid/FlexGrid.h"
#include "preferences/clsProgramPreferences.h"
#include "tools/converter/frmColorEditor.h"
#include "tools/converter/modColorSyntax.h"

#include <Qsci/qsciscintillabase.h>

#include <QTemporaryDir>

// A template edited in the colour-syntax editor and saved at its close reaches a real session
// window that uses it: applied again without a question, received keywords in its colours.
class ColorSyntaxSessionTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(config.isValid());
        objPreferences.ConfigurationDirectory = config.path();
    }
    void TearDown() override
    {
        // The preferences object outlives the test, while the temporary folder is deleted with the
        // fixture, so the path must not stay behind.
        objPreferences.ConfigurationDirectory.clear();
        DisplayFixture::TearDown();
    }

    int styleAt(int column)
    {
        auto *sci = w->RT()->findChild<QsciScintillaBase *>();
        // Scintilla styles text lazily, so everything from the last styled position to the end
        // (-1) is styled before the style byte is read.
        sci->SendScintilla(QsciScintillaBase::SCI_COLOURISE, sci->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED),
                           -1);
        return int(sci->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, column));
    }

    QTemporaryDir config;
};

TEST_F(ColorSyntaxSessionTest, ClosingTheEditorReappliesTheTemplate)
{
    const QString file = config.path() + "/Router.zsf";
    ColorSyntaxSettings cs;
    cs.colors[1].ForeColor = 0x0000FF;
    cs.commands[1] = {"alpha", 1};
    ASSERT_TRUE(SaveColorSyntaxFile(file, cs));
    ASSERT_EQ(w->COLOR_SYNTAX_SELECTION(file), file);
    // Another window is the active one: the window that uses the template is asked nothing.
    DocumentRegistry.ActiveTerminalSession = -1;
    prompts.clear();

    frmColorEditor editor;
    prompts.answerFile(file);
    editor.ToolClick("open");
    ASSERT_EQ(editor.CurrentFile, file);
    // The cell is set from code, so the signal that follows stands in for the user finishing the
    // edit.
    editor.Grid->setText(2, frmColorEditor::kTextColumn, "beta");
    emit editor.Grid->afterEdit(2, frmColorEditor::kTextColumn);
    editor.Grid->setCellChecked(2, frmColorEditor::groupColumn(1), FlexGrid::Checked);
    emit editor.Grid->afterEdit(2, frmColorEditor::groupColumn(1));
    editor.optColor_Click(0);
    // The answer is queued before the click that asks for the colour.
    prompts.answerColor(0x00AA00);
    editor.cmdTextColor_Click();
    // Drops the prompts of the editing steps, so that the loop below reports only those shown from
    // here on.
    prompts.clear();
    editor.show();
    editor.close();

    for (const auto &shown : prompts.shown())
        ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.title.toStdString() << " " << shown.text.toStdString();
    EXPECT_EQ(session->sSessionColorFile, file);
    EXPECT_TRUE(w->RT()->colorHighlighting());
    EXPECT_EQ(w->RT()->color(LineViewControl::KeywordColor), 0x00AA00);
    w->ReceiveData("beta gamma alpha");
    // In "beta gamma alpha" the words start at columns 0, 5 and 11; "beta" was not in the file
    // first selected, so its style shows the edit arrived.
    EXPECT_EQ(styleAt(0), LineViewLexer::Keyword);
    EXPECT_EQ(styleAt(5), LineViewLexer::Text);
    EXPECT_EQ(styleAt(11), LineViewLexer::Keyword);
    // The main window's menu lists the template.
    EXPECT_EQ(mainBar().tool("popSyntaxColor", "colorsyntax1")->tag().toString(), file);
    EXPECT_TRUE(mainBar().tool("popSyntaxColor", "colorsyntax1")->checked());
}

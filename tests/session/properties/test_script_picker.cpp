// The post-processing script panel: the files of the chosen language, the functions a
// script offers, and the test with the host's requests shown as boxes.

#include "tests/session/properties/SheetFixture.h"

#include "platform/script/ScriptControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QComboBox>
#include <QPushButton>

namespace {

using W = SessionPropertiesWindow;

// Answers "<default>" with the input box's own default text, which it keeps.
class DefaultAnsweringPrompts : public ui::ScriptedPrompts
{
public:
    // The base class supplies the scripted answer and records the box; this override only notes
    // the default text and swaps the marker, so a test can accept a default whose full wording it
    // doesn't know.
    bool inputBox(const ui::InputBoxRequest &request, QString *answer) override
    {
        // Noted before the base call, so a cancelled box leaves its default text here too.
        offered = request.defaultText;
        const bool ok = ScriptedPrompts::inputBox(request, answer);
        // Only a confirmed answer is looked at; on cancel the answer stays as the base class left
        // it.
        if (ok && *answer == QLatin1String("<default>"))
            *answer = request.defaultText;
        return ok;
    }
    QString offered;
};

// Points the global scripts directory at a temporary folder, so the panel lists just the files a
// test has written there. A test therefore writes its scripts before it opens the sheet.
class ScriptPickerTest : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ASSERT_TRUE(scripts.isValid());
        objPreferences.ScriptsDirectory = scripts.path();
    }
    void TearDown() override
    {
        // The preferences object is global and outlives the test, while the folder is deleted with
        // the fixture; a path left here would point later tests at a folder that is gone.
        objPreferences.ScriptsDirectory.clear();
        SheetTest::TearDown();
    }

    // The file is closed when f goes out of scope, so its content is on disk before the panel
    // reads it. A failed open ends this helper only, not the test that called it.
    void writeScript(const QString &name, const QByteArray &code)
    {
        QFile f(scripts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(code);
    }
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }
    // Compares the files without regard to their order; duplicates would merge into one.
    static QSet<QString> itemSet(QComboBox *box)
    {
        const QStringList list = items(box);
        return QSet<QString>(list.begin(), list.end());
    }
    // Chooses the file as the user would.
    static void choose(W &w, const QString &file)
    {
        // Setting the index in code doesn't emit the combo box's activated signal, so the click
        // handler is called by hand. A name not in the list gives index -1, which clears the
        // selection.
        w.cboScriptFile->setCurrentIndex(w.cboScriptFile->findText(file));
        SessionProperties().cboScriptFile_Click();
    }
    // Joins title and text of each box, so that a failed check prints which boxes came up.
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &s : prompts.shown())
            out.append(s.title + "|" + s.text);
        return out;
    }

    QTemporaryDir scripts;
    // Handed to nobody: it answers the boxes simply by existing, so it must live as long as the
    // sheet is in use.
    DefaultAnsweringPrompts prompts;
};

// One function for each case of the function list: Host_Send has one parameter but is not offered,
// Upper has one and is, Two has too many and None too few. Upper also calls Host.Send, which lets
// the test run show a request to the host.
const QByteArray kUpper = "Function Host_Send(s)\r\n Host_Send = s\r\nEnd Function\r\n"
                          "Function Upper(s)\r\n Host.Send s\r\n Upper = UCase(s)\r\nEnd Function\r\n"
                          "Function Two(a, b)\r\n Two = a\r\nEnd Function\r\n"
                          "Function None()\r\n None = 1\r\nEnd Function\r\n";

TEST_F(ScriptPickerTest, FilesAndFunctionsOfTheChosenLanguage)
{
    writeScript("upper.vbs", kUpper);
    writeScript("receive.vbs", kUpper + "Function Host_Receive(s)\r\n Host_Receive = s\r\nEnd Function\r\n");
    writeScript("blank.vbs", "\r\n   \r\n\r\n");
    // On a file system that tells case apart this is a second file, and the expected set leaves it
    // out; elsewhere it rewrites upper.vbs with the same code.
    writeScript("upper.VBS", kUpper);
    writeScript("one.js", "function Lower(s) { return s.toLowerCase(); }\r\n");
    writeScript("two.js", "function f(s) { return s; }\r\n");
    clsSession s;
    onSheet(s, [&](W &w) {
        EXPECT_EQ(itemSet(w.cboScriptFile), (QSet<QString>{"upper.vbs", "receive.vbs", "blank.vbs"}));
        EXPECT_EQ(w.cboScriptFile->currentIndex(), -1) << "nothing selected";
        EXPECT_FALSE(w.cboScriptFunction->isEnabled());

        choose(w, "upper.vbs");
        EXPECT_EQ(items(w.cboScriptFunction), QStringList{"Upper"});
        EXPECT_TRUE(w.cboScriptFunction->isEnabled());

        // Upper is still listed, but a script with Host_Receive fixes the box on that function and
        // locks it.
        choose(w, "receive.vbs");
        EXPECT_EQ(items(w.cboScriptFunction), (QStringList{"Upper", "Host_Receive"}));
        EXPECT_EQ(w.cboScriptFunction->currentText(), "Host_Receive");
        EXPECT_FALSE(w.cboScriptFunction->isEnabled());

        // A script of nothing but white space is no error: it yields no functions and, as the
        // check after the sheet shows, no message.
        choose(w, "blank.vbs");
        EXPECT_TRUE(items(w.cboScriptFunction).isEmpty());

        // Changing the language refills the file list and leaves no file's functions on offer, so
        // the function box is empty and locked until a file is chosen.
        w.cboScriptLanguage->setCurrentIndex(1);
        SessionProperties().cboScriptLanguage_Click();
        EXPECT_EQ(itemSet(w.cboScriptFile), (QSet<QString>{"one.js", "two.js"}));
        EXPECT_EQ(w.cboScriptFunction->currentText(), "");
        EXPECT_FALSE(w.cboScriptFunction->isEnabled());
        choose(w, "one.js");
        EXPECT_EQ(items(w.cboScriptFunction), QStringList{"Lower"});

        // Clicking the same language again reads the folder anew, so the deleted files vanish and
        // one.js no longer leaves Lower in the function box.
        QFile::remove(scripts.filePath("one.js"));
        QFile::remove(scripts.filePath("two.js"));
        SessionProperties().cboScriptLanguage_Click();
        EXPECT_EQ(w.cboScriptFile->count(), 0);
        EXPECT_EQ(w.cboScriptFunction->currentText(), "");
        EXPECT_FALSE(w.cboScriptFunction->isEnabled());
    });
    EXPECT_TRUE(prompts.shown().isEmpty()) << shownTexts().join("\n").toStdString();
}

TEST_F(ScriptPickerTest, TheTestShowsWhatTheScriptAsks)
{
    writeScript("upper.vbs", kUpper);
    clsSession s;
    onSheet(s, [&](W &w) {
        choose(w, "upper.vbs");
        // VBScript names ignore case, so UPPER typed by hand must still run the function Upper.
        w.cboScriptFunction->setEditText("UPPER");
        // The answer is queued before the click, because the click runs the whole script test and
        // returns only after its last box.
        prompts.answerInput("<default>");
        w.cmdScriptTest->click();
        // The three boxes are the request for sample data, the script's Host.Send and the result.
        // Asserted, since the lines below index all three.
        ASSERT_EQ(prompts.shown().size(), 3) << shownTexts().join("\n").toStdString();
        const auto input = prompts.shown().at(0);
        EXPECT_EQ(input.title, "Test Post Processing Script");
        EXPECT_EQ(input.text, "Please enter some default sample data:");
        const QString offered = prompts.offered;
        EXPECT_TRUE(offered.startsWith("Sample Data: ")) << offered.toStdString();
        EXPECT_EQ(prompts.shown().at(1).title, "Post Processing Script Test");
        // While testing, Host.Send opens a box instead of reaching a connection. It carries the
        // sample unchanged, as the script sends s before it builds the upper-case result seen in
        // the third box.
        EXPECT_EQ(prompts.shown().at(1).text, "Send Command to connected device/server:\r\n\r\n" + offered);
        EXPECT_EQ(prompts.shown().at(2).text, "The script returned the following data:\r\n\r\n" + offered.toUpper());
        EXPECT_EQ(prompts.shown().at(2).style, ui::vbInformation);

        // Both ways of giving no sample must stop after the input box: one box shown, no script
        // run and no message.
        for (bool cancel : {true, false}) {
            prompts.clear();
            if (cancel)
                prompts.cancelInput();
            else
                prompts.answerInput(QString());
            w.cmdScriptTest->click();
            EXPECT_EQ(prompts.shown().size(), 1) << "a cancelled or emptied sample ends the test silently";
        }

        prompts.clear();
        w.cboScriptFunction->setEditText("Nowhere");
        prompts.answerInput("x");
        w.cmdScriptTest->click();
        EXPECT_EQ(prompts.lastMessage().text, "The script function could not be found in the script file:\r\n\r\nNowhere");
        EXPECT_EQ(prompts.lastMessage().style, ui::vbExclamation);

        // The list still names the deleted file, so only the click can notice. The function box
        // still holds Nowhere, which shows that the missing file is reported ahead of the missing
        // function.
        prompts.clear();
        QFile::remove(scripts.filePath("upper.vbs"));
        w.cmdScriptTest->click();
        EXPECT_EQ(prompts.lastMessage().text,
                  "The script file could not be found:\r\n\r\n" + scripts.path() + "/upper.vbs");
    });
}

TEST_F(ScriptPickerTest, ErrorsAndEndlessScripts)
{
    // The parenthesis is never closed, so the script already fails when it is chosen and its
    // functions are read, before any test run.
    writeScript("broken.vbs", "Function F(s)\r\n F = (s\r\nEnd Function\r\n");
    // Spin never returns by itself. Host_Timer, a Sub without parameters, must not appear among
    // the functions.
    writeScript("spin.vbs", "Function Spin(s)\r\n Do\r\n Loop\r\nEnd Function\r\nSub Host_Timer()\r\nEnd Sub\r\n");
    clsSession s;
    onSheet(s, [&](W &w) {
        choose(w, "broken.vbs");
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_EQ(prompts.lastMessage().title, "Script Error Encountered");
        EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical);
        EXPECT_TRUE(items(w.cboScriptFunction).isEmpty());
        EXPECT_EQ(w.cboScriptFunction->currentText(), "");

        prompts.clear();
        choose(w, "spin.vbs");
        EXPECT_EQ(items(w.cboScriptFunction), QStringList{"Spin"});
        // The time limit turns the endless loop into an error box; without it the click below
        // might never return.
        SessionProperties().ScriptHost()->setTimeout(200);
        w.cboScriptFunction->setEditText("Spin");
        prompts.answerInput("x");
        w.cmdScriptTest->click();
        EXPECT_EQ(prompts.lastMessage().title, "Error Encountered") << shownTexts().join("\n").toStdString();

        // After the stopped run, an unknown function must again bring up a box with the ordinary
        // title, not the error title checked above.
        prompts.clear();
        prompts.answerInput("again");
        w.cboScriptFunction->setEditText("Nope");
        w.cmdScriptTest->click();
        EXPECT_EQ(prompts.lastMessage().title, "Test Post Processing Script") << "the sheet stays usable";
    });
}

} // namespace

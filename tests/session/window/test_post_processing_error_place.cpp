// A post-processing script's errors: the box keeps its text; the debug log and the open
// script debug window name the script file and the line (and column, for a syntax error).
#include "tests/session/datapath/SendFixture.h"

#include "foundation/clsLogger.h"
#include "platform/lineview/LineViewControl.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/frmDebug.h"

#include <QDir>
#include <QFile>

namespace {

// Runs failing VBScript files through a real session window and checks that one error reaches
// three places: the message box, the debug log and the script debug window. The set-up points the
// scripts folder and the log at the test's own paths and opens the debug window before any script
// loads. Each case then writes its script, applies it to the session and compares the three texts.
class PostProcessingErrorPlace : public SendFixture
{
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        objPreferences.ScriptsDirectory = path("Scripts");
        QDir().mkpath(objPreferences.ScriptsDirectory);
        objLogger.setLogFilePath(path("debug.log"));
        objLogger.EnableLogging();
        frmDebug::instance();
    }
    void TearDown() override
    {
        // Asks for the window only if it is loaded, so the tear-down doesn't create one just to
        // unload it.
        if (frmDebug *debug = frmDebug::loaded())
            debug->Form_Unload();
        objLogger.DisableLogging();
        objLogger.setLogFilePath(QString());
        objPreferences.ScriptsDirectory.clear();
        SendFixture::TearDown();
    }

    QString load(const QString &name, const QByteArray &code)
    {
        const QString file = objPreferences.ScriptsDirectory + "/" + name;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(code);
        // Closing flushes the buffered bytes, so the complete script is on disk before the session
        // settings are applied below.
        f.close();
        session().bPostProcessing = true;
        // The session gets the bare name, while the caller gets the full path, which is what the
        // messages are expected to show.
        session().sPostProcessingScript = name;
        session().sPostProcessingLanguage = "VBScript";
        w->ApplySessionToWindow(true);
        return file;
    }
    QString debugLog() const
    {
        QFile f(path("debug.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString debugWindow() const
    {
        frmDebug *debug = frmDebug::loaded();
        return debug ? QString::fromLatin1(debug->RT()->text()) : QString();
    }
};

TEST_F(PostProcessingErrorPlace, FileAndLineInTheDebugLogTheWindowAndTheBox)
{
    const struct {
        const char *what;
        const char *name;
        QByteArray code;
        // Null for the syntax error, which has to surface while the script loads; the division
        // fails only once Boom runs.
        const char *statement; // run after loading, when not null
        QString box;
        QString place;
        QString where; // in the box, after the file
    } cases[] = {
        {"division by zero", "divide.vbs", "Dim a\r\nFunction Boom()\r\n Boom = 1 / 0\r\nEnd Function\r\n", "Boom()",
         "Post Processing Script Error: \r\n\r\nDivision by zero\r\n\r\nError Number: 11",
         ", line 3: Division by zero (Error Number: 11)", ", line 3"},
        {"syntax error", "syntax.vbs", "Dim a\r\na = \r\n", nullptr,
         "Post Processing Script Error: \r\n\r\nExpected expression\r\n\r\nError Number: 1023",
         ", line 2, column 4: Expected expression (Error Number: 1023)", ", line 2, column 4"},
    };
    for (const auto &c : cases) {
        // Drops the previous case's box, so the last message belongs to this case. The log isn't
        // emptied, but each case's file name differs, so an older entry can't match.
        prompts.clear();
        const QString file = load(QLatin1String(c.name), c.code);
        if (c.statement)
            w->ExecuteScriptStatement(QLatin1String(c.statement));
        ASSERT_FALSE(prompts.shown().isEmpty()) << c.what;
        const QString shown = prompts.lastMessage().text;
        const QString expected = "Post Processing Script Error: " + file + c.place;
        EXPECT_TRUE(debugLog().contains(expected)) << c.what << "\n" << debugLog().toStdString() << "\n" << shown.toStdString();
        EXPECT_TRUE(debugWindow().contains(expected)) << c.what << "\n" << debugWindow().toStdString();
        // The box's own text, then the file and the place in it.
        EXPECT_EQ(shown, c.box + "\r\n\r\n" + file + c.where) << c.what;
    }
}

} // namespace

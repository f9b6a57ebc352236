// Script files are read by their byte-order mark: a session's post-processing script (in
// either language) and a file that a "[@file.F()]" call loads run whether they were saved
// as UTF-8, UTF-16LE ("Unicode") or UTF-16BE with a mark; a file without a mark is ANSI
// text, a byte to a character.
#include "tests/session/datapath/ScriptingFixture.h"

#include <QStringEncoder>

namespace {

struct Saved {
    const char *name;
    QByteArray mark;
    QStringConverter::Encoding encoding;
};

const Saved kSaved[] = {
    {"UTF-8 with a mark", "\xEF\xBB\xBF", QStringConverter::Utf8},
    {"UTF-16LE with a mark", "\xFF\xFE", QStringConverter::Utf16LE},
    {"UTF-16BE with a mark", "\xFE\xFF", QStringConverter::Utf16BE},
    {"ANSI, no mark", "", QStringConverter::Latin1},
};

QByteArray saved(const Saved &as, const QString &text)
{
    QStringEncoder encode(as.encoding);
    return as.mark + QByteArray(encode(text));
}

} // namespace

TEST_F(ScriptingFixture, ScriptFilesAreReadByTheirByteOrderMark)
{
    const struct {
        const char *language;
        const char *file;
        QString code;
    } postProcessing[] = {
        {"VBScript", "post.vbs", QStringLiteral("Function Host_Send(DATA)\r\n  Host_Send = DATA & \"caf\u00e9\"\r\nEnd Function\r\n")},
        {"JScript", "post.js", QStringLiteral("function Host_Send(DATA) {\r\n  return DATA + \"caf\u00e9\";\r\n}\r\n")},
    };
    for (const Saved &as : kSaved) {
        SCOPED_TRACE(as.name);
        writeScript("marked.vbs", saved(as, QStringLiteral("Function F()\r\n  F = \"caf\u00e9\"\r\nEnd Function\r\n")));
        EXPECT_EQ(objScriptMgr().FunctionCall("marked.F", w->state().ScriptHostInterface), QStringLiteral("caf\u00e9"));
        for (const auto &p : postProcessing) {
            SCOPED_TRACE(p.language);
            writeScript(QLatin1String(p.file), saved(as, p.code));
            session().bPostProcessing = true;
            session().sPostProcessingScript = QLatin1String(p.file);
            session().sPostProcessingLanguage = QLatin1String(p.language);
            w->ApplySessionToWindow(true);
            ASSERT_TRUE(w->state().bHasHostSend);
            w->SendData("x");
            EXPECT_EQ(sent(), "xcaf\xe9\r\n");
        }
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
}

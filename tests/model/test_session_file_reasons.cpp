// A session file that does not load as XML is reported with the parser's reason under the
// reader's first line, as the preferences and tool files are.
#include "SessionTestSupport.h"

#include "model/modSessionFile.h"

using namespace sessiontest;

TEST_F(SessionFixture, AFileThatDoesNotLoadIsReportedWithTheParsersReason)
{
    SessionRef written = SessionRef::create();
    written->sSessionFile = path(QStringLiteral("whole.ztf"));
    written->sHost = QStringLiteral("host.example");
    ASSERT_TRUE(WriteSessionFile(*written));
    // Kept as the sound original from which the truncated and the nested cases are cut.
    const QByteArray whole = readBytes(written->sSessionFile);

    // The binary sample gives its length, 18, because it contains zero bytes that would otherwise
    // end the string early. The reason "ncorrectly" lacks its first letter, so it matches with a
    // capital or a small one. The last case nests 300 elements, above the bound of 256.
    const struct {
        const char *name;
        QByteArray data;
        const char *reason;
    } cases[] = {
        {"empty", QByteArray(), "Premature end of document"},
        {"truncated", whole.left(whole.size() / 2), "Premature end of document"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), "ncorrectly encoded content"},
        {"nested too deeply",
         QByteArray(whole).replace("<settings>", "<settings>" + QByteArray("<a>").repeated(300)
                                                     + QByteArray("</a>").repeated(300)),
         "nested deeper than 256 elements"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("broken.ztf"));
        writeBytes(file, c.data);
        prompts.clear();
        SessionRef s = SessionRef::create();
        EXPECT_FALSE(ReadSessionFile(*s, file));
        ASSERT_EQ(prompts.shown().size(), 1);
        const QString text = prompts.lastMessage().text;
        const QString first = QStringLiteral("Unable to open this Session File, The file may be corrupted! \r\n");
        ASSERT_TRUE(text.startsWith(first)) << text.toStdString();
        // What remains after the fixed first line is the reason alone.
        const QString reason = text.mid(first.size());
        // Looks for a part of it, so added details such as a position do not matter.
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QLatin1String("Object variable not set")));
        EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("File Error"));
        // The truncated file begins well, yet the host stays empty.
        EXPECT_EQ(s->sHost, QString());
    }
}

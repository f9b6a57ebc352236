#include "SessionTestSupport.h"

#include "model/modSessionFile.h"

using namespace sessiontest;

namespace {

// count elements nested in one another, each holding text.
QByteArray nested(int count, const QByteArray &text)
{
    return QByteArray("<a>" + text).repeated(count) + QByteArray("</a>").repeated(count);
}

} // namespace

class SessionFileNesting : public SessionFixture
{
protected:
    // A written session file with the nested elements put first inside "settings".
    QString fileWith(const QByteArray &inside)
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = path(QStringLiteral("nested.ztf"));
        s->sHost = QStringLiteral("host.example");
        EXPECT_TRUE(WriteSessionFile(*s));
        QByteArray data = readBytes(s->sSessionFile);
        EXPECT_TRUE(data.contains("<settings>"));
        writeBytes(s->sSessionFile, data.replace("<settings>", "<settings>" + inside));
        return s->sSessionFile;
    }
};

// Files nested far deeper than any session file are damaged files: both readers refuse
// them as they refuse a file that is not XML, without exhausting the stack or memory.
TEST_F(SessionFileNesting, DeepFilesAreDamaged)
{
    const struct {
        const char *name;
        QByteArray inside;
    } cases[] = {
        {"60000 empty elements", nested(60000, "")},
        {"20000 elements with ten characters each", nested(20000, "0123456789")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fileWith(c.inside);
        prompts.clear();
        SessionRef s = SessionRef::create();
        EXPECT_FALSE(ReadSessionFile(*s, file));
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("File Error"));
        EXPECT_TRUE(prompts.lastMessage().text.startsWith(QStringLiteral("Unable to open this Session File, The file may be corrupted!")));
        EXPECT_EQ(s->sHost, QString());

        prompts.clear();
        SessionRef connection = SessionRef::create();
        EXPECT_FALSE(LoadSessionConnection(*connection, file));
        EXPECT_TRUE(prompts.shown().isEmpty());
        EXPECT_EQ(connection->sHost, QString());
    }
}

// Up to the bound an unknown deep group is skipped and the rest is read.
TEST_F(SessionFileNesting, NestingUpToTheBoundIsRead)
{
    // "root" and "settings" are the first two levels.
    const QString file = fileWith(nested(254, "0123456789"));
    SessionRef s = SessionRef::create();
    EXPECT_TRUE(ReadSessionFile(*s, file));
    EXPECT_EQ(s->sHost, QStringLiteral("host.example"));
    SessionRef connection = SessionRef::create();
    EXPECT_TRUE(LoadSessionConnection(*connection, file));
    EXPECT_EQ(connection->sHost, QStringLiteral("host.example"));
    EXPECT_TRUE(prompts.shown().isEmpty());

    // One level more is refused.
    EXPECT_FALSE(ReadSessionFile(*s, fileWith(nested(255, "0123456789"))));
}

/*
 * Tests how the default session is loaded and which members its template sets. LoadDefaultSession
 * is run against a missing, a readable and a refused file, and the result is compared member by
 * member with a fresh template. The fixture works on the configured default file, not on one in
 * its temporary folder, so it must clear that file before each test. The last tests check
 * SetSessionDefaults itself and the shipped XML files against the same template.
 */
#include "SessionTestSupport.h"

#include "model/SessionLocations.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"

#include "foundation/ProgramLocations.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace sessiontest;

namespace {

// Every member of a and b compared by its text form; names of those that differ.
QStringList differences(const clsSession &a, const clsSession &b)
{
    // Names come in the order of SessionMemberInfo::all(); an empty list means the two sessions
    // show the same text for every listed member.
    QStringList names;
    for (const SessionMemberInfo &info : SessionMemberInfo::all())
        if (show(info, a) != show(info, b))
            names << info.member;
    return names;
}

SessionRef templateSession()
{
    SessionRef s = SessionRef::create();
    SetSessionDefaults(*s);
    return s;
}

} // namespace

class DefaultSession : public SessionFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it checks the temporary folder and sets the pass phrase
        // source.
        SessionFixture::SetUp();
        config = SessionLocations::ConfigurationDirectory();
        ASSERT_TRUE(ProgramLocations::ensureDirectory(config));
        file = SessionLocations::DefaultSessionFile();
        QFile::remove(file);
        // A .bad file left by an earlier test would break the check that none is made for a
        // missing file.
        QFile::remove(file + QStringLiteral(".bad"));
    }

    QString config;
    QString file;
};

TEST_F(DefaultSession, MissingFileGivesTheTemplateAndWritesIt)
{
    SessionRef mine = SessionRef::create();
    // A second reference to the same object shows whether the load fills that object or puts
    // another one in its place.
    SessionRef keep = mine;
    LoadDefaultSession(mine);
    EXPECT_FALSE(mine == keep);
    EXPECT_EQ(keep->sHost, QString()); // the caller's own object is left alone
    SessionRef expected = templateSession();
    expected->sSessionFile = file;
    EXPECT_EQ(differences(*mine, *expected), QStringList());
    ASSERT_TRUE(QFileInfo::exists(file));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".bad")));

    // The second call reads the file into the caller's object.
    SessionRef second = SessionRef::create();
    SessionRef same = second;
    LoadDefaultSession(second);
    EXPECT_TRUE(second == same);
    // Reading from the file also fills in the folder, which the first call, working from the
    // template, left as it was.
    expected->sSessionPath = config;
    EXPECT_EQ(differences(*second, *expected), QStringList());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(DefaultSession, ReadableFileIsUsedAndLeftUnchanged)
{
    SessionRef s = templateSession();
    s->sSessionFile = file;
    s->sFontName = QStringLiteral("Arial");
    s->sHost = QStringLiteral("10.9.8.7");
    ASSERT_TRUE(WriteSessionFile(*s));
    const QByteArray before = readBytes(file);
    SessionRef mine = SessionRef::create();
    LoadDefaultSession(mine);
    EXPECT_EQ(mine->sHost, QStringLiteral("10.9.8.7"));
    // The file holds Arial, yet the loaded session has Fixedsys, while the host does come from the
    // file.
    EXPECT_EQ(mine->sFontName, QStringLiteral("Fixedsys"));
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(DefaultSession, RefusedFileIsKeptAsBadThenReplaced)
{
    SessionRef s = templateSession();
    s->sSessionFile = file;
    s->sHost = QStringLiteral("10.9.8.7");
    ASSERT_TRUE(WriteSessionFile(*s));
    // Only the heading text is swapped, so the members stay readable and the refusal rests on the
    // heading alone. If the heading were not found, nothing would be replaced and the message
    // count below would fail.
    QByteArray refused = readBytes(file).replace("Zelmor Terminal Session File", "Zelmor Application Settings File");
    writeBytes(file, refused);

    SessionRef mine = SessionRef::create();
    LoadDefaultSession(mine);
    // ASSERT rather than EXPECT, since the next lines index both messages.
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Error Loading File:"));
    EXPECT_EQ(prompts.shown()[1].title, QStringLiteral("File Error"));
    EXPECT_EQ(mine->sHost, templateSession()->sHost);
    EXPECT_EQ(readBytes(file + QStringLiteral(".bad")), refused);
    SessionRef reread = SessionRef::create();
    // The replacement must be readable in its own right, and must hold the template's host rather
    // than 10.9.8.7.
    ASSERT_TRUE(ReadSessionFile(*reread, file));
    EXPECT_EQ(reread->sHost, templateSession()->sHost);
}

TEST(SessionDefaults, TemplateTouchesExactlyItsMembers)
{
    // Two objects with sentinels that no template value equals: a member the template sets
    // changes in at least one of them.
    auto sentinel = [](bool flag) {
        // Two runs are needed because a Bool has only two values: a member the template sets to
        // true stays equal in the true object and differs only in the false one. Numbers get 12345
        // or -7.
        SessionRef s = SessionRef::create();
        for (const SessionMemberInfo &info : SessionMemberInfo::all()) {
            switch (info.kind) {
            case SessionMemberInfo::Text: info.setValue(*s, automation::Variant(QStringLiteral("sentinel%1").arg(flag))); break;
            case SessionMemberInfo::Bool: info.setValue(*s, automation::Variant(flag)); break;
            default: info.setValue(*s, automation::Variant(std::int16_t(flag ? 12345 : -7))); break;
            }
        }
        return s;
    };
    QSet<QString> touched;
    for (bool flag : {true, false}) {
        SessionRef before = sentinel(flag);
        SessionRef after = sentinel(flag);
        SetSessionDefaults(*after);
        // The set joins both runs, so a member that differs in both counts once.
        for (const QString &name : differences(*before, *after))
            touched.insert(name);
    }
    // This count must change along with the template when SetSessionDefaults gains or loses a
    // member.
    EXPECT_EQ(touched.size(), 89);
    for (const char *untouched : {"sSessionName", "sSessionFile", "TerminalActive", "modemIndex", "TCPLocalPort", "passComBaud"})
        EXPECT_FALSE(touched.contains(QString::fromLatin1(untouched))) << untouched;

    const SessionRef t = templateSession();
    // The quotation marks are part of the value.
    EXPECT_EQ(t->TerminatingCharacter, QStringLiteral("\"13,10\""));
    EXPECT_EQ(t->sLineNumberStart, QStringLiteral("1"));
    EXPECT_EQ(t->sCommandDelimiter, QStringLiteral("|"));
    EXPECT_EQ(t->ComBaud, 38400);
    EXPECT_TRUE(t->bActiveTelnetNegotiation);
    EXPECT_EQ(t->UDPRemoteAddress, QStringLiteral("*"));
    EXPECT_TRUE(t->sHost.startsWith(QStringLiteral("192.168.")));
}

TEST_F(DefaultSession, ShippedTemplatesHoldTheTemplate)
{
    for (const char *name : {"DefaultSessionProperties.xml", "QuickConnect.xml"}) {
        SCOPED_TRACE(name);
        const QString shipped = ProgramLocations::sharedFilesDirectory() + u'/' + QLatin1String(name);
        SessionRef s = SessionRef::create();
        ASSERT_TRUE(ReadSessionFile(*s, shipped));
        SessionRef expected = templateSession();
        // File and folder depend on where the shipped file lies, so they are copied over and drop
        // out of the comparison.
        expected->sSessionFile = s->sSessionFile;
        expected->sSessionPath = s->sSessionPath;
        EXPECT_EQ(differences(*s, *expected), QStringList());
        EXPECT_TRUE(prompts.shown().isEmpty());
    }
}

/*
 * Writes session objects to XML files and reads them back, checking the bytes on disk, the values
 * that return and the message boxes shown on the way. The tests share a temporary folder and a
 * recorder of prompts from the fixture; the recorder gathers messages until it is cleared, so a
 * test that counts them clears it between steps. Reader tests start from a file the real writer
 * made, change its bytes and read it into an object. The full reader reports its failures in
 * message boxes, whereas the connection reader takes a subset of members and is almost silent.
 */
#include "SessionTestSupport.h"

#include "foundation/DocumentFileHeader.h"
#include "model/modSessionFile.h"

#include "foundation/CredentialText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace sessiontest;

namespace {

// Ends in a line break because a reason may follow: a bad number gives this line plus "Type
// mismatch", while a file of the wrong kind gives the line alone.
const QString kCorrupt = QStringLiteral("Unable to open this Session File, The file may be corrupted! \r\n");

// The file with its date and time texts and the test's folder masked.
QByteArray masked(const QByteArray &data, const QString &folder)
{
    // These three parts differ from run to run, so a plain comparison with the golden file could
    // not hold. The patterns stop at the next angle bracket, which keeps each match inside one
    // element.
    QString text = QString::fromUtf8(data);
    text.replace(folder, QStringLiteral("FOLDER"));
    text.replace(QRegularExpression(QStringLiteral("<date>[^<]*</date>")), QStringLiteral("<date>DATE</date>"));
    text.replace(QRegularExpression(QStringLiteral("<time>[^<]*</time>")), QStringLiteral("<time>TIME</time>"));
    return text.toUtf8();
}

// Gives the permission bits, set-id and sticky bits included, or -1 when stat fails. No real mode
// equals -1, so a file that is absent cannot pass a comparison.
int fileMode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A session with values in every group, as the golden file holds it.
SessionRef goldenSession(const QString &file)
{
    // The values are picked for their edges, and changing one here changes the golden file too.
    SessionRef s = SessionRef::create();
    // The angle brackets and the ampersand must be escaped to keep the file well-formed XML.
    s->sSessionName = QStringLiteral("Lab <router> & \"switch\"");
    s->sSessionGroup = QStringLiteral("Lab");
    s->sSessionFile = file;
    s->sSessionPath = QStringLiteral("/sessions/Lab");
    s->ConnectionMethod = 7;
    s->sHost = QStringLiteral("10.1.2.3");
    s->lPort = 40022;
    s->sUsername = QStringLiteral("admin");
    // Spaces around a credential belong to it; only a value made wholly of spaces, like the next
    // one, counts as blank.
    s->sPassword = QStringLiteral(" secret ");
    s->ProxyPassword = QStringLiteral("   ");
    s->ComBaud = 115200;
    // Above 32767, so it would not fit a signed 16-bit number.
    s->ProxyPort = 50000;
    s->SSHPrivateKey = QStringLiteral("never stored");
    s->TimestampLineDelimiter = -1;
    // A single space is a real value here and must not turn into an empty element.
    s->sCommandDelimiter = QStringLiteral(" ");
    // An XML parser turns a literal CR LF into LF, so how the writer puts out this break decides
    // whether it survives.
    s->sLocalStartCommands = QStringLiteral("show ver\r\nshow run");
    s->sFontName = QStringLiteral("Fixedsys");
    s->lBackgroundColor = 255;
    s->passComBaud = 9600;
    s->sPassInput = QStringLiteral("IN>");
    s->bKeepAlive = true;
    return s;
}

} // namespace

class SessionFile : public SessionFixture
{
protected:
    // Writes a session, for the reader cases to alter.
    QByteArray written(const std::function<void(clsSession &)> &setup = {})
    {
        // Each call writes the same base.ztf, so a second call replaces the first file; callers
        // keep the returned bytes, not the path.
        SessionRef s = SessionRef::create();
        s->sSessionFile = path(QStringLiteral("base.ztf"));
        s->sHost = QStringLiteral("host.example");
        s->sUsername = QStringLiteral("user");
        s->sPassword = QStringLiteral("pass");
        // Runs after the defaults are set, so a test can override them as well as add to them.
        if (setup)
            setup(*s);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and works only in void
        // functions.
        EXPECT_TRUE(WriteSessionFile(*s));
        return readBytes(s->sSessionFile);
    }
};

TEST_F(SessionFile, WritesTheGoldenFile)
{
    const QString file = path(QStringLiteral("golden.ztf"));
    ASSERT_TRUE(WriteSessionFile(*goldenSession(file)));
    // ZELMOR_UPDATE_GOLDEN=1 rewrites the golden file after a deliberate format change.
    if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN"))
        writeBytes(QStringLiteral(SESSION_TEST_DATA "/golden_session.ztf"), masked(readBytes(file), dir.path()));
    // Read after the optional rewrite, so a run that updates the golden file compares the new text
    // with itself and passes.
    const QByteArray golden = readBytes(QStringLiteral(SESSION_TEST_DATA "/golden_session.ztf"));
    ASSERT_FALSE(golden.isEmpty());
    // Compared as standard strings so that a mismatch is printed as readable text.
    EXPECT_EQ(masked(readBytes(file), dir.path()).toStdString(), golden.toStdString());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SessionFile, FilesAreOwnerOnlyAndReplacedWhole)
{
    const QString file = path(QStringLiteral("s.ztf"));
    // Long filler makes leftovers visible: if the new text were written over the old without
    // truncation, a tail of x could remain.
    writeBytes(file, QByteArray(20000, 'x'));
    // Starts from a mode that others can read, so the 0600 found later must come from the writer
    // and not from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    SessionRef s = SessionRef::create();
    s->sSessionFile = file;
    ASSERT_TRUE(WriteSessionFile(*s));
    EXPECT_EQ(fileMode(file), 0600);
    const QByteArray data = readBytes(file);
    EXPECT_TRUE(data.startsWith("<root><header><name>Zelmor Terminal Emulator</name>"));
    EXPECT_TRUE(data.endsWith("</settings></root>"));
    // Looks for eleven x in a row, since a single x can occur in ordinary element names.
    EXPECT_FALSE(data.contains('x' + QByteArray(10, 'x')));
    // The folder holds the target alone, so a helper file used during the write must be gone by
    // the end.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.ztf")});
}

TEST_F(SessionFile, FailedWriteKeepsTheOldFile)
{
    const QString file = path(QStringLiteral("s.ztf"));
    writeBytes(file, "old session");
    SessionRef s = SessionRef::create();
    s->sSessionFile = file;
    // A file-size limit makes the write fail part of the way through, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write call fail with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later: an ASSERT that returned here would leave the limit and
    // the ignored signal in force for the tests that follow.
    const bool written = WriteSessionFile(*s);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("File Error"));
    // The old text survives whole, which rules out a writer that opens the target and overwrites
    // it in place.
    EXPECT_EQ(readBytes(file), QByteArray("old session"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.ztf")});
}

TEST_F(SessionFile, WriteFailuresReportAndLeaveNothing)
{
    // Two ways to fail before anything is written: no path at all, and a path in a folder that
    // does not exist.
    for (const QString &target : {QString(), path(QStringLiteral("missing/s.ztf"))}) {
        prompts.clear();
        SessionRef s = SessionRef::create();
        s->sSessionFile = target;
        EXPECT_FALSE(WriteSessionFile(*s));
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("File Error"));
        EXPECT_TRUE(prompts.lastMessage().text.startsWith(QStringLiteral("Unable to save Session File, Internal Error! \r\n")));
        // The first line is 47 characters long with its CR LF, so a text above 48 means that a
        // reason of at least two characters follows it.
        EXPECT_GT(prompts.lastMessage().text.size(), 48);
        EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical);
    }
    // The writer does not create a folder that is absent.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(SessionFile, CredentialsAreEncipheredUnlessBlank)
{
    // Covers the bounds of "blank". Three spaces and a null string become empty elements, but a
    // tab is a value and is enciphered.
    const QByteArray data = written([](clsSession &s) {
        s.sUsername = QStringLiteral("   ");
        s.sPassword = QStringLiteral("\t");
        s.ProxyPassword = QString();
        s.PrivateKeyPassphrase = QStringLiteral(" key");
    });
    EXPECT_TRUE(data.contains("<sUsername/>"));
    EXPECT_TRUE(data.contains("<ProxyPassword/>"));
    // The one-character tab becomes 64 hexadecimal digits, which is 32 bytes, so the stored length
    // does not show how short the password is.
    const QRegularExpression hex(QStringLiteral("<sPassword>([0-9A-F]{64})</sPassword>"));
    EXPECT_TRUE(hex.match(QString::fromUtf8(data)).hasMatch());
    const auto key = QRegularExpression(QStringLiteral("<PrivateKeyPassphrase>([0-9A-F]+)</PrivateKeyPassphrase>"))
                         .match(QString::fromUtf8(data));
    ASSERT_TRUE(key.hasMatch());
    // The leading space comes back too, so the text was not trimmed before it was enciphered.
    EXPECT_EQ(CredentialText::decipher(key.captured(1), CredentialPassPhrases::defaultPasswordPassPhrase),
              QStringLiteral(" key"));
    // The same credential gives the same text every time.
    EXPECT_EQ(written([](clsSession &s) { s.PrivateKeyPassphrase = QStringLiteral(" key"); }).contains(key.captured(1).toUtf8()), true);
}

TEST_F(SessionFile, RandomSessionsReadBackEqual)
{
    // Fixed seeds make each run the same, and a failure names its seed, so one session can be
    // replayed alone.
    for (quint32 seed = 1; seed <= 25; ++seed) {
        QRandomGenerator rng(seed);
        SessionRef out = SessionRef::create();
        randomize(*out, rng);
        const QString file = path(QStringLiteral("r%1.ztf").arg(seed));
        out->sSessionFile = file;
        ASSERT_TRUE(WriteSessionFile(*out));
        SessionRef in = SessionRef::create();
        ASSERT_TRUE(ReadSessionFile(*in, file)) << seed << " " << qPrintable(prompts.lastMessage().text);
        // An untouched object supplies the defaults expected for members that the file does not
        // hold.
        const SessionRef fresh = SessionRef::create();
        for (const SessionMemberInfo &info : SessionMemberInfo::all()) {
            // Starts from the value written and is replaced where reading back should differ; the
            // first branch that matches wins. Path members follow the file being read, members of
            // no group stay at their defaults, and a credential of spaces returns empty: three
            // spaces give an empty string, while a value with one letter among spaces returns
            // unchanged.
            QString expected = show(info, *out);
            if (info.member == u"sSessionFile")
                expected = file;
            else if (info.member == u"sSessionPath")
                expected = dir.path();
            else if (info.group == SessionMemberInfo::None)
                expected = show(info, *fresh);
            else if (info.isCredential())
                expected = QString(expected).remove(u' ').isEmpty() ? QString() : expected;
            EXPECT_EQ(show(info, *in), expected) << "seed " << seed << " member " << qPrintable(info.member);
        }
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SessionFile, MissingFileIsFalseWithoutMessage)
{
    SessionRef s = SessionRef::create();
    // Set beforehand to show that the reader does not reset the object before it finds the file.
    s->sHost = QStringLiteral("kept");
    EXPECT_FALSE(ReadSessionFile(*s, path(QStringLiteral("none.ztf"))));
    // A folder is treated like a missing file, not like a damaged one.
    EXPECT_FALSE(ReadSessionFile(*s, dir.path()));
    EXPECT_EQ(s->sHost, QStringLiteral("kept"));
    // The path members stay unset here. A file that exists but is refused does set them, as the
    // reader cases check.
    EXPECT_EQ(s->sSessionFile, QString());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// The reader's cases: the base file is altered, read into a new object and checked.
struct ReaderCase
{
    // Names the case in the failure trace, because all the cases run in one loop.
    const char *name;
    // Changes a private copy of the base bytes, so cases cannot affect one another.
    std::function<void(QByteArray &)> alter;
    bool result;
    QStringList titles; // the message boxes shown, in order
    // May be empty, in which case only the result, the titles and the path members are tested.
    std::function<void(const clsSession &)> check;
};

TEST_F(SessionFile, ReaderCases)
{
    // Builds an alteration that gives one element a new text, whether the writer left it filled or
    // empty. With ProxyPort and 70000, either form becomes an element holding 70000. The element
    // name must match the writer's case exactly, otherwise nothing is replaced and the case reads
    // the unaltered file.
    auto set = [](const char *element, const char *text) {
        return [=](QByteArray &d) {
            const QRegularExpression re(QStringLiteral("<%1>[^<]*</%1>|<%1/>").arg(QLatin1String(element)));
            QString s = QString::fromUtf8(d);
            s.replace(re, QStringLiteral("<%1>%2</%1>").arg(QLatin1String(element), QString::fromUtf8(text)));
            d = s.toUtf8();
        };
    };
    // Replaces each occurrence, so a pattern such as "root>" changes the start and end tags
    // together and the XML stays well formed.
    auto replace = [](const char *from, const char *to) { return [=](QByteArray &d) { d.replace(from, to); }; };
    const QStringList none;
    const QStringList corrupt{QStringLiteral("File Error")};

    // A false result does not mean an untouched object: values are stored as they are met, so a
    // fault further on leaves the earlier ones in place, as the comment case shows with its host.
    // Number rules differ by member. TCPLocalPort takes "abc" as 0 and " 1234 tcp" as 1234, but
    // TerminalRows refuses letters. ComPort rounds 2.5 to 2, the even neighbour, and refuses
    // 70000, which ComBaud accepts. A credential "0a0B" is valid hexadecimal of a wrong length and
    // reads as empty without failing the file.
    const QList<ReaderCase> cases = {
        {"names in any case", [](QByteArray &d) {
             // Start and end tags change together, since XML requires the two to match exactly
             // even though the reader ignores case below the document element.
             d.replace("<connection>", "<CONNECTION>").replace("</connection>", "</CONNECTION>");
             d.replace("<sHost>", "<SHOST>").replace("</sHost>", "</SHOST>");
             d.replace("<header>", "<HEADER>").replace("</header>", "</HEADER>");
             d.replace("<settings>", "<Settings>").replace("</settings>", "</Settings>");
         }, true, none, [](const clsSession &s) { EXPECT_EQ(s.sHost, QStringLiteral("host.example")); }},
        {"Root refused", replace("root>", "Root>"), false, {QStringLiteral("Zelmor"), QStringLiteral("File Error")},
         [](const clsSession &s) { EXPECT_EQ(s.sHost, QString()); }},
        {"element in the wrong group", [](QByteArray &d) {
             // Takes the host out of its own group, so the misplaced one is the only host in the
             // file.
             d.replace("<sHost>host.example</sHost>", "");
             // An element counts only inside its own group; here it is skipped without an error
             // and the host stays empty.
             d.replace("<terminal>", "<terminal><sHost>wrong</sHost>");
         }, true, none, [](const clsSession &s) { EXPECT_EQ(s.sHost, QString()); }},
        {"comment among elements", replace("</sHost>", "</sHost><!-- note -->"), false, corrupt,
         [](const clsSession &s) { EXPECT_EQ(s.sHost, QStringLiteral("host.example")); }},
        {"indented file", [](QByteArray &d) { d.replace("><", ">\r\n    <"); d.replace("<sCommandDelimiter/>", "<sCommandDelimiter/>"); },
         true, none, [](const clsSession &s) { EXPECT_EQ(s.sPassword, QStringLiteral("pass")); }},
        {"duplicate element, last wins", replace("<ProxyHostname/>", "<ProxyHostname>a</ProxyHostname><ProxyHostname>b</ProxyHostname>"),
         true, none, [](const clsSession &s) { EXPECT_EQ(s.ProxyHostname, QStringLiteral("b")); }},
        {"lenient port: no number", set("TCPLocalPort", "abc"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.TCPLocalPort, 0); }},
        {"lenient port: leading number", set("TCPLocalPort", " 1234 tcp"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.TCPLocalPort, 1234); }},
        {"ports up to 65535", [&](QByteArray &d) { set("UDPLocalPort", "65535")(d); set("ProxyPort", "65535")(d); }, true, none,
         [](const clsSession &s) { EXPECT_EQ(s.UDPLocalPort, 65535); EXPECT_EQ(s.ProxyPort, 65535); }},
        {"old negative port", set("SSHForwardPort", "-1"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.SSHForwardPort, -1); }},
        {"port beyond 65535", set("ProxyPort", "70000"), false, corrupt, {}},
        {"strict int16: letters", set("TerminalRows", "abc"), false, corrupt, {}},
        {"int32 takes 70000", set("ComBaud", "70000"), true, none, [](const clsSession &s) { EXPECT_EQ(s.ComBaud, 70000); }},
        {"int16 refuses 70000", set("ComPort", "70000"), false, corrupt, {}},
        {"fraction rounds half to even", set("ComPort", "2.5"), true, none, [](const clsSession &s) { EXPECT_EQ(s.ComPort, 2); }},
        {"boolean 1", set("bAutoConnect", "1"), true, none, [](const clsSession &s) { EXPECT_TRUE(s.bAutoConnect); }},
        {"boolean false", set("ComDTR", "false"), true, none, [](const clsSession &s) { EXPECT_FALSE(s.ComDTR); }},
        {"boolean empty", set("ComDTR", ""), false, corrupt, {}},
        {"Arial becomes Fixedsys", set("sFontName", "ARIAL"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.sFontName, QStringLiteral("Fixedsys")); }},
        {"Arial Narrow stays", set("sFontName", "Arial Narrow"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.sFontName, QStringLiteral("Arial Narrow")); }},
        {"other kind of file", replace("Zelmor Terminal Session File", "Zelmor Application Settings File"), false,
         {QStringLiteral("Error Loading File:"), QStringLiteral("File Error")}, {}},
        {"kind text in any case", replace("Zelmor Terminal Session File", "ZELMOR TERMINAL SESSION FILE"), true, none, {}},
        {"other product warns and reads", replace("<name>Zelmor Terminal Emulator</name>", "<name>Other</name>"), true,
         {QStringLiteral("Warning")}, [](const clsSession &s) { EXPECT_EQ(s.sHost, QStringLiteral("host.example")); }},
        {"empty product name warns", replace("<name>Zelmor Terminal Emulator</name>", "<name/>"), true, {QStringLiteral("Warning")}, {}},
        {"no header at all", [](QByteArray &d) { d.replace(d.indexOf("<header>"), d.indexOf("</header>") + 9 - d.indexOf("<header>"), ""); },
         true, none, {}},
        {"settings before a wrong header", [](QByteArray &d) {
             // The closing tag is 9 characters long, so e is the position just past the header.
             const int h = d.indexOf("<header>"), e = d.indexOf("</header>") + 9;
             // Works on a copy cut from the data, which must be taken before the next line removes
             // the header.
             QByteArray header = d.mid(h, e - h).replace("Session File", "Other File");
             d.remove(h, e - h);
             // With the header behind the settings, the reader has already stored the host by the
             // time it refuses the kind of file.
             d.replace("</settings></root>", "</settings>" + header + "</root>");
         }, false, {QStringLiteral("Error Loading File:"), QStringLiteral("File Error")},
         [](const clsSession &s) { EXPECT_EQ(s.sHost, QStringLiteral("host.example")); }},
        {"credential not hexadecimal", set("ProxyPassword", "XYZ1"), false, corrupt, {}},
        {"credential of odd length", set("PrivateKeyPassphrase", "ABC"), false, corrupt, {}},
        {"credential of a wrong length", set("sPassword", "0a0B"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.sPassword, QString()); EXPECT_EQ(s.sUsername, QStringLiteral("user")); }},
        {"empty user name leaves the password", set("sUsername", ""), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.sUsername, QString()); EXPECT_EQ(s.sPassword, QStringLiteral("pass")); }},
        {"white-space values kept", [&](QByteArray &d) { set("sCommandDelimiter", " ")(d); set("sPassOutput", "\t ")(d); }, true, none,
         [](const clsSession &s) { EXPECT_EQ(s.sCommandDelimiter, QStringLiteral(" ")); EXPECT_EQ(s.sPassOutput, QStringLiteral("\t ")); }},
        {"pass-through group read", [&](QByteArray &d) { set("passComBaud", "9600")(d); set("bEnablePassIdentify", "True")(d); }, true, none,
         [](const clsSession &s) { EXPECT_EQ(s.passComBaud, 9600); EXPECT_TRUE(s.bEnablePassIdentify); }},
        {"not XML", [](QByteArray &d) { d = "not xml at all"; }, false, corrupt, {}},
        {"unknown groups and elements skipped", replace("<details>", "<extra><x/></extra><details><unknown>1</unknown>"), true, none, {}},
        {"members out of the writer's order", [](QByteArray &d) {
             // Moves the host to the end of its group, so a reader that expected the writer's
             // order would miss it.
             d.replace("<sHost>host.example</sHost>", "");
             d.replace("</connection>", "<sHost>host.example</sHost></connection>");
             // Combines a changed order with a changed case, so neither lookup may depend on the
             // other.
             d.replace("<sUsername>", "<SUSERNAME>").replace("</sUsername>", "</SUSERNAME>");
         }, true, none, [](const clsSession &s) {
             EXPECT_EQ(s.sHost, QStringLiteral("host.example"));
             EXPECT_EQ(s.sUsername, QStringLiteral("user"));
             EXPECT_EQ(s.sPassword, QStringLiteral("pass"));
         }},
        {"prefixed names read by their local name", replace("sHost>", "x:sHost>"), true, none,
         [](const clsSession &s) { EXPECT_EQ(s.sHost, QStringLiteral("host.example")); }},
    };

    // Written once. Building it may not be repeated inside the loop without care, as the recorder
    // is cleared there before each read.
    const QByteArray base = written();
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        QByteArray data = base;
        c.alter(data);
        const QString file = path(QStringLiteral("case.ztf"));
        writeBytes(file, data);
        // A new object for each case keeps values from an earlier file from passing for values
        // just read.
        SessionRef s = SessionRef::create();
        EXPECT_EQ(ReadSessionFile(*s, file), c.result);
        QStringList titles;
        for (const auto &shown : prompts.shown())
            titles << shown.title;
        // Compares titles in order, so a missing, an extra or a swapped message box fails the
        // case.
        EXPECT_EQ(titles, c.titles);
        // Holds for refused files too: once the file is found, the path members are set whatever
        // the outcome.
        EXPECT_EQ(s->sSessionFile, file);
        EXPECT_EQ(s->sSessionPath, dir.path());
        // Calling an empty std::function would throw, hence the test.
        if (c.check)
            c.check(*s);
    }
}

TEST_F(SessionFile, ReaderMessagesAsShown)
{
    const QString file = path(QStringLiteral("m.ztf"));
    QByteArray data = written();
    // QByteArray::replace changes its object in place, so each alteration starts from a temporary
    // copy and leaves data intact for the next.
    writeBytes(file, QByteArray(data).replace("Zelmor Terminal Session File", "Zelmor Application Settings File"));
    SessionRef s = SessionRef::create();
    EXPECT_FALSE(ReadSessionFile(*s, file));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Error Loading Terminal Session File!\r\n\r\nFile Type: Zelmor Application Settings File"));
    EXPECT_EQ(prompts.shown()[0].style, ui::vbCritical);
    // The specific message comes first, and the general one follows without a reason.
    EXPECT_EQ(prompts.shown()[1].text, kCorrupt);

    prompts.clear();
    writeBytes(file, QByteArray(data).replace("root>", "Root>"));
    EXPECT_FALSE(ReadSessionFile(*s, file));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Error Loading XML File:\r\n\r\n<root> tag is not found"));
    // Milder than the critical style used for a wrong kind of file, though both end in a refusal.
    EXPECT_EQ(prompts.shown()[0].style, ui::vbExclamation);

    prompts.clear();
    // Both the element name and its text change case, and neither brings up the product warning.
    writeBytes(file, QByteArray(data).replace("<name>Zelmor Terminal Emulator</name>", "<Name>ZELMOR TERMINAL EMULATOR</Name>"));
    EXPECT_TRUE(ReadSessionFile(*s, file));
    EXPECT_TRUE(prompts.shown().isEmpty());
    // No clear is needed before this read, since the previous one showed nothing.
    writeBytes(file, QByteArray(data).replace("<name>Zelmor Terminal Emulator</name>", "<name>Other</name>"));
    EXPECT_TRUE(ReadSessionFile(*s, file));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("Warning !!\r\n\r\nThe settings file loaded does not match the product name!"));

    prompts.clear();
    // Relies on the default of 25 rows. If that default changed, the pattern would match nothing
    // and a good file would be read.
    writeBytes(file, QByteArray(data).replace("<TerminalRows>25</TerminalRows>", "<TerminalRows>abc</TerminalRows>"));
    EXPECT_FALSE(ReadSessionFile(*s, file));
    EXPECT_EQ(prompts.lastMessage().text, kCorrupt + QStringLiteral("Type mismatch"));
}

TEST_F(SessionFile, ConnectionReaderTakesConnectionSettingsOnly)
{
    QRandomGenerator rng(99);
    SessionRef out = SessionRef::create();
    randomize(*out, rng);
    // A random name made of spaces would read back as empty and differ from the object written, so
    // a plain one is set.
    out->sUsername = QStringLiteral("user");
    out->sSessionFile = path(QStringLiteral("c.ztf"));
    ASSERT_TRUE(WriteSessionFile(*out));
    // A wrong kind of header does not matter to it.
    QByteArray data = readBytes(out->sSessionFile);
    writeBytes(out->sSessionFile, data.replace("Zelmor Terminal Session File", "Something Else"));

    const SessionRef in = ReadSessionConnection(out->sSessionFile);
    const SessionRef fresh = SessionRef::create();
    int taken = 0;
    for (const SessionMemberInfo &info : SessionMemberInfo::all()) {
        // Members taken from the path are not stored values; they are checked on their own after
        // the loop.
        if (info.rule == SessionMemberInfo::FromPath)
            continue;
        // Adds 1 for each member flagged as a connection setting.
        taken += info.connectionSetting;
        // Flagged members must equal what was written and the others must stay at their defaults,
        // so reading too much fails as surely as reading too little.
        EXPECT_EQ(show(info, *in), show(info, info.connectionSetting ? *out : *fresh)) << qPrintable(info.member);
    }
    // Guards the flags themselves: a member that lost its flag would merely be expected at its
    // default, and the loop alone would not notice. Adding or removing a connection setting means
    // changing this number.
    EXPECT_EQ(taken, 42);
    EXPECT_EQ(in->sSessionFile, out->sSessionFile);
    EXPECT_EQ(in->sSessionPath, dir.path());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Failures give the defaults, silently, except a document element not named "root".
    const SessionRef missing = ReadSessionConnection(path(QStringLiteral("none.ztf")));
    EXPECT_EQ(missing->sSessionFile, QString());
    EXPECT_EQ(missing->ConnectionMethod, 0);
    // The port is not a number, yet this reader only returns false where the full reader would
    // also show a message.
    writeBytes(out->sSessionFile, "<root><settings><connection><lPort>x</lPort></connection></settings></root>");
    SessionRef bad = SessionRef::create();
    EXPECT_FALSE(LoadSessionConnection(*bad, out->sSessionFile));
    EXPECT_TRUE(prompts.shown().isEmpty());
    writeBytes(out->sSessionFile, "<Root/>");
    EXPECT_FALSE(LoadSessionConnection(*bad, out->sSessionFile));
    ASSERT_EQ(prompts.shown().size(), 1);
    // A single box here; the full reader adds its own "File Error" after the same complaint.
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("Zelmor"));
}

TEST(DocumentFileHeader, VersionAndHeaderOrder)
{
    // The text is pinned here and again in the header below, so a new version number must be
    // entered in both places.
    EXPECT_EQ(DocumentFileHeader::versionText(), QStringLiteral("3.0.162"));
    QDomDocument doc;
    // A fixed moment keeps the result independent of the clock.
    DocumentFileHeader::start(doc, DocumentFileHeader::preferencesFileKind, QDateTime(QDate(2026, 12, 13), QTime(21, 45, 10)));
    const QString text = QString::fromUtf8(DocumentFileHeader::serialize(doc));
    // Stops at the opening date tag, so the order of the elements is fixed but the format of the
    // date is not.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<root><header><name>Zelmor Terminal Emulator</name>"
                                               "<detail>Zelmor Application Settings File</detail>"
                                               "<version>3.0.162</version><date>")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("</date><time>")));
    // Right after the start the document holds only its header, and the caller adds the rest.
    EXPECT_TRUE(text.endsWith(QStringLiteral("</time></header></root>")));
}

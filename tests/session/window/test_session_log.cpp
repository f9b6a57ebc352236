/*
 * Checks how a session window writes its log: stamped lines, file names, rollover by size and day,
 * header and footer, switching, failures and the options dialog. A test sets the logging fields of
 * the session, starts a log with LOG_DATA_TO_FILE, feeds text in and compares the bytes of the
 * file named in sCurrentLogFile. In that call 1 starts, 0 stops and 2 toggles, and a start without
 * a path goes through the dialog. An append or the log timer can move logging to another file, so
 * the tests read the current name again after each such step.
 */
#include "DataFolderFixture.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"
#include "model/modSessionFile.h"
#include "session/datapath/SessionLog.h"
#include "session/datapath/frmLogOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace {

using automation::Variant;

// A missing file also reads as empty. The tests often read while logging is still on, so their
// comparisons depend on appended text having reached the file by then.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real main window with one session window, a data folder of its own with its log
// folder, and a clock the test sets.
class LogTest : public DataFolderFixture
{
protected:
    // Header and footer are switched off so that tests can compare whole files byte for byte;
    // those that need them switch them on. The clock reads the member now at each call, so
    // assigning to it takes effect at once.
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        ASSERT_TRUE(QDir(data.path()).mkpath("Log Files"));
        w->clock().setSource([this] { return now; });
        session->sSessionName = "router";
        session->LOGHeader = false;
        session->LOGFooter = false;
    }

    // The hook belongs to the class, not to a dialog, so it would outlive the test together with
    // references to the test's local variables.
    void TearDown() override
    {
        frmLogOptions::setShowHook(nullptr);
        DataFolderFixture::TearDown();
    }

    QString logs() const { return data.path() + "/Log Files"; }
    QString logPath(const QString &name) const { return logs() + "/" + name; }
    QByteArray current() const { return readFile(w->state().sCurrentLogFile); }
    // True when either menu carries the mark, so a false result proves that both are clear.
    bool logMarked() const
    {
        return windowBar().tool("popProperties", "log")->checked() || mainBar().tool("popSession", "log")->checked();
    }
    // Only the name matters to the numbering tests, so the file stays empty; a file already there
    // would be cut to nothing.
    void touch(const QString &name) const
    {
        QFile f(logPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QDateTime now{QDate(2026, 3, 4), QTime(12, 0, 1, 5)};
};

// Runs one table of terminators through the append path. The clock stands still, so one stamp
// serves for all expected lines.
TEST_F(LogTest, StampedLinesByTerminator)
{
    const QByteArray S = "[12:00:01] ";
    const struct {
        const char *name;
        // As the cases use it, 5 ends a line at CR LF, 1 at CR, 2 at LF, 3 at the custom text and
        // 4 at the end of each appended piece.
        qint16 code;
        // The delimiter stays in the line and CR LF follows it: "a#b" then "c" gives "a#" as a
        // finished line and "bc" as an open one. With no delimiter each piece becomes a line of
        // its own and loses its inner CR LF.
        QString custom;
        // Removes CR and LF from the text itself, not the CR LF that ends a logged line: the
        // packet "a\r\nb" is logged as "ab" plus a line end.
        bool strip;
        // Split on purpose, since a line can span appends. In the first case "b" and "c\r\n" join
        // into "bc" under one stamp, and the empty line before them is dropped.
        QList<QByteArray> pieces;
        QByteArray logged;
    } cases[] = {
        {"CR LF", 5, "", false, {"a\r\n\r\nb", "c\r\n"}, S + "a\r\n" + S + "bc\r\n"},
        {"CR", 1, "", false, {"a\r\nb\r\n"}, S + "a\r\n" + S + "b\r\n"},
        {"LF", 2, "", false, {"a\n", "b"}, S + "a\r\n" + S + "b"},
        {"LF in the next piece", 2, "", false, {"a", "\nb\n"}, S + "a\r\n" + S + "b\r\n"},
        {"custom empty", 3, "", false, {"x\r\ny", "z"}, S + "xy\r\n" + S + "z\r\n"},
        {"custom #", 3, "#", false, {"a#b", "c"}, S + "a#\r\n" + S + "bc"},
        {"custom # stripped", 3, "#", true, {"a\r\n#"}, S + "a#\r\n"},
        {"packet", 4, "", false, {"a\r\nb", "c"}, S + "a\r\nb\r\n" + S + "c\r\n"},
        {"packet stripped", 4, "", true, {"a\r\nb"}, S + "ab\r\n"},
    };
    session->LOGTimeStampLines = true;
    session->LOGTimeStampFormat = "hh:nn:ss";
    int n = 0;
    for (const auto &c : cases) {
        session->LOGEndOfLineTerminator = c.code;
        session->LOGEndOfLineTerminatorChar = c.custom;
        session->LOGStripCRLF = c.strip;
        // A file of its own for each case, t0.log, t1.log and so on, because starting on an
        // existing file appends to it.
        ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath(QString("t%1.log").arg(n++)))) << c.name;
        for (const QByteArray &piece : c.pieces)
            w->AppendToLog(piece);
        EXPECT_EQ(current(), c.logged) << c.name;
        w->LOG_DATA_TO_FILE(0);
    }

    // A forced line, and the text unchanged when lines are not stamped: every byte as it is.
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("raw.log")));
    w->AppendToLog("x", true);
    session->LOGTimeStampLines = false;
    QByteArray bytes;
    // Covers all 256 byte values, with NUL, CR and LF among them, so any conversion of the text on
    // its way to the file would show.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    w->AppendToLog(bytes);
    w->AppendBlankLinesToLog(2);
    EXPECT_EQ(current(), S + "x\r\n" + bytes + "\r\n\r\n");
    // The count takes in only the text passed to the append: 1 byte for "x" and 256 for the array.
    // The stamp, the added line ends and the two blank lines are left out.
    EXPECT_EQ(w->state().nLogDataSize, 257);
}

TEST_F(LogTest, ViewLinesAfterTheDisplayStep)
{
    session->LOGTimeStampLines = true;
    session->LOGTimeStampFormat = "hh:nn:ss";
    // With 0 the lines come from the view. The pieces are cut inside "two", which must still be
    // logged as one line with one stamp.
    session->LOGEndOfLineTerminator = 0;
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("view.log")));
    receive("one\r\ntw");
    receive("o\r\nthree");
    const QByteArray S = "[12:00:01] ";
    EXPECT_EQ(current(), S + "one\r\n" + S + "two\r\n" + S + "three");
    // Raw logging leaves received text to the receive path; posted text goes in unchanged.
    session->LOGRaw = true;
    receive("\r\nnot logged");
    w->PostData("\r\nposted");
    EXPECT_EQ(current(), S + "one\r\n" + S + "two\r\n" + S + "three\nposted");
}

TEST_F(LogTest, Stamps)
{
    session->LOGTimeStampLines = true;
    // With the packet terminator one append makes one complete line, so a single "x" is enough to
    // see the whole stamp.
    session->LOGEndOfLineTerminator = 4;
    now = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9, 437));
    // Shows how the format is read at 14:05:09.437. After hours mm means minutes, after the year
    // it means the month; ff rounds .437 to .44 and f to .4, while a capital F is copied as a
    // letter. Spaces around the format stay inside the brackets.
    const struct {
        QString format;
        QByteArray stamp;
    } cases[] = {
        {"  hh:nn:ss ", "[  14:05:09 ] "},
        {"hh:mm:ss.ff", "[14:05:09.44] "},
        {"HH:MM:ss.fff", "[14:05:09.437] "},
        {"hh:nn:ss.f", "[14:05:09.4] "},
        {"hh:nn:ss.F", "[14:05:09.F] "},
        {"yyyy-mm-dd h:n:s", "[2026-03-04 14:5:9] "},
        {"yy/m/d", "[26/3/4] "},
    };
    for (const auto &c : cases) {
        session->LOGTimeStampFormat = c.format;
        ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("stamps.log")));
        // The cases share one file that keeps growing, so only the bytes after the former end
        // belong to the current case.
        const qint64 before = current().size();
        w->AppendToLog("x");
        EXPECT_EQ(current().mid(before), c.stamp + "x\r\n") << c.format.toStdString();
        w->LOG_DATA_TO_FILE(0);
    }
    // A fraction that rounds up to a whole second gives zeros.
    now = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9, 999));
    session->LOGTimeStampFormat = "hh:nn:ss.ff";
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("round.log")));
    w->AppendToLog("x");
    // With two digits .999 rounds to 1.00, but nothing is carried: the seconds stay at 09 and the
    // fraction shows 00.
    EXPECT_EQ(current(), "[14:05:09.00] x\r\n");
}

TEST_F(LogTest, SizeRollover)
{
    session->LOGAutoSize = true;
    session->LOGMaxFileSize = 10240;
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("x.log")));
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("x [001].log"));
    // The three pieces add up to exactly 10240, the limit, and stay in one file; the single byte
    // that follows would make 10241 and opens the next.
    for (int size : {4000, 4000, 2240})
        w->AppendToLog(QByteArray(size, 'a'));
    EXPECT_EQ(readFile(logPath("x [001].log")).size(), 10240);
    w->AppendToLog("b");
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("x [002].log"));
    EXPECT_EQ(readFile(logPath("x [002].log")), "b");
    // A piece over the limit starts a new file first, even an empty one.
    w->AppendToLog(QByteArray(10241, 'c'));
    // A piece is not split to fit, so "b" remains alone in the second file and the third holds all
    // 10241 bytes, one more than the limit.
    EXPECT_EQ(readFile(logPath("x [002].log")), "b");
    EXPECT_EQ(readFile(logPath("x [003].log")).size(), 10241);
    // Limit 0: no rollover by size.
    session->LOGMaxFileSize = 0;
    w->AppendToLog(QByteArray(20000, 'd'));
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("x [003].log"));
    // Date and size together: only the day counts.
    session->LOGMaxFileSize = 10;
    session->LOGAutoDate = true;
    // 100 bytes against a limit of 10 would roll over if size still counted. The file changes only
    // after the clock moves on a day, and then takes the next number.
    w->AppendToLog(QByteArray(100, 'e'));
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("x [003].log"));
    now = now.addDays(1);
    w->AppendToLog("f");
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("x [004].log"));
}

TEST_F(LogTest, FileNames)
{
    session->LOGAutoSize = true;
    // With 001 and 002 taken, the first case must start at 003.
    touch("x [001].log");
    touch("x [002].log");
    // The suffix goes in front of the last dot, so "my.router.log" keeps its inner one. With both
    // options the date comes before the number.
    const struct {
        QString file;
        bool date, number;
        QString started;
    } cases[] = {
        {"x.log", false, true, "x [003].log"},
        {"my.router.log", false, true, "my.router [001].log"},
        {"router.txt", true, false, "router [2026-03-04].txt"},
        {"router.log", true, true, "router [2026-03-04] [001].log"},
        {"plain.log", false, false, "plain.log"},
    };
    for (const auto &c : cases) {
        session->LOGFileAutoDate = c.date;
        session->LOGFileAutoNumber = c.number;
        ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath(c.file))) << c.file.toStdString();
        EXPECT_EQ(w->state().sCurrentLogFile, logPath(c.started));
        w->LOG_DATA_TO_FILE(0);
    }
    // No rollover option: the file itself, suffix options or not.
    session->LOGAutoSize = false;
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("x.log")));
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("x.log"));
    w->LOG_DATA_TO_FILE(0);
    // The thousandth file of a name.
    session->LOGAutoSize = true;
    session->LOGFileAutoDate = false;
    session->LOGFileAutoNumber = true;
    // Fills all three-digit numbers, so the next one has to grow to four digits instead of
    // wrapping round or reusing a name.
    for (int n = 1; n <= 999; ++n)
        touch(QString("y [%1].log").arg(n, 3, 10, QChar('0')));
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("y.log")));
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("y [1000].log"));
}

TEST_F(LogTest, DayRolloverAndClearing)
{
    session->LOGAutoDate = true;
    session->LOGFileAutoDate = true;
    session->LOGFileAutoNumber = false;
    session->LOGAutoClear = true;
    session->LOGFooter = true;
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("d.log")));
    EXPECT_TRUE(w->timers().tmrLog.Enabled());
    receive("day one");
    // The timer on the same day does nothing; on the next it ends the file, clears, starts.
    emit w->timers().tmrLog.Timer();
    // The name carries the day the file was started, so an unchanged name shows that the timer did
    // not roll over.
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("d [2026-03-04].log"));
    now = now.addDays(1);
    emit w->timers().tmrLog.Timer();
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("d [2026-03-05].log"));
    EXPECT_TRUE(readFile(logPath("d [2026-03-04].log")).contains(" <END LOG>"));
    EXPECT_EQ(shown(), "");

    // In the append the text goes into the new file first, then the views are cleared.
    receive("kept");
    now = now.addDays(1);
    // The clock stands at 6 March, so this append rolls over first, writes " two" to the file of
    // that day and only then clears the view.
    receive(" two");
    EXPECT_EQ(readFile(logPath("d [2026-03-07].log")), "");
    EXPECT_EQ(readFile(logPath("d [2026-03-06].log")), " two");
    EXPECT_EQ(shown(), "");
}

TEST_F(LogTest, HeaderAndFooterAgainstTheGoldenFile)
{
    session->LOGHeader = true;
    session->LOGFooter = true;
    const QString path = logPath("golden.log");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Text without a line end, already in the file before logging starts, so the golden
        // comparison also covers appending to an existing file.
        f.write("earlier text");
    }
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, path));
    w->AppendToLog("hello\r\nworld");
    // 3661 seconds are one hour, one minute and one second, which gives the footer a span with
    // more than one part.
    now = now.addSecs(3661);
    // The result tells whether logging is on after the call, so switching off successfully gives
    // false.
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(0));
    QByteArray golden = readFile(QStringLiteral(ZELMOR_TEST_SOURCE_DIR "/golden_log.txt"));
    ASSERT_FALSE(golden.isEmpty());
    // The path lies in a temporary folder and its length changes the file size, so both are filled
    // in at run time instead of being stored in the golden file.
    golden.replace("@FILE@", path.toLatin1());
    QByteArray logged = readFile(path);
    golden.replace("@SIZE@", QByteArray::number(logged.size()));
    EXPECT_EQ(logged, golden);
    // The figure is the file's size, its own digits counted.
    EXPECT_TRUE(logged.contains(" FILE SIZE : " + QByteArray::number(logged.size()) + " bytes\r\n"));
    // The size includes the digits that print it: 95 plus 2 is 97. At 98 two digits would give
    // 100, which needs three, so the answer is 101; likewise 997 becomes 1001 with four digits.
    EXPECT_EQ(SessionLog::footerFileSize(95), 97);
    EXPECT_EQ(SessionLog::footerFileSize(98), 101);
    EXPECT_EQ(SessionLog::footerFileSize(997), 1001);
}

TEST(LogSpan, SpanTexts)
{
    // Half a minute before midnight, so even the 59-second span crosses into the next day. Its
    // empty text shows that days are counted by elapsed time, not by date.
    const QDateTime start(QDate(2026, 3, 4), QTime(23, 59, 30));
    // Parts that are zero and leftover seconds are dropped: 90061 is 86400 + 3600 + 60 + 1 and
    // shows one day, one hour and one minute. A negative span reads like a positive one.
    const struct {
        int seconds;
        QString text;
    } cases[] = {
        {59, ""},
        {61, "1 minute(s) "},
        {3600, "1 hour(s) "},
        {86400, "1 day(s) "},
        {90061, "1 day(s) 1 hour(s) 1 minute(s) "},
        {-61, "1 minute(s) "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionLog::FormatLogSpan(start, start.addSecs(c.seconds)), c.text) << c.seconds;
    EXPECT_EQ(SessionLog::CountLeadingSpaces("  a "), 2);
    EXPECT_EQ(SessionLog::CountTrailingSpaces("  a "), 1);
    // A text of spaces alone counts as having no leading spaces, not three.
    EXPECT_EQ(SessionLog::CountLeadingSpaces("   "), 0);
    EXPECT_EQ(SessionLog::threeDigits(7), "007");
    EXPECT_EQ(SessionLog::threeDigits(1000), "1000");
}

TEST_F(LogTest, Switching)
{
    session->LOGFooter = true;
    int dialogs = 0;
    // Cancels whichever dialog opens and counts it, so the test can tell a call that asked the
    // user from one that did not.
    frmLogOptions::setShowHook([&](frmLogOptions &d) {
        ++dialogs;
        d.cmdCancel->click();
    });
    // Off and toggled without a file: the dialog; its Cancel writes no footer.
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(2));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(session->bLogEnabled);
    EXPECT_FALSE(logMarked());

    const QString path = logPath("s.log");
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, path));
    EXPECT_TRUE(windowBar().tool("popProperties", "log")->checked());
    EXPECT_TRUE(mainBar().tool("popSession", "log")->checked());
    EXPECT_FALSE(w->widgets().pictStatus[3]->isHidden());
    // On while on: the open run is ended first.
    session->LOGHeader = true;
    // The first run started before the header was switched on, so the file gets its footer first
    // and then the header of the second run. The reverse order would mean that the new run began
    // before the old one ended.
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, path));
    QByteArray text = readFile(path);
    EXPECT_LT(text.indexOf(" <END LOG>"), text.indexOf(" <START LOG>"));
    EXPECT_EQ(text.count(" <END LOG>"), 1);
    // Toggled while on: off, with the footer.
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(2));
    EXPECT_EQ(readFile(path).count(" <END LOG>"), 2);
    EXPECT_FALSE(w->timers().tmrLog.Enabled());
    EXPECT_TRUE(w->widgets().pictStatus[3]->isHidden());
    // Off again, 7, and a cancelled dialog: no footer more.
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(7));
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(1));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(readFile(path).count(" <END LOG>"), 2);
    // By name, as scripts call it.
    EXPECT_TRUE(automation::CBool(w->automationObject()->call(u"LOG_DATA_TO_FILE", {Variant(1), Variant(path)})));
    EXPECT_FALSE(automation::CBool(w->automationObject()->call(u"LOG_DATA_TO_FILE", {Variant(7)})));
}

TEST_F(LogTest, AFailingStartLeavesLoggingOff)
{
    session->LOGAutoSize = true;
    // Has no extension. With a rollover option on, the suffix needs one to stand in front of, so
    // the start fails before any logging begins.
    const QString path = logPath("noext");
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(1, path));
    const ui::ScriptedPrompts::Shown box = prompts.lastMessage();
    EXPECT_EQ(box.title, "Error: 5");
    EXPECT_EQ(box.text, "Error encountered starting log file: \r\n" + path + "\r\n\r\nInvalid procedure call or argument");
    // The mask picks the icon out of the style value, leaving the button and default-button bits
    // aside.
    EXPECT_EQ(box.style & 0x70, ui::vbCritical);
    EXPECT_FALSE(session->bLogEnabled);
    // A failed start must leave no trace of logging: neither menu mark, nor the timer, nor the
    // status icon.
    EXPECT_FALSE(logMarked());
    EXPECT_FALSE(w->timers().tmrLog.Enabled());
    EXPECT_TRUE(w->widgets().pictStatus[3]->isHidden());

    // A folder that is not there.
    session->LOGAutoSize = false;
    EXPECT_FALSE(w->LOG_DATA_TO_FILE(1, data.path() + "/missing/x.log"));
    EXPECT_EQ(prompts.lastMessage().title, "Error: 76");
    EXPECT_FALSE(session->bLogEnabled);
}

TEST_F(LogTest, OpeningAFileStartsAndClosingEndsTheLog)
{
    // Header and footer are not set here, so the markers found below come from the default values
    // of a new session.
    SessionRef stored = SessionRef::create();
    stored->sSessionFile = data.path() + "/auto.ztf";
    stored->LOGAutoStart = true;
    stored->sLogFile = logPath("auto.log");
    ASSERT_TRUE(WriteSessionFile(*stored));
    auto *opened = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
    ASSERT_TRUE(opened->OpenSessionFile(stored->sSessionFile));
    EXPECT_TRUE(opened->objSession->bLogEnabled);
    EXPECT_TRUE(readFile(logPath("auto.log")).contains(" <START LOG>"));
    QPointer<frmSession> gone(opened);
    opened->CloseMe();
    // The footer is written during the close, so the file is complete only after the window is
    // gone.
    ASSERT_TRUE(settle([&] { return gone.isNull(); }));
    EXPECT_TRUE(readFile(logPath("auto.log")).contains(" <END LOG>"));
    // A session object handed over never starts logging by itself.
    SessionRef object = SessionRef::create();
    object->LOGAutoStart = true;
    object->sLogFile = logPath("object.log");
    auto *other = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
    other->OpenSessionObject(object);
    EXPECT_FALSE(object->bLogEnabled);
}

// Answers each box after the window had a chance to log again, as it would while a real
// box waits for the user.
class ReenteringPrompts : public ui::ScriptedPrompts
{
public:
    // A box shown from inside the append below would raise the depth to 2, which maxDepth keeps
    // for the test. The limit on boxes stops the recursion if nested boxes were ever allowed.
    int messageBox(const ui::MessageBoxRequest &request) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++boxes;
        if (window && boxes < 3)
            window->AppendToLog("during the box");
        --depth;
        return ScriptedPrompts::messageBox(request);
    }
    // Not owned, and null means that a box is answered without logging anything in between.
    frmSession *window = nullptr;
    int depth = 0, maxDepth = 0, boxes = 0;
};

TEST_F(LogTest, ARolloverThatKeepsFailingShowsOneBoxAtATime)
{
    session->LOGAutoSize = true;
    session->LOGMaxFileSize = 5;
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, logPath("r.log")));
    // Changed only after the start succeeded. The name has no extension, so every attempt to build
    // the next file name fails from here on.
    session->sLogFile = logPath("noext");
    ReenteringPrompts reentering;
    reentering.window = w;
    // Six bytes exceed the limit of 5, so each of the two appends tries to roll over and shows one
    // box. The text logged during a box must not add another, which makes 2 in all.
    w->AppendToLog("123456");
    w->AppendToLog("123456");
    EXPECT_EQ(reentering.maxDepth, 1);
    EXPECT_EQ(reentering.boxes, 2);
    // Logging stays on and goes on retrying.
    EXPECT_TRUE(session->bLogEnabled);
    EXPECT_TRUE(w->timers().tmrLog.Enabled());
}

// The dialog through its real widgets.
class LogOptionsTest : public LogTest
{
protected:
    // Opens the dialog as the menu does and runs act on it.
    void withDialog(const std::function<void(frmLogOptions &)> &act)
    {
        // Logging has to be off when this is called, since 2 would otherwise just switch it off
        // and act would never run. The hook is removed afterwards because act refers to the
        // caller's variables.
        frmLogOptions::setShowHook(act);
        w->LOG_DATA_TO_FILE(2);
        frmLogOptions::setShowHook(nullptr);
    }
};

TEST_F(LogOptionsTest, DefaultPathsAndCleanUp)
{
    // An empty path is built from the session name without its <QC> mark, and a bare file name
    // goes into the log folder. A full path keeps its folder, while characters such as / in a
    // session name or ? and * in a file name turn into underscores.
    const struct {
        QString name, stored, expected;
    } cases[] = {
        {"<QC> router", "", "/Log Files/router.log"},
        {"<qc> router", "", "/Log Files/router.log"},
        {"a/b", "", "/Log Files/a_b.log"},
        {"lab", "x.log", "/Log Files/x.log"},
        {"lab", "@/elsewhere/a?b*.log", "/elsewhere/a_b_.log"},
    };
    for (const auto &c : cases) {
        session->sSessionName = c.name;
        // The @ stands for the data folder, whose path is known only at run time.
        session->sLogFile = QString(c.stored).replace("@", data.path());
        // Cancelled, yet the path is expected in its cleaned form, so it is corrected when the
        // dialog opens and not only on OK.
        withDialog([](frmLogOptions &d) { d.cmdCancel->click(); });
        EXPECT_EQ(session->sLogFile, data.path() + c.expected) << c.name.toStdString();
        EXPECT_FALSE(session->bLogEnabled);
    }
}

TEST_F(LogOptionsTest, ControlsAndMessages)
{
    session->sLogFile = logPath("opt.log");
    // The custom terminator, which is what makes the delimiter box available when the dialog
    // opens.
    session->LOGEndOfLineTerminator = 3;
    session->LOGTimeStampLines = true;
    withDialog([&](frmLogOptions &d) {
        EXPECT_EQ(d.windowTitle(), "Logging Options");
        EXPECT_TRUE(d.txtLogEndLineTerminator->isEnabled());
        // The preview.
        EXPECT_EQ(d.lblLogFile->text(), logPath("opt.log"));
        EXPECT_TRUE(d.optLogAppend[0]->isHidden());
        d.optNewLog[1]->setChecked(true);
        EXPECT_FALSE(d.optLogAppend[0]->isHidden());
        // The preview shows a pattern and not the real number or date; those are settled when
        // logging starts.
        EXPECT_EQ(d.lblLogFile->text(), logPath("opt [###].log"));
        d.optLogAppend[0]->setChecked(true);
        EXPECT_EQ(d.lblLogFile->text(), logPath("opt [YYYY-MM-DD].log"));
        // A two-character delimiter is cut when the box loses the focus.
        d.txtLogEndLineTerminator->setText("ab");
        // Sent by hand, so the check does not depend on the test window really having the keyboard
        // focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(d.txtLogEndLineTerminator, &out);
        EXPECT_EQ(d.txtLogEndLineTerminator->text(), "a");
        EXPECT_EQ(prompts.lastMessage().text, "Only a single character can be defined for the line delimiter");
        EXPECT_EQ(prompts.lastMessage().style & 0x70, ui::vbInformation);
        // The line detection is written at once; the custom box follows it.
        d.cboTimestampDelimiter->setCurrentIndex(4);
        EXPECT_EQ(session->LOGEndOfLineTerminator, 4);
        EXPECT_FALSE(d.txtLogEndLineTerminator->isEnabled());
        // Size 0 with the size option: the message, nothing saved, the dialog stays.
        d.optNewLog[2]->setChecked(true);
        d.txtFileSize->setText("0");
        d.cmdOK->click();
        EXPECT_EQ(prompts.lastMessage().text,
                  "You must specify a valid file size in bytes for auto new log file function!");
        EXPECT_EQ(prompts.lastMessage().style & 0x70, ui::vbExclamation);
        EXPECT_FALSE(session->LOGAutoSize);
        EXPECT_FALSE(session->bLogEnabled);
        EXPECT_EQ(frmLogOptions::existing(), &d);
        // A figure too large for 32 bits leaves the limit; OK starts logging.
        d.txtFileSize->setText("99999999999");
        d.txtLogEndLineTerminator->setText(" ");
        d.cmdOK->click();
    });
    EXPECT_TRUE(session->bLogEnabled);
    EXPECT_TRUE(session->LOGAutoSize);
    // 99999999999 lies far above 2147483647, the 32-bit maximum, so the former limit of 10240 is
    // kept and OK still goes through.
    EXPECT_EQ(session->LOGMaxFileSize, 10240);
    // The space typed before OK is trimmed away, which leaves no delimiter at all.
    EXPECT_EQ(session->LOGEndOfLineTerminatorChar, "");
    EXPECT_TRUE(session->LOGFileAutoDate);
    // The date option picked in the dialog decides the name, with the day taken from the test
    // clock.
    EXPECT_EQ(w->state().sCurrentLogFile, logPath("opt [2026-03-04].log"));
    EXPECT_EQ(frmLogOptions::existing(), nullptr);
}

TEST_F(LogOptionsTest, TimestampFramesAndKeys)
{
    // When raw logging and session stamps are both on, the raw frame wins; the three frames never
    // show together.
    const struct {
        bool raw, sessionStamps;
        int shown; // 0 options, 1 raw, 2 session stamps
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 1}, {false, true, 2}};
    for (const auto &c : cases) {
        session->LOGRaw = c.raw;
        session->TimestampEnabled = c.sessionStamps;
        withDialog([&](frmLogOptions &d) {
            // Listed in the order of the numbers in shown, so the index can be compared with it
            // directly.
            const QFrame *frames[] = {d.frameTimestampOptions, d.frameLogRaw, d.frameSessionTimestamp};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(!frames[i]->isHidden(), i == c.shown) << c.raw << c.sessionStamps << i;
            if (c.raw) {
                d.chkRaw->setChecked(false);
                EXPECT_FALSE(d.frameLogRaw->isVisibleTo(&d));
            }
            // Only digits and Backspace reach the size box.
            d.txtFileSize->clear();
            d.txtFileSize->setFocus();
            for (const char *key : {"1", "x", "2", "-"}) {
                // The key code is 0 and only the text is set, so the filter has to judge by the
                // character. Of 1, x, 2 and - the digits remain, giving "12".
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
                QApplication::sendEvent(d.txtFileSize, &press);
            }
            EXPECT_EQ(d.txtFileSize->text(), "12");
            // Cancelling keeps logging off, which the next round needs for the toggle to open the
            // dialog again.
            d.cmdCancel->click();
        });
    }
}

} // namespace

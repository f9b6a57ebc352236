// A post-processing script whose handler fails on every tick or every received block keeps
// the program: one error box, left open as long as the user likes while the other sessions
// go on, and after OK the handler is off (the status bar says so) and the menus answer. The
// program is the real one: its main window, its session windows, its own boxes, its timers.
#include "tests/session/window/MainWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modDocuments.h"
#include "foundation/clsTimer.h"
#include "model/ConnectionMethods.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "session/datapath/SessionScripting.h"
#include "session/datapath/clsScriptHost.h"
#include "session/window/frmSession.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/RecordingPeer.h"

#include <QAbstractButton>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Only there to stop a hang, on a loaded machine.
constexpr int Bound = 60000;

const char *const BoxText = "Post Processing Script Error";

// A handler that fails every time it runs, in both languages. The timer starts once the
// session is connected, and each run of Host_Timer sends "tick" (so that the peer sees it)
// before it fails.
struct Failing {
    const char *language;
    const char *file;
    QByteArray timerScript;
    QByteArray receiveScript;
};

const Failing kFailing[] = {
    {"VBScript", "failing.vbs",
     "Host.Timer.Interval = 200\r\nSub Host_Connected()\r\n  Host.Timer.Enabled = True\r\nEnd Sub\r\n"
     "Sub Host_Timer()\r\n  Host.Send \"tick\"\r\n  Dim x\r\n  x = 1 / 0\r\nEnd Sub\r\n",
     "Function Host_Receive(DATA)\r\n  Host_Receive = DATA\r\n  Dim x\r\n  x = 1 / 0\r\nEnd Function\r\n"},
    {"JScript", "failing.js",
     "Host.Timer.Interval = 200;\r\nfunction Host_Connected() {\r\n  Host.Timer.Enabled = true;\r\n}\r\n"
     "function Host_Timer() {\r\n  Host.Send(\"tick\");\r\n  noSuchName();\r\n}\r\n",
     "function Host_Receive(DATA) {\r\n  return DATA + noSuchName;\r\n}\r\n"},
};

// A script that counts its own timer's ticks, for a session that must go on meanwhile.
const QByteArray kCounting = "Dim n\r\nn = 0\r\nHost.Timer.Interval = 200\r\nHost.Timer.Enabled = True\r\n"
                             "Sub Host_Timer()\r\n  n = n + 1\r\nEnd Sub\r\n";

// The message boxes that show now.
QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// What the user does while the box is up. The box waits in an event loop of its own, and
// the test's own wait stands below it until the box is gone; so the test acts from inside
// that loop, on a timer that looks for the box: once it shows, act(box) runs (it may wait
// itself, and ends by closing the box), and done() holds once the box's loop has returned.
class WhileTheBoxIsUp : public QObject
{
public:
    explicit WhileTheBoxIsUp(std::function<void(QMessageBox *)> act) : m_act(std::move(act))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            const QList<QMessageBox *> boxes = shownBoxes();
            if (m_acted || boxes.isEmpty())
                return;
            m_acted = true;
            m_poll.stop();
            m_act(boxes.first());
        });
        m_poll.start(10);
    }
    bool done() const { return m_acted && shownBoxes().isEmpty() && !QApplication::activeModalWidget(); }

private:
    std::function<void(QMessageBox *)> m_act;
    QTimer m_poll;
    bool m_acted = false;
};

// A far end that talks on whether anyone reads or not: a line ("line N") every 100 ms to
// each connection it accepts, and after each line the number of lines sent so far in a
// marks file.
const char *const kStreamer = R"PL(
use strict; use IO::Socket::INET;
$SIG{PIPE} = 'IGNORE';
my ($port, $marks) = @ARGV;
my $l = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => $port, Listen => 5, ReuseAddr => 1) or die "$!";
while (my $c = $l->accept) {
    $c->autoflush(1);
    for (my $n = 1; ; $n++) {
        last unless print $c "line $n\r\n";
        open(my $f, '>', "$marks.new") or die; print $f $n; close $f; rename "$marks.new", $marks;
        select(undef, undef, undef, 0.1);
    }
}
)PL";

class ScriptsKeepTheProgram : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The program's own boxes: they wait in event loops of their own.
        ui::setPrompts(nullptr);
        saved = objPreferences.ScriptsDirectory;
        objPreferences.ScriptsDirectory = dir.path();
        MainWindowFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        // A box a failed case left open is closed, so the next case starts clean.
        for (QMessageBox *box : shownBoxes())
            box->done(QMessageBox::Ok);
        MainWindowFixture::TearDown();
        objPreferences.ScriptsDirectory = saved;
    }

    void write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A session window with the script, a raw TCP client of port (the recording peer's
    // unless given), connected.
    frmSession *openSession(const char *language, const QString &script, quint16 port = 0)
    {
        auto *w = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        if (!w)
            return nullptr;
        SessionRef s = SessionRef::create();
        // Its own file, which the window writes as it closes.
        s->sSessionFile = dir.filePath(QStringLiteral("session%1.zsf").arg(++sessions));
        s->sHost = QStringLiteral("127.0.0.1");
        s->ConnectionMethod = cmRawTcpClient;
        s->lPort = port ? port : peer.port();
        s->bAutoConnect = false;
        s->bPostProcessing = true;
        s->sPostProcessingScript = script;
        s->sPostProcessingLanguage = QLatin1String(language);
        w->OpenSessionObject(s);
        w->stateForWrite().TerminatingCharacter = QStringLiteral("\r\n");
        w->CONNECTION_STATE(1);
        if (!QTest::qWaitFor(
                [&] { return w->connection().networkClient().state() == NetworkClient::Connected; }, Bound))
            return nullptr;
        return w;
    }

    static clsTimer &hostTimer(frmSession *w) { return w->scripting().host()->timer(); }
    int ticksAtPeer() const { return int(peer.bytes().count("tick")); }

    // The script's box, the only one, closed with OK.
    static void closeWithOk(QMessageBox *box)
    {
        EXPECT_EQ(shownBoxes().size(), 1);
        EXPECT_TRUE(box->text().contains(QLatin1String(BoxText))) << box->text().toStdString();
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(box->isVisible());
    }

    // The main window's menus answer: a click on the menu bar opens a menu, Escape closes it.
    void menusAnswer()
    {
        QMenuBar *bar = main->menuBar();
        ASSERT_NE(bar, nullptr);
        QAction *first = nullptr;
        for (QAction *a : bar->actions()) {
            if (a->menu() && a->isVisible()) {
                first = a;
                break;
            }
        }
        ASSERT_NE(first, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->menu()->isVisible(); }, Bound));
        QTest::keyClick(first->menu(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !first->menu()->isVisible(); }, Bound));
    }

    QTemporaryDir dir;
    QString saved;
    peers::RecordingPeer peer;
    int sessions = 0;
};

// Host_Timer fails every 200 ms: one box, whose script's timer holds while it is open (no
// run, the peer sees no tick) while another session's timer goes on; 10 s later (50 ticks
// of its timer) the box is still the only one, OK closes it, the handler fails once more
// and is off (the status bar says so), and the main window's menus answer.
TEST_F(ScriptsKeepTheProgram, AFailingTimerLeavesOneBoxAndTheMenusAnswer)
{
    for (const Failing &f : kFailing) {
        SCOPED_TRACE(f.language);
        peer.clear();
        SetStatusMessage(QString(), false);
        write(QLatin1String(f.file), f.timerScript);
        write(QStringLiteral("counting.vbs"), kCounting);
        frmSession *other = openSession("VBScript", QStringLiteral("counting.vbs"));
        ASSERT_NE(other, nullptr);
        const auto othersCount = [&] { return automation::CLng(other->state().PostProcessingScriptHost->eval("n")); };
        frmSession *w = nullptr;
        WhileTheBoxIsUp user([&](QMessageBox *box) {
            if (!w) {
                ADD_FAILURE() << "the box came before the session was up";
                closeWithOk(box);
                return;
            }
            QSignalSpy ticks(&hostTimer(w), &clsTimer::Timer);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ticksAtPeer() == 1; }, Bound)) << peer.bytes().toStdString();
            const int othersAtTheBox = othersCount();
            int mostBoxes = 0;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    mostBoxes = std::max(mostBoxes, int(shownBoxes().size()));
                    return ticks.size() >= 50;
                },
                Bound * 3));
            EXPECT_EQ(mostBoxes, 1);
            EXPECT_EQ(ticksAtPeer(), 1) << "the script's timer holds while its box is open";
            EXPECT_GE(othersCount(), othersAtTheBox + 25) << "another session's timer goes on";
            closeWithOk(box);
        });
        w = openSession(f.language, QLatin1String(f.file));
        ASSERT_NE(w, nullptr);
        QSignalSpy ticks(&hostTimer(w), &clsTimer::Timer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.done(); }, Bound * 4));
        // Its next run fails again: off, said in the status bar, no box.
        ASSERT_TRUE(QTest::qWaitFor([] { return statusMessage().contains(QLatin1String("Host_Timer")); }, Bound))
            << statusMessage().toStdString();
        const qsizetype ticksOff = ticks.size();
        int boxesLater = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                boxesLater = std::max(boxesLater, int(shownBoxes().size()));
                return ticks.size() >= ticksOff + 5;
            },
            Bound));
        EXPECT_EQ(boxesLater, 0) << "no box after the first";
        EXPECT_EQ(ticksAtPeer(), 2) << "the run after the box, then none";
        menusAnswer();

        other->CloseMe();
        w->CloseMe();
        ASSERT_TRUE(settle([&] { return DocumentRegistry.Count() == 0; }));
    }
}

// Host_Receive fails on every block of a far end that sends a line every 100 ms: one box
// while 30 more lines come; after OK the handler is off and every line shows, none lost.
TEST_F(ScriptsKeepTheProgram, AFailingReceiveUnderAStreamShowsOneBox)
{
    for (const Failing &f : kFailing) {
        SCOPED_TRACE(f.language);
        SetStatusMessage(QString(), false);
        write(QLatin1String(f.file), f.receiveScript);
        const quint16 port = peers::freeLoopbackPort();
        const QString marks = dir.filePath(QStringLiteral("marks"));
        QFile::remove(marks);
        peers::PeerProcess streamer;
        QString error;
        ASSERT_TRUE(streamer.start(QStringLiteral("perl"),
                                   {QStringLiteral("-e"), QString::fromLatin1(kStreamer), QString::number(port), marks},
                                   dir.filePath(QStringLiteral("streamer.log")), &error))
            << error.toStdString();
        ASSERT_TRUE(streamer.waitForPort(port, Bound, &error)) << error.toStdString();
        const auto sent = [&] {
            QFile file(marks);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
        };

        WhileTheBoxIsUp user([&](QMessageBox *box) {
            const int sentAtTheBox = sent();
            int mostBoxes = 0;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    mostBoxes = std::max(mostBoxes, int(shownBoxes().size()));
                    return sent() >= sentAtTheBox + 30;
                },
                Bound));
            EXPECT_EQ(mostBoxes, 1);
            closeWithOk(box);
        });
        frmSession *w = openSession(f.language, QLatin1String(f.file), port);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.done(); }, Bound * 2));
        ASSERT_TRUE(QTest::qWaitFor([] { return statusMessage().contains(QLatin1String("Host_Receive")); }, Bound))
            << statusMessage().toStdString();
        const int last = sent() + 10;
        int boxesLater = 0;
        const auto shownLines = [&] {
            QList<QByteArray> lines;
            for (const QByteArray &line : w->RT()->text().split('\n')) {
                if (line.startsWith("line "))
                    lines.append(line.trimmed());
            }
            return lines;
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                boxesLater = std::max(boxesLater, int(shownBoxes().size()));
                return shownLines().size() >= last;
            },
            Bound));
        EXPECT_EQ(boxesLater, 0) << "no box after the first";
        const QList<QByteArray> lines = shownLines();
        for (int n = 1; n <= last; ++n)
            ASSERT_EQ(lines.value(n - 1), "line " + QByteArray::number(n)) << "every line, in order";

        w->CloseMe();
        ASSERT_TRUE(settle([&] { return DocumentRegistry.Count() == 0; }));
    }
}

// Boxes answered at once (as a user who clicks OK straight away): the first failure shows
// the box, the next turns the handler off; loading the script again (the property sheet's
// settings applied) and connecting again each take it up again, box and all.
TEST_F(ScriptsKeepTheProgram, WhatIsOffRunsAgainWhenTheScriptIsLoadedAgainOrTheSessionConnectsAgain)
{
    ui::ScriptedPrompts answered;
    write(QStringLiteral("failing.vbs"), kFailing[0].timerScript);
    frmSession *w = openSession("VBScript", QStringLiteral("failing.vbs"));
    ASSERT_NE(w, nullptr);
    QSignalSpy ticks(&hostTimer(w), &clsTimer::Timer);
    const auto boxes = [&] {
        return int(std::count_if(answered.shown().cbegin(), answered.shown().cend(),
                                 [](const ui::ScriptedPrompts::Shown &s) { return s.text.contains(QLatin1String(BoxText)); }));
    };
    // Two runs (a box, then off), then none while the timer goes on.
    const auto turnsOff = [&](int ticksBefore, int boxesBefore) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticksAtPeer() == ticksBefore + 2; }, Bound));
        const qsizetype after = ticks.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= after + 5; }, Bound));
        EXPECT_EQ(ticksAtPeer(), ticksBefore + 2);
        EXPECT_EQ(boxes(), boxesBefore + 1);
        EXPECT_TRUE(statusMessage().contains(QLatin1String("Host_Timer"))) << statusMessage().toStdString();
    };
    turnsOff(0, 0);

    SetStatusMessage(QString(), false);
    w->ApplySessionProperties(w->objSession);
    turnsOff(2, 1);

    SetStatusMessage(QString(), false);
    const int before = peer.clients();
    w->CONNECTION_STATE(0);
    w->CONNECTION_STATE(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.clients() > before; }, Bound));
    turnsOff(4, 2);
}

} // namespace

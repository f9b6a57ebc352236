// A split line view under a stream of numbered lines from a real raw TCP peer, at a device's
// pace, while the user touches neither pane: every pane at its end follows the data to the
// last line, and new-line tracking stays on (no mark says otherwise). A pane the user scrolled
// up stays where the user put it while the other follows. The status marks leave the text of
// the view readable.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/FloodFixture.h"
#include "tests/shell/SessionFileWindow.h"
#include "tests/peers/PeerProcess.h"
#include "tests/peers/TalkerPeer.h"
#include "tests/platform/lineview/ShownText.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "session/display/SessionStatus.h"
#include "model/modDefaultSession.h"
#include "session/window/frmSession.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <Qsci/qsciscintillabase.h>

#include <memory>

namespace {

using Sci = QsciScintillaBase;

constexpr int kLines = 100000;
constexpr QByteArrayView kTail = "END OF STREAM\n";

QByteArray numberedLines(int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 20);
    for (int n = 1; n <= count; ++n)
        out += QByteArray::number(n).rightJustified(6, '0') + " stream line\n";
    return out;
}

// Lines wider than any view, with text all along them.
QByteArray wideLines()
{
    QByteArray out;
    for (int n = 0; n < 200; ++n)
        out += QByteArray::number(n).rightJustified(4, '0') + ' ' + QByteArray(400, char('A' + n % 26)) + '\n';
    return out;
}

// A pane's rows: the last is in sight.
bool atLastRow(Sci &pane)
{
    const long first = pane.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = pane.SendScintilla(Sci::SCI_LINESONSCREEN);
    return shown > 0 && first + shown >= pane.SendScintilla(Sci::SCI_GETLINECOUNT);
}

class SplitViewStreamTest : public FirstStartFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        talker = std::make_unique<peers::TalkerPeer>();
        if (!talker->prepare(&error) || !talker->addBody("lines", numberedLines(kLines), &error)
            || !talker->addBody("wide", wideLines(), &error))
            setupError = "talker: " + error;
    }
    static void TearDownTestSuite() { talker.reset(); }

    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }

    // A far end that talks to the first that connects: by default the numbered lines at a
    // megabyte a second, then the tail; its port.
    quint16 startStream(peers::PeerProcess &far, const char *body = "lines", int rate = 1000000)
    {
        talker->resetMarks();
        peers::TalkerPeer::Speech speech;
        speech.body = QLatin1String(body);
        speech.tail = kTail.toByteArray();
        speech.pauseMs = 200;
        speech.rate = rate;
        const quint16 port = peers::freeLoopbackPort();
        QString error;
        EXPECT_TRUE(far.start("socat", {"-d", "-d", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                                        "EXEC:" + talker->command(speech)},
                              path("far.log"), &error))
            << error.toStdString();
        // Not by a connection of its own: socat serves the first that comes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return far.logText().contains("listening on"); }, 10000))
            << far.logText().toStdString();
        return port;
    }

    frmSession &openStreamSession(const QString &name, quint16 port)
    {
        EXPECT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
        frmSession &w = openSessionFileWindow(QDir(objPreferences.SessionDirectory).filePath(name + ".ztf"),
                                              [&](clsSession &s) {
                                                  SetSessionDefaults(s);
                                                  s.ConnectionMethod = 8;
                                                  s.sHost = "127.0.0.1";
                                                  s.lPort = port;
                                              });
        if (w.subWindow())
            w.subWindow()->showMaximized();
        return w;
    }

    void menu(const char *band, const char *key)
    {
        main->abMenu()->tool(QLatin1String(band), QLatin1String(key))->action()->trigger();
    }

    static inline std::unique_ptr<peers::TalkerPeer> talker;
    static inline QString setupError;
};

} // namespace

TEST_F(SplitViewStreamTest, EveryPaneAtItsEndFollowsTheStreamToTheLastLine)
{
    firstStart();
    const struct {
        const char *name;
        const char *command;
        Qt::Orientation orientation;
        // The user scrolls the new pane to the top while the lines come.
        bool scrolledUp;
    } cases[] = {
        {"split beside", "splith", Qt::Horizontal, false},
        {"split below", "splitv", Qt::Vertical, false},
        {"split below, the new pane scrolled up", "splitv", Qt::Vertical, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        peers::PeerProcess far;
        const quint16 port = startStream(far);
        frmSession &w = openStreamSession(QStringLiteral("stream%1").arg(n++), port);
        LineViewControl &view = *w.RT();
        menu("popView", c.command);
        Sci *pane = view.splitPane(c.orientation);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible() && pane->height() > 40; }, 10000));

        ASSERT_EQ(w.CONNECTION_STATE(1), 1);
        if (c.scrolledUp) {
            ASSERT_TRUE(waitWhileFlowing([&] { return view.lineCount() > kLines / 10; }, [&] { return view.lineCount(); }));
            pane->verticalScrollBar()->setValue(0);
        }
        ASSERT_TRUE(waitWhileFlowing([&] { return view.tailText(kTail.size()) == kTail; },
                                     [&] { return view.lineCount(); }))
            << view.lineCount() << " lines";
        EXPECT_GE(view.lineCount(), kLines + 1);

        // Shown by the frame after the last text, at the latest.
        const auto firstAtEnd = [&] {
            return view.firstVisibleLine() + view.visibleLineCount() >= view.lineCount();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstAtEnd() && (c.scrolledUp || atLastRow(*pane)); }, 10000))
            << "first pane from line " << view.firstVisibleLine() << ", new pane from row "
            << pane->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) << ", of " << view.lineCount();
        if (c.scrolledUp) {
            EXPECT_EQ(pane->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 0) << "the pane the user scrolled stays";
        }
        EXPECT_TRUE(w.state().bNewLineTracking);
        EXPECT_TRUE(w.widgets().pictStatus[5]->isHidden()) << "the NL mark shows";
        w.CloseMe();
        ASSERT_TRUE(QTest::qWaitFor([] { return DocumentRegistry.Count() == 0; }, 10000));
    }
}

// The user scrolls the view up while wide lines come, so that the mark saying the view no longer
// follows them shows at the top right: in the view alone and split beside, no text of any pane
// lies under the mark.
TEST_F(SplitViewStreamTest, TheMarkOfAViewThatNoLongerFollowsCoversNoText)
{
    firstStart();
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split beside" : "one pane");
        peers::PeerProcess far;
        const quint16 port = startStream(far, "wide", 0);
        frmSession &w = openStreamSession(split ? QStringLiteral("wide-split") : QStringLiteral("wide"), port);
        LineViewControl &view = *w.RT();
        if (split)
            menu("popView", "splith");
        ASSERT_EQ(w.CONNECTION_STATE(1), 1);
        ASSERT_TRUE(waitWhileFlowing([&] { return view.tailText(kTail.size()) == kTail; },
                                     [&] { return view.lineCount(); }));
        QList<Sci *> panes = view.findChildren<Sci *>();
        Sci *first = nullptr;
        for (Sci *pane : panes) {
            if (pane != view.splitPane(Qt::Horizontal))
                first = pane;
        }
        ASSERT_NE(first, nullptr);
        first->verticalScrollBar()->setValue(0);
        QLabel *mark = w.widgets().pictStatus[5];
        ASSERT_TRUE(QTest::qWaitFor([&] { return mark->isVisible(); }, 10000)) << "no mark";
        const QRect onView(view.mapFrom(mark->parentWidget(), mark->pos()), mark->size());
        EXPECT_TRUE(view.rect().contains(onView)) << "the mark stands off the view";
        for (Sci *pane : panes) {
            QWidget *port = pane->viewport();
            const QRect under = QRect(port->mapFrom(&view, onView.topLeft()), onView.size()) & port->rect();
            if (under.isEmpty())
                continue;
            // What the pane draws there, once the view shows what came: its background alone.
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.updatesEnabled(); }, 10000));
            const int text = lineview_test::pixelsOffBackground(*port, under);
            EXPECT_EQ(text, 0) << (pane == first ? "the first pane" : "the new pane") << " shows text under the mark";
        }
        w.CloseMe();
        ASSERT_TRUE(QTest::qWaitFor([] { return DocumentRegistry.Count() == 0; }, 10000));
    }
}

// Session windows on a screen, against a real sshd (its CMakeLists runs them offscreen at
// 1280x800 at 1.5x and on desktops of their own at the sizes users have): tiled session
// windows with their prefix and suffix boxes keep rows of their view in sight and tell the
// server the size they show; a change of the quick-connect method tells no maximised window a
// new size; the keyboard-redirection mark covers no terminal text.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modOpen.h"
#include "model/LogonMethods.h"
#include "model/modSessionFile.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/core/SessionTwips.h"
#include "session/window/SessionLayout.h"
#include "session/window/frmSession.h"
#include "shell/MainLoadServices.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>

#include <memory>

using namespace screentest;
using peers::TestAccount;

namespace {

struct ServerSize {
    int rows = 0, columns = 0;
    bool operator==(const ServerSize &) const = default;
};

class SessionViewSizesTest : public FirstStartFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        if (!TestAccount::ensure(&error)) {
            setupError = "test account: " + error;
            return;
        }
        // At this level sshd says each window change it is sent.
        sshd = std::make_unique<peers::SshdPeer>();
        if (!sshd->start(&error, {"LogLevel DEBUG1"}))
            setupError = "sshd: " + error;
    }
    static void TearDownTestSuite() { sshd.reset(); }

    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
        mainLoadServices().endProcess = [] {};
    }

    static int windowChanges()
    {
        static const QRegularExpression change(QStringLiteral("req window-change"));
        return int(sshd->process().logText().count(change));
    }

    // A session of the test server's in the terminal view, its rows and columns following
    // the view, opened from its file.
    frmSession *openSshSession(const QString &name, const std::function<void(clsSession &)> &edit = {})
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = ApplicationDataDirectory + "/Sessions/" + name + ".ztf";
        s->ConnectionMethod = 10;
        s->sHost = QStringLiteral("127.0.0.1");
        s->lPort = sshd->port();
        s->SSHAuthenticationMethod = lmPasswordAtConnection;
        s->sUsername = TestAccount::name();
        s->sPassword = TestAccount::password();
        s->bAutoConnect = true;
        s->TerminalEmulation = 1;
        s->TerminalActive = true;
        s->TerminalAutoRows = true;
        s->TerminalAutoCols = true;
        if (edit)
            edit(*s);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(s->sSessionFile).absolutePath()));
        EXPECT_TRUE(WriteSessionFile(*s));
        // The unknown host key: connect this time without keeping it.
        prompts.answerMessage(ui::vbNo);
        OpenDocumentFile(s->sSessionFile);
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(s->sSessionFile)));
    }

    static QString screen(frmSession &s) { return s.widgets().TelnetDLX->screenText(); }

    static bool loggedOn(frmSession &s)
    {
        return QTest::qWaitFor([&] { return screen(s).contains(QStringLiteral("$ ")); }, 30000);
    }

    static void typeLine(frmSession &s, const QString &text)
    {
        QComboBox &box = *s.widgets().cbCMD;
        QTest::keyClicks(&box, text);
        QTest::keyClick(&box, Qt::Key_Return);
    }

    // What the shell says the size of its terminal is, asked with a marked question.
    static ServerSize askSize(frmSession &s, int question)
    {
        const QString mark = QStringLiteral("SZ%1").arg(question);
        typeLine(s, QStringLiteral("echo %1 $(stty size)").arg(mark));
        const QRegularExpression answer(QStringLiteral("%1 (\\d+) (\\d+)").arg(mark));
        ServerSize size;
        const bool answered = QTest::qWaitFor(
            [&] {
                TerminalViewControl &view = *s.widgets().TelnetDLX;
                QString all;
                for (int row = -view.backLogLines(); row < view.rows(); ++row)
                    all += view.rowText(row);
                const QRegularExpressionMatch m = answer.match(all);
                if (m.hasMatch())
                    size = {m.captured(1).toInt(), m.captured(2).toInt()};
                return m.hasMatch();
            },
            30000);
        EXPECT_TRUE(answered) << screen(s).toStdString();
        return size;
    }

    // What is wrong with the terminal's size in its view: its rows and columns are not those
    // the view holds, or do not all show, or fewer rows than the view keeps in sight show.
    static QStringList fitFaults(frmSession &s)
    {
        QStringList out;
        TerminalViewControl &view = *s.widgets().TelnetDLX;
        const int rows = SessionLayout::autoRows(twips::fromPixelsY(&s, view.height()), view.cellHeight(),
                                                 twips::perPixelY(&s));
        const int columns = SessionLayout::autoColumns(twips::fromPixelsX(&s, view.width()), view.cellWidth(),
                                                       twips::perPixelX(&s));
        if (view.rows() != rows || view.columns() != columns)
            out << QStringLiteral("%1 x %2 in a view %3x%4 that holds %5 x %6")
                       .arg(view.rows())
                       .arg(view.columns())
                       .arg(view.width())
                       .arg(view.height())
                       .arg(rows)
                       .arg(columns);
        if (view.rows() > rowsShown(s) || view.columns() * view.cellWidth() > view.viewport()->width())
            out << QStringLiteral("%1 x %2 do not show in %3x%4, %5 rows in sight")
                       .arg(view.rows())
                       .arg(view.columns())
                       .arg(view.viewport()->width())
                       .arg(view.viewport()->height())
                       .arg(rowsShown(s));
        if (rowsShown(s) < SessionLayout::RowsInSight)
            out << QStringLiteral("%1 rows in sight").arg(rowsShown(s));
        return out;
    }

    // The rows of the view that show whole: in its viewport, and within the window's frame in
    // the area (a window smaller than its contents cuts them off).
    static int rowsShown(frmSession &s)
    {
        TerminalViewControl &view = *s.widgets().TelnetDLX;
        if (!view.isVisible())
            return 0;
        QWidget *frame = s.subWindow() ? static_cast<QWidget *>(s.subWindow()) : static_cast<QWidget *>(&s);
        const QRect inFrame(view.viewport()->mapTo(frame, QPoint(0, 0)), view.viewport()->size());
        return (inFrame & frame->contentsRect()).height() / qMax(1, view.cellHeight());
    }

    static bool fitted(frmSession &s)
    {
        return QTest::qWaitFor([&] { return fitFaults(s).isEmpty(); }, 20000);
    }

    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
    ui::ScriptedPrompts prompts;
};

} // namespace

// Three session windows with their prefix and suffix boxes, tiled in rows and then in
// columns on a first start's screen (its side panes leave the windows a small area): each
// window keeps rows of its view in sight (the area scrolls to a window it cannot hold), and,
// made the active one, tells the server the rows and columns its view shows. No size the
// windows told on the way had fewer rows than the view keeps in sight.
TEST_F(SessionViewSizesTest, TiledWindowsKeepRowsInSightAndTellTheServerWhatTheyShow)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    QList<frmSession *> windows;
    QList<ServerSize> told;
    for (int i = 1; i <= 3; ++i) {
        frmSession *s = openSshSession(QStringLiteral("tiled%1").arg(i));
        ASSERT_NE(s, nullptr);
        s->CommandPrefixAndSuffixEnabled(true);
        ASSERT_TRUE(loggedOn(*s)) << screen(*s).toStdString();
        QObject::connect(s->widgets().TelnetDLX, &TerminalViewControl::screenSizeChanged,
                         [&told](int rows, int columns) { told << ServerSize{rows, columns}; });
        windows << s;
    }
    int question = 0;
    for (const char *arrangement : {"tileh", "tilev"}) {
        SCOPED_TRACE(arrangement);
        runCommand(w, arrangement);
        settleLayouts();
        for (frmSession *s : std::as_const(windows)) {
            SCOPED_TRACE(s->Caption().toStdString());
            s->subWindow()->mdiArea()->setActiveSubWindow(s->subWindow());
            settleLayouts();
            EXPECT_TRUE(fitted(*s)) << joined(fitFaults(*s)) << " in " << describe(s->subWindow()->geometry()).toStdString();
            const ServerSize size = askSize(*s, ++question);
            TerminalViewControl &view = *s->widgets().TelnetDLX;
            EXPECT_EQ(size, (ServerSize{view.rows(), view.columns()}))
                << "the server has " << size.rows << " x " << size.columns;
            RecordProperty(QStringLiteral("%1 %2").arg(QLatin1String(arrangement), s->Caption()).toStdString(),
                           QStringLiteral("%1 x %2 in %3").arg(size.rows).arg(size.columns)
                               .arg(describe(s->subWindow()->geometry())).toStdString());
        }
    }
    for (const ServerSize &size : std::as_const(told))
        EXPECT_GE(size.rows, SessionLayout::RowsInSight) << size.rows << " x " << size.columns;
}

// A session window maximised in the maximised main window: the quick-connect method changed
// seven times over leaves the area its size, and the server hears of no new size.
TEST_F(SessionViewSizesTest, AQuickConnectMethodChangeTellsNoMaximisedWindowANewSize)
{
    frmMain &w = firstStart();
    maximise(w);
    ASSERT_FALSE(HasFatalFailure());
    frmSession *s = openSshSession(QStringLiteral("maximised"));
    ASSERT_NE(s, nullptr);
    s->subWindow()->showMaximized();
    ASSERT_TRUE(loggedOn(*s)) << screen(*s).toStdString();
    ASSERT_TRUE(fitted(*s)) << joined(fitFaults(*s));
    askSize(*s, 1);
    const int changesBefore = windowChanges();
    const QSize mdi = w.mdiArea()->size();
    QStringList heights;
    auto *quickConnect = w.findChild<QToolBar *>(QStringLiteral("tbQuickConnect"));
    ASSERT_NE(quickConnect, nullptr);
    for (const char *method : {"QCSSHSel", "QC232Sel", "QC422Sel", "QC485Sel", "QCModemSel", "QCTelnetSel", "QCSSHSel"}) {
        runCommand(w, method);
        settleLayouts();
        heights << QStringLiteral("%1: %2").arg(QLatin1String(method)).arg(w.mdiArea()->height());
        EXPECT_EQ(w.mdiArea()->size(), mdi) << method;
        // The toolbars beside it give way; quick connect shows whole.
        EXPECT_GE(quickConnect->width(), quickConnect->sizeHint().width()) << method;
    }
    EXPECT_TRUE(fitted(*s)) << joined(fitFaults(*s));
    const ServerSize size = askSize(*s, 2);
    TerminalViewControl &view = *s->widgets().TelnetDLX;
    EXPECT_EQ(size, (ServerSize{view.rows(), view.columns()}));
    EXPECT_EQ(windowChanges() - changesBefore, 0) << joined(heights);
}

// The keyboard redirected to the terminal view (a click into it): its mark stands in the main
// window's status bar, and no status icon lies over the terminal's text. A click on the mark
// gives the keyboard to the command box, which ends the redirection and takes the mark away.
TEST_F(SessionViewSizesTest, TheKeyboardMarkCoversNoTerminalText)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    frmSession *s = openSshSession(QStringLiteral("keyboard"));
    ASSERT_NE(s, nullptr);
    s->subWindow()->showMaximized();
    ASSERT_TRUE(loggedOn(*s)) << screen(*s).toStdString();
    TerminalViewControl &view = *s->widgets().TelnetDLX;
    w.activateWindow();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->state().bKeyboardHooked; }, 10000));
    CommandTool *mark = w.abMenu()->tool(QStringLiteral("StatusBar"), QStringLiteral("keyboardhook"));
    EXPECT_TRUE(mark->visible());
    const QRect text(0, 0, view.columns() * view.cellWidth(), view.rows() * view.cellHeight());
    for (QLabel *icon : s->widgets().pictStatus) {
        if (!icon->isVisible())
            continue;
        const QRect over(view.viewport()->mapFrom(s, icon->mapTo(s, QPoint(0, 0))), icon->size());
        EXPECT_FALSE(over.intersects(text)) << describe(over).toStdString() << " over the text " << describe(text).toStdString();
    }
    mark->action()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->state().bKeyboardHooked && !mark->visible(); }, 10000));
}

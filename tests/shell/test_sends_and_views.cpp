// What a user's keys, pastes and pauses send, and what the windows show, in the real main
// window: every pane of a split line view takes keys, copies, selects and opens the menu as the
// first does; a paste of nothing sends nothing; Repeat Last Transmission repeats a paused line
// whole; keys typed while the window reconnects stay in the command box; the status bar shows
// a session's connected summary only once it is connected; a saved custom format converts at
// once; the new-session dialog proposes no name that is in use.
#include "tests/session/window/MainWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/ToolServices.h"
#include "documents/modDocuments.h"
#include "documents/modOpen.h"
#include "foundation/ProgramLocations.h"
#include "manager/frmNewSession.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmSessionProperties.h"
#include "session/window/frmSession.h"
#include "tests/peers/RecordingPeer.h"
#include "tools/converter/CustomDataFormatTable.h"
#include "tools/converter/frmCustomDataEditor.h"
#include "tools/converter/DataConverterView.h"
#include "tools/converter/frmDataConvert.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <Qsci/qsciscintillabase.h>

#include <functional>
#include <memory>

namespace {

class SendsAndViewsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MainWindowFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    }

    // A raw TCP session to the recording peer, opened from its file as a user opens it.
    frmSession *openSession(const std::function<void(clsSession &)> &edit = {}, const QString &name = "sends")
    {
        SessionRef s = SessionRef::create();
        SetSessionDefaults(*s);
        s->sSessionFile = dir.path() + "/" + name + ".ztf";
        s->ConnectionMethod = 8;
        s->sHost = "127.0.0.1";
        s->lPort = peer.port();
        if (edit)
            edit(*s);
        EXPECT_TRUE(WriteSessionFile(*s));
        OpenDocumentFile(s->sSessionFile);
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(s->sSessionFile)));
    }

    static bool up(frmSession *w)
    {
        return QTest::qWaitFor(
            [&] {
                return w->state().cnConnectionState == 1
                       && w->connection().networkClient().state() == NetworkClient::Connected;
            },
            10000);
    }

    bool connect(frmSession *w, peers::RecordingPeer &to)
    {
        const int before = to.clients();
        return w->CONNECTION_STATE(1) == 1 && QTest::qWaitFor([&] { return to.clients() > before; }, 10000) && up(w);
    }
    bool connect(frmSession *w) { return connect(w, peer); }

    void activate()
    {
        if (QApplication::activeWindow() == main.get())
            return;
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    static bool hasKeyboard(const QWidget &widget)
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus && (focus == &widget || widget.isAncestorOf(focus));
    }

    // A click into owner (into its part where given), which gives owner the keyboard as a
    // user's click does.
    void clickInto(QWidget *owner, QWidget *part = nullptr)
    {
        activate();
        QTest::mouseClick(part ? part : owner, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*owner); }, 5000)) << QApplication::focusWidget();
    }
    void clickIntoBox(frmSession *w) { clickInto(&box(w), box(w).lineEdit()); }

    // Keys as the user types them, each to whatever has the keyboard at that moment.
    static void type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr) << "nothing has the keyboard";
            QTest::keyClicks(target, QString(c));
            QTest::qWait(0);
        }
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        QTest::keyClick(target, k, modifiers);
        QTest::qWait(0);
    }

    bool peerGot(const QByteArray &bytes, peers::RecordingPeer *from = nullptr) const
    {
        const peers::RecordingPeer &p = from ? *from : peer;
        return QTest::qWaitFor([&] { return p.bytes().contains(bytes); }, 10000);
    }

    CommandTool *mainTool(const char *band, const char *key) const
    {
        return main->abMenu()->tool(QLatin1String(band), QLatin1String(key));
    }
    void menu(const char *band, const char *key) const { mainTool(band, key)->action()->trigger(); }

    static QComboBox &box(frmSession *w) { return *w->widgets().cbCMD; }

    QTemporaryDir dir;
    peers::RecordingPeer peer;
};

} // namespace

// View > Split, both ways: a key typed in a new pane joins the command and reaches the peer
// with Enter; Ctrl+A there selects the whole text and Ctrl+C copies it; the right button opens
// the view's menu; a selection made in the pane goes to the command bar. As in the first pane.
TEST_F(SendsAndViewsTest, EveryPaneOfASplitViewTakesKeysAsTheFirstDoes)
{
    ui::ScriptedPrompts prompts;
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    peer.reply("first line\r\nsecond line\r\n");
    LineViewControl &view = *w->RT();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.text().contains("second line"); }, 10000));
    menu("popView", "splith");
    menu("popView", "splitv");
    QMenu *popup = w->widgets().abSession->band("popMain")->menu();
    const struct {
        const char *name;
        QsciScintillaBase *pane;
    } panes[] = {
        {"the first pane", view.findChild<QsciScintillaBase *>()},
        {"the pane beside it", view.splitPane(Qt::Horizontal)},
        {"the pane below it", view.splitPane(Qt::Vertical)},
    };
    char typed = 'p';
    for (const auto &p : panes) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.pane, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.pane->isVisible() && p.pane->width() > 20; }, 5000));
        QWidget *area = p.pane->viewport();

        clickInto(p.pane, area);
        type(QString(QLatin1Char(typed)));
        EXPECT_TRUE(hasKeyboard(box(w))) << "the command box takes the keyboard";
        type("ing");
        key(Qt::Key_Return);
        const QByteArray line = QByteArray(1, typed) + "ing\r\n";
        EXPECT_TRUE(peerGot(line)) << peer.bytes().toStdString();
        ++typed;

        clickInto(p.pane, area);
        QGuiApplication::clipboard()->clear();
        key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(view.selectedText(), view.text());
        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(view.text()));

        // A selection of the pane's own, as a drag makes it: "second".
        const long from = long(view.text().indexOf("second"));
        p.pane->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), from + 6);
        // The view takes it as the pane shows it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.selectedText() == "second"; }, 5000)) << view.selectedText().toStdString();
        box(w).setEditText(QString());
        menu("popMainSelectedText", "sendselected2command");
        EXPECT_EQ(box(w).currentText(), "second");
        box(w).setEditText(QString());
    }
    // The right button opens the view's menu (last: the offscreen platform may hand the
    // keyboard to a menu that has closed).
    for (const auto &p : panes) {
        SCOPED_TRACE(p.name);
        QTest::mouseClick(p.pane->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000)) << "no context menu";
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 5000));
    }
}

// Edit > Paste with the keyboard in the line view (and in the terminal view) and nothing on the
// clipboard sends nothing, and the last transmission stays the last line sent.
TEST_F(SendsAndViewsTest, APasteOfNothingSendsNothing)
{
    ui::ScriptedPrompts prompts;
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal view" : "line view");
        frmSession *w = openSession([&](clsSession &s) { s.TerminalActive = terminal; },
                                    terminal ? "terminal" : "lines");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(connect(w));
        clickIntoBox(w);
        type("show clock");
        key(Qt::Key_Return);
        ASSERT_TRUE(peerGot("show clock\r\n"));
        QAbstractScrollArea *view = terminal ? static_cast<QAbstractScrollArea *>(w->widgets().TelnetDLX)
                                             : w->RT()->findChild<QsciScintillaBase *>();
        const auto clickView = [&] { clickInto(view, view->viewport()); };
        clickView();
        peer.clear();
        QGuiApplication::clipboard()->clear();
        menu("popEdit", "paste");
        // What the next command sends comes first: the paste sent nothing before it.
        menu("popSession", "repeat_last");
        ASSERT_TRUE(peerGot("show clock\r\n")) << peer.bytes().toStdString();
        EXPECT_EQ(peer.bytes(), "show clock\r\n");
        EXPECT_EQ(w->state().sLastCommand, "show clock");

        // Something to paste goes.
        peer.clear();
        QGuiApplication::clipboard()->setText("pasted");
        clickView();
        menu("popEdit", "paste");
        EXPECT_TRUE(peerGot("pasted")) << peer.bytes().toStdString();
        w->CloseMe();
        ASSERT_TRUE(settle([&] { return DocumentRegistry.Count() == 0; }));
    }
}

// A line of three commands with a pause between the first two, typed and then repeated with
// Session > Repeat Last Transmission: each time all three go, in order, the second and third
// not before the pause has passed.
TEST_F(SendsAndViewsTest, RepeatLastAfterAPausedLineSendsItAll)
{
    ui::ScriptedPrompts prompts;
    frmSession *w = openSession([](clsSession &s) {
        s.bInternalCommandsEnabled = true;
        s.bMultiCommandEnabled = true;
        s.sCommandDelimiter = "|";
    });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    constexpr qint64 pause = 800;
    // Wait timers may fire a twentieth of their interval early.
    constexpr qint64 notBefore = pause - pause / 20;
    const std::function<void()> sends[] = {
        [&] {
            clickIntoBox(w);
            type("A|:p:800|B|C");
            key(Qt::Key_Return);
        },
        [&] { menu("popSession", "repeat_last"); },
    };
    for (const auto &send : sends) {
        peer.clear();
        QElapsedTimer clock;
        clock.start();
        send();
        ASSERT_TRUE(peerGot("C\r\n")) << peer.bytes().toStdString();
        EXPECT_GE(clock.elapsed(), notBefore);
        EXPECT_EQ(peer.bytes(), "A\r\nB\r\nC\r\n");
        EXPECT_EQ(w->state().sLastCommand, "A|:p:800|B|C");
    }
}

// The sheet's OK asks for a reconnect (its port changed), answered Yes: what the user types
// meanwhile stays in the command box and goes, to the new far end, with the Enter after it.
// Answered No, nothing reconnects and typing goes on as ever.
TEST_F(SendsAndViewsTest, KeysTypedWhileTheWindowReconnectsStayInTheCommandBox)
{
    ui::ScriptedPrompts prompts;
    peers::RecordingPeer other;
    QString error;
    ASSERT_TRUE(other.start(&error)) << error.toStdString();
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    const auto changePort = [&](quint16 port) {
        bool used = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto *sheet = qobject_cast<SessionPropertiesWindow *>(QApplication::activeModalWidget());
            if (!sheet || used)
                return;
            used = true;
            sheet->txtIPPort->setText(QString::number(port));
            QTest::mouseClick(sheet->cmdDone, Qt::LeftButton);
        });
        user.start(10);
        w->OpenSessionProperties();
        EXPECT_TRUE(used) << "the sheet never showed";
    };

    clickIntoBox(w);
    prompts.answerMessage(ui::vbYes);
    changePort(other.port());
    EXPECT_EQ(prompts.lastMessage().title, "Session Settings Updated");
    clickIntoBox(w);
    // Typed while the connection is down, and on while it comes back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().cnConnectionState == 0; }, 10000));
    type("typed while");
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.clients() > 0; }, 10000));
    type(" reconnecting");
    ASSERT_TRUE(up(w));
    EXPECT_EQ(box(w).currentText(), "typed while reconnecting");
    key(Qt::Key_Return);
    EXPECT_TRUE(peerGot("typed while reconnecting\r\n", &other)) << other.bytes().toStdString();

    prompts.answerMessage(ui::vbNo);
    changePort(peer.port());
    clickIntoBox(w);
    type("no reconnect");
    key(Qt::Key_Return);
    EXPECT_TRUE(peerGot("no reconnect\r\n", &other)) << other.bytes().toStdString();
}

// The status bar shows a session's connected summary once its connection is up, and never
// for a first connect the far end refuses (Telnet and raw TCP alike): the error panel says why.
TEST_F(SendsAndViewsTest, ARefusedFirstConnectShowsNoConnectedSummary)
{
    ui::ScriptedPrompts prompts;
    quint16 closed = 0;
    {
        peers::RecordingPeer gone;
        QString error;
        ASSERT_TRUE(gone.start(&error)) << error.toStdString();
        closed = gone.port();
    }
    for (const int method : {0, 8}) {
        SCOPED_TRACE(method == 0 ? "Telnet" : "raw TCP");
        frmSession *w = openSession(
            [&](clsSession &s) {
                s.ConnectionMethod = qint16(method);
                s.lPort = closed;
            },
            QStringLiteral("refused%1").arg(method));
        ASSERT_NE(w, nullptr);
        const QString summary = BuildSessionCaption(*w->objSession);
        EXPECT_NE(statusMessage(), summary) << "not connected yet";
        w->CONNECTION_STATE(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().cnConnectionState == 0; }, 10000));
        EXPECT_TRUE(w->widgets().frameError.shown());
        EXPECT_NE(statusMessage(), summary);
        // Activated again, it still says no summary.
        w->Form_Activate();
        EXPECT_NE(statusMessage(), summary);
        w->CloseMe();
        ASSERT_TRUE(settle([&] { return DocumentRegistry.Count() == 0; }));
    }
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    EXPECT_EQ(statusMessage(), BuildSessionCaption(*w->objSession));
}

// The data converter in custom mode converts a selection of the line view; the custom format
// edited and saved in its editor applies to the next selection, without choosing the mode again.
TEST_F(SendsAndViewsTest, ASavedCustomFormatConvertsAtOnce)
{
    ui::ScriptedPrompts prompts;
    const QString storedFile = objPreferences.FileCustomData;
    objPreferences.FileCustomData = dir.path() + "/custom.zcd";
    objPreferences.DataConverterEnabled = true;
    const auto restore = qScopeGuard([&] {
        objPreferences.FileCustomData = storedFile;
        objPreferences.DataConverterEnabled = false;
        CustomDataFormatTable['A'] = {};
    });
    auto *converter = main->findChild<frmDataConvert *>();
    ASSERT_NE(converter, nullptr);
    converter->ToolClick("custom");
    QPlainTextEdit *shown = &converter->RT();
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    peer.reply("A\r\n");
    LineViewControl &view = *w->RT();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.text().contains("A"); }, 10000));
    const auto selectA = [&] {
        view.select({0, 1, 0, 1});
        view.select({0, 0, 0, 1});
        return QTest::qWaitFor([&] { return !shown->toPlainText().isEmpty(); }, 5000);
    };
    ASSERT_TRUE(selectA());
    EXPECT_EQ(shown->toPlainText(), "65");

    // The editor, as Tools > Custom Data Format opens it: 'A' in hexadecimal, then closed,
    // which saves the format.
    bool edited = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *editor = qobject_cast<frmCustomDataEditor *>(QApplication::activeModalWidget());
        if (!editor || edited)
            return;
        edited = true;
        editor->grid().select('A', frmCustomDataEditor::gridColumn(1));
        editor->ApplySelectedFormat();
        editor->ToolClick("close");
    });
    user.start(10);
    toolServices().showDialog[QStringLiteral("editcustomformat")]();
    ASSERT_TRUE(edited) << "the editor never showed";
    EXPECT_TRUE(QFileInfo::exists(objPreferences.FileCustomData));
    shown->clear();
    ASSERT_TRUE(selectA());
    EXPECT_EQ(shown->toPlainText(), "41h");
}

// The new-session dialog opened for a session of a group proposes a name no session of that
// group has, so that OK makes a new session, and asks nothing.
TEST_F(SendsAndViewsTest, TheNewSessionDialogProposesANameNotInUse)
{
    ui::ScriptedPrompts prompts;
    // The program's data folder holds the default session the dialog starts from.
    const QString data = ApplicationDataDirectory;
    ApplicationDataDirectory = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(ApplicationDataDirectory + "/Config"));
    const auto restore = qScopeGuard([&] {
        ApplicationDataDirectory = data;
        objPreferences.SessionDirectory.clear();
    });
    objPreferences.SessionDirectory = dir.path();
    for (const char *name : {"router.ztf", "router (2).url", "switch.ztf"}) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char *given, *proposed;
    } cases[] = {{"router", "router (3)"}, {"switch", "switch (2)"}, {"hub", "hub"}, {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        QPointer<frmNewSession> d = frmNewSession::Initialize(QString(), c.given, 8);
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(d->txtName->text(), c.proposed);
        delete d;
    }
    QPointer<frmNewSession> d = frmNewSession::Initialize(QString(), "router", 8);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // The new session's property sheet, which OK opens, is only counted.
    int sheets = 0;
    frmSessionProperties::setShowHook([&](frmSessionProperties &) { ++sheets; });
    const auto noHook = qScopeGuard([] { frmSessionProperties::setShowHook(nullptr); });
    d->cmdOK_Click();
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/router (3).ztf"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), before.size() + 1);
}

namespace {

// The toolkit's warnings while it lives.
class ToolkitWarnings
{
public:
    ToolkitWarnings()
    {
        current = this;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && current)
                current->seen << text;
            if (current && current->previous)
                current->previous(type, context, text);
        });
    }
    ~ToolkitWarnings()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList seen;

private:
    static inline ToolkitWarnings *current = nullptr;
    QtMessageHandler previous = nullptr;
};

} // namespace

// A cell edit that an Enter ends while the grid's own handler of that Enter takes the keyboard
// elsewhere (the editor closes as it loses the keyboard), one that a click elsewhere ends, and
// one ended by Tab: the text is taken once and the grid closes no editor but its own.
TEST(GridEditors, TheGridClosesOnlyItsOwnEditors)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new FlexGrid(&window);
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(elsewhere);
    grid->setCols(3);
    grid->setRows(4);
    grid->setEditable(true);
    int edits = 0;
    QObject::connect(grid, &FlexGrid::afterEdit, [&](int, int) { ++edits; });
    bool leaveOnEnter = false;
    QObject::connect(grid, &FlexGrid::keyPressed, [&](int key, int, bool *) {
        if (leaveOnEnter && (key == Qt::Key_Return || key == Qt::Key_Enter))
            elsewhere->setFocus();
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char *name;
        std::function<void()> end;
        bool leave;
    } endings[] = {
        {"Enter that takes the keyboard elsewhere", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, true},
        {"Enter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, false},
        {"a click elsewhere", [&] { QTest::mouseClick(elsewhere, Qt::LeftButton); elsewhere->setFocus(); }, false},
        {"Tab", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }, false},
    };
    int row = 1;
    for (const auto &e : endings) {
        SCOPED_TRACE(e.name);
        ToolkitWarnings warnings;
        leaveOnEnter = e.leave;
        edits = 0;
        grid->select(row, 1);
        grid->editCell();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "typed");
        e.end();
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(0);
        EXPECT_EQ(grid->text(row, 1), "typed");
        EXPECT_EQ(edits, 1);
        EXPECT_TRUE(warnings.seen.filter("closeEditor").isEmpty()) << warnings.seen.join("\n").toStdString();
        if (QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget()))
            elsewhere->setFocus();
        QTest::qWait(0);
        ++row;
        if (row >= grid->rows())
            row = 1;
    }
}

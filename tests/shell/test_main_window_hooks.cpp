/*
 * Drives a real main window through its keyboard and activation hooks, its command bar handlers
 * and its timers, and checks what reaches the documents. The fixture registers factories for
 * document types 4 and 6; a test opens documents through the registry, feeds in an event and
 * compares the strings that the fake session wrote into the shared list. Some actions run from a
 * timer, so those tests wait on a signal spy before they look. The registry and the document
 * services are global, so whatever a test puts there has to be undone before the next one.
 */
#include "tests/documents/FakeDocuments.h"

#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modFindText.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString and not in the unnamed one below.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A session window with a terminal view and a command box, recording the calls of the hooks.
class HookedDocument : public FakeSessionDocument
{
public:
    // Both lists are held by the fixture and must outlive the document: the base class gets one,
    // and this class keeps a reference to the other.
    HookedDocument(QStringList &log, QStringList &calls) : FakeSessionDocument(log), m_calls(calls)
    {
        auto *layout = new QVBoxLayout(this);
        view = new QWidget(this);
        view->setObjectName("TelnetDLX");
        // A plain QWidget has the policy NoFocus. StrongFocus puts it in the Tab chain with the
        // line edit, so a Tab that is not consumed could really move the focus away.
        view->setFocusPolicy(Qt::StrongFocus);
        command = new QLineEdit(this);
        command->setObjectName("cbCMD");
        layout->addWidget(view);
        layout->addWidget(command);
    }
    // Records the code of the first character alone, so a Tab gives "raw 9". The data must not be
    // empty, because at(0) needs a valid index.
    bool SendRawData(const QString &data, bool) override
    {
        m_calls.append("raw " + QString::number(data.at(0).unicode()));
        return true;
    }
    void BreakSignal(qint16 ms) override { m_calls.append("break " + QString::number(ms)); }
    void DeactivateFocus() override { m_calls.append("deactivate"); }
    void ActivateFocus() override { m_calls.append("activate"); }
    void FindNext(bool) override { m_calls.append("findnext"); }
    void DC_SET_GROUP_BYTES(qint16 n) override { m_calls.append("group " + QString::number(n)); }
    // The document's own ID goes into the entry, so a test can tell which session was called and
    // in what order.
    void RebuildSessionColorSyntaxMenu(const QString &file) override
    {
        m_calls.append(QString("colors %1 %2").arg(DocumentID).arg(file));
    }

    QWidget *view;
    QLineEdit *command;

private:
    QStringList &m_calls;
};

class MainHooksTest : public ::testing::Test
{
protected:
    // The wait matters because setFocus() takes effect only in an active window, and most of the
    // tests depend on which widget has the focus.
    MainHooksTest()
    {
        documentServices().factories[4] = [this] { return new HookedDocument(log, calls); };
        documentServices().factories[6] = [this] { return new FakeChartDocument(log); };
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    // Closes the documents while the main window still exists, since members are destroyed after
    // this body. Closing may need events to finish, so they are processed until the registry is
    // empty; the limit of 200 rounds keeps a document that stays open from hanging the run.
    ~MainHooksTest() override
    {
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *d = DocumentWindows(id))
                d->CloseMe();
        }
        for (int i = 0; i < 200 && DocumentRegistry.Count() > 0; ++i)
            QApplication::processEvents();
        resetDocumentRegistry();
    }

    // Adds a document through the registered factory, then shows and focuses it, so that it is the
    // active one when the test goes on.
    qint32 open(qint32 type)
    {
        const qint32 id = DocumentRegistry.Add(type);
        DocumentWindows(id)->Show();
        DocumentWindows(id)->SetFocus();
        return id;
    }
    // The cast to a reference throws std::bad_cast for a chart, so pass only IDs that came from
    // open(4).
    HookedDocument &doc(qint32 id) { return dynamic_cast<HookedDocument &>(*DocumentWindows(id)); }

    // Calls the hook procedure directly, without a Qt event. The result starts as false, so true
    // means that the procedure itself asked for the key to be consumed. Alt travels in its own
    // flag, apart from the modifiers.
    bool key(int k, Qt::KeyboardModifiers mods = {}, bool alt = false)
    {
        HookKeyInfo info;
        info.key = k;
        info.modifiers = mods;
        info.down = true;
        info.alt = alt;
        bool consume = false;
        main.IWindowsHook_HookProc(WindowsHook::Keyboard, info, consume);
        return consume;
    }
    void activation(bool active)
    {
        HookKeyInfo info;
        info.message = WindowsHook::ActivateApp;
        info.wParam = active ? 1 : 0;
        bool consume = false;
        main.IWindowsHook_HookProc(WindowsHook::WindowMessage, info, consume);
    }
    CommandTool *tool(const char *band, const char *key) { return main.abMenu()->tool(band, key); }

    // The order of these members counts: the window comes last and so is destroyed first, while
    // the lists and the reset object still exist.
    DocumentRegistryReset reset;
    QStringList log, calls;
    frmMain main;
};

} // namespace

TEST_F(MainHooksTest, BreakAndTabKeys)
{
    const qint32 id = open(4);
    HookedDocument &d = doc(id);
    // The Tab rows differ in focus and modifiers: a plain Tab in the view is sent as character 9
    // and consumed, any other Tab is left to Qt. Ctrl+Break sends a 150 ms break from either
    // widget yet is not consumed, and adding Shift or Alt stops it.
    const struct {
        const char *name;
        QWidget *focus;
        int key;
        Qt::KeyboardModifiers mods;
        bool alt;
        bool consumed;
        QStringList calls;
    } cases[] = {
        {"Tab in the terminal view", d.view, Qt::Key_Tab, {}, false, true, {"raw 9"}},
        {"Tab in the command box", d.command, Qt::Key_Tab, {}, false, false, {}},
        {"Shift+Tab", d.view, Qt::Key_Tab, Qt::ShiftModifier, false, false, {}},
        {"Ctrl+Tab", d.view, Qt::Key_Tab, Qt::ControlModifier, false, false, {}},
        {"Ctrl+Break", d.command, Qt::Key_Pause, Qt::ControlModifier, false, false, {"break 150"}},
        {"Ctrl+Break as Cancel", d.view, Qt::Key_Cancel, Qt::ControlModifier, false, false, {"break 150"}},
        {"Ctrl+Shift+Break", d.view, Qt::Key_Pause, Qt::ControlModifier | Qt::ShiftModifier, false, false, {}},
        {"Ctrl+Alt+Break", d.view, Qt::Key_Pause, Qt::ControlModifier | Qt::AltModifier, true, false, {}},
        {"a letter", d.view, Qt::Key_A, {}, false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.focus->setFocus();
        // The expected result depends on the focused widget, so a row whose focus did not move
        // would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        EXPECT_EQ(key(c.key, c.mods, c.alt), c.consumed);
        EXPECT_EQ(calls, c.calls);
    }

    // Through the program's hook: the tab reaches neither the focus chain nor the view.
    objWindowsHook().InstallHook(WindowsHook::Keyboard, &main);
    calls.clear();
    d.view->setFocus();
    QTest::keyClick(d.view, Qt::Key_Tab);
    EXPECT_EQ(calls, QStringList{"raw 9"});
    EXPECT_EQ(QApplication::focusWidget(), d.view);
    objWindowsHook().RemoveHook(WindowsHook::Keyboard, &main);

    // The chart active: nothing is called and nothing fails.
    open(6);
    // Drops anything recorded while the chart was opened, so that the checks below see just the
    // two keys.
    calls.clear();
    EXPECT_FALSE(key(Qt::Key_Pause, Qt::ControlModifier));
    EXPECT_FALSE(key(Qt::Key_Tab));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainHooksTest, ActivationMovesTheFocusBack)
{
    const qint32 id = open(4);
    // The hook acts on a change of state, so the flag has to be true before the first
    // deactivation; the second one then finds it false and records nothing.
    main.ApplicationHasFocus = true;
    activation(false);
    EXPECT_EQ(calls, QStringList{"deactivate"});
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, id);
    EXPECT_FALSE(main.ApplicationHasFocus);
    activation(false); // the same state again
    EXPECT_EQ(calls.size(), 1);

    activation(true);
    EXPECT_TRUE(main.ApplicationHasFocus);
    EXPECT_TRUE(main.tmrFocus()->isActive());
    EXPECT_EQ(main.tmrFocus()->interval(), 100);
    EXPECT_EQ(calls.size(), 1); // not yet
    // Attaching the spy after the timer has started loses nothing, because a timeout is delivered
    // only once the event loop runs.
    QSignalSpy fired(main.tmrFocus(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(calls, (QStringList{"deactivate", "activate"}));
    activation(true);
    // Repeating the active state does not start the timer again, and the earlier timeout has left
    // it stopped.
    EXPECT_FALSE(main.tmrFocus()->isActive());

    // The chart active: both calls are passed over.
    const qint32 chart = open(6);
    calls.clear();
    activation(false);
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, chart);
    activation(true);
    // The timer runs for a chart too; it is the call to the document that is left out.
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_TRUE(calls.isEmpty());

    // Working in the menus forgets the document to refocus.
    emit main.abMenu()->band("popView")->menu()->aboutToShow();
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, 0);
}

TEST_F(MainHooksTest, QuickConnectCombosFilterKeysAndTakeDefaults)
{
    // Typed into the editable combos.
    const struct {
        const char *tool;
        const char *typed;
        const char *expected;
    } typing[] = {
        {"QCModemDial", "1,*#()-. +2", "1,*#()-. 2"},
        {"QCTelnet", "host+1", "host+1"},
    };
    for (const auto &c : typing) {
        SCOPED_TRACE(c.tool);
        QComboBox *combo = tool("tbQuickConnect", c.tool)->comboBox();
        combo->setEditText("");
        combo->setFocus();
        QTest::keyClicks(combo, c.typed);
        EXPECT_EQ(combo->currentText(), c.expected);
    }
    // The filter of every tool (the serial combos are chosen from their lists).
    const struct {
        const char *tool;
        const char *keys;
        const char *kept;
    } filters[] = {
        {"QCComBaud", "12a3\b\r", "123\b"},
        {"QCComPort", "1a\b", ""},
        {"QCComParity", "N", ""},
        {"QCComData", "8", ""},
        {"QCComStop", "1", ""},
        {"QCModemDial", "9+,\r", "9,\r"},
        {"findtext", "a+\r", "a+\r"},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.tool);
        // Comparing with a QLatin1String compares the text, where two char pointers would compare
        // addresses. The find box is on a different band from the other tools.
        CommandTool *t = f.tool == QLatin1String("findtext") ? tool("tbFind", "findtext") : tool("tbQuickConnect", f.tool);
        QString kept;
        // Characters go through the filter one at a time, and a result of 0 drops the character.
        // For the baud rate "12a3\b\r" becomes "123\b": the letter and the Return go, the
        // Backspace stays.
        for (QChar c : QString(f.keys)) {
            if (const int k = main.abMenu_ToolKeyPress(t, c.unicode()))
                kept.append(QChar(k));
        }
        EXPECT_EQ(kept, QString(f.kept));
    }

    // Emptied combos get their defaults when they lose the focus.
    const struct {
        const char *tool;
        QStringList list;
        QString expected;
    } defaults[] = {{"QCComBaud", {"4800", "9600"}, "9600"},
                    {"QCComParity", {"E", "N"}, "N"},
                    {"QCComData", {"7", "8"}, "8"},
                    {"QCComStop", {"2", "1"}, "1"},
                    {"QCComPort", {"COM3", "COM4"}, "COM3"}};
    for (const auto &d : defaults) {
        SCOPED_TRACE(d.tool);
        CommandTool *t = tool("tbQuickConnect", d.tool);
        t->clearList();
        for (const QString &item : d.list)
            t->addItem(item);
        // A QComboBox selects the first item added to an empty list, so the selection is cleared
        // again to make the box empty.
        t->comboBox()->setCurrentIndex(-1);
        main.abMenu_ToolLostFocus(t);
        EXPECT_EQ(t->text(), d.expected);
    }
    CommandTool *host = tool("tbQuickConnect", "QCTelnet");
    host->setText("  lab  ");
    main.abMenu_ToolLostFocus(host);
    EXPECT_EQ(host->text(), "lab");
}

TEST_F(MainHooksTest, FindHistory)
{
    QComboBox *combo = tool("tbFind", "findtext")->comboBox();
    const auto history = [&] {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out.append(combo->itemText(i));
        return out;
    };
    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append(QString("t%1").arg(i));
    // The history holds twenty texts at most: a new one in front of t1 to t20 pushes out t20.
    // Matching is by exact case, and a repeated text moves to the front instead of appearing
    // twice.
    const struct {
        const char *name;
        QStringList before;
        QString text;
        QStringList after;
    } cases[] = {
        {"twenty and a new text", twenty, "new", QStringList{"new"} + twenty.mid(0, 19)},
        {"a listed text moves first", {"a", "b", "c"}, "b", {"b", "a", "c"}},
        {"the first text again", {"a", "b"}, "a", {"a", "b"}},
        {"another letter case is new", {"a", "b"}, "A", {"A", "a", "b"}},
        {"a blank text", {"a"}, "  ", {"a"}},
        {"kept untrimmed", {"a"}, " x ", {" x ", "a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        combo->clear();
        combo->addItems(c.before);
        SetFindText(c.text);
        EXPECT_EQ(history(), c.after);
        // The find text is checked only where the history changed, which leaves out the blank text
        // and the repeated first one.
        if (c.after != c.before) {
            EXPECT_EQ(GetFindText(), c.text);
        }
    }
}

TEST_F(MainHooksTest, ByteGroupingGoesToTheActiveSession)
{
    CommandTool *grouping = tool("popDataType", "groupbytes");
    // Qt emits activated() for a choice by the user and not for an index set in code, so the
    // signal is emitted by hand. Indexes 0, 1 and 2 stand for groups of 1, 2 and 4 bytes.
    const auto choose = [&](int index) {
        grouping->setListIndex(index);
        emit grouping->comboBox()->activated(index);
    };
    const qint32 chart = open(6);
    ASSERT_EQ(DocumentRegistry.ActiveTerminalSession, -1);
    choose(2);
    EXPECT_TRUE(calls.isEmpty());
    DocumentWindows(chart)->CloseMe();
    open(4);
    calls.clear();
    choose(0);
    choose(2);
    choose(1);
    grouping->setListIndex(0); // set by the program: no choice of the user
    EXPECT_EQ(calls, (QStringList{"group 1", "group 4", "group 2"}));
}

TEST_F(MainHooksTest, EnterActsOnceForTheLastCombo)
{
    open(4);
    // Enter does not act at once: it stores the tool's key in the timer's Tag, and the action
    // follows at the timeout, 200 ms later.
    QSignalSpy fired(main.tmrOpenDelay(), &QTimer::timeout);
    CommandTool *find = tool("tbFind", "findtext");
    find->comboBox()->setFocus();
    find->comboBox()->setEditText("needle");
    QTest::keyClick(find->comboBox(), Qt::Key_Return);
    EXPECT_EQ(main.tmrOpenDelay()->property("Tag").toString(), "findtext");
    EXPECT_EQ(main.tmrOpenDelay()->interval(), 200);
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(GetFindText(), "needle");
    EXPECT_EQ(find->listText(0), "needle");
    EXPECT_EQ(calls, QStringList{"findnext"});

    // Two combos within 200 ms: the second one's action only.
    calls.clear();
    CommandTool *web = tool("tbQuickConnect", "QCWeb");
    QStringList quick;
    documentServices().openQuickConnectSession = [&](qint32 method, const QString &target) {
        quick.append(QString("%1 [%2]").arg(method).arg(target));
    };
    // Both presses share one timer and one Tag, so the web box overwrites the find box's key
    // before the timeout.
    main.abMenu_ToolKeyDown(find, 13, {});
    main.abMenu_ToolKeyDown(web, 13, {});
    ASSERT_TRUE(fired.wait(2000));
    // One timeout from the first part of the test and one for the two presses together.
    EXPECT_EQ(fired.size(), 2);
    EXPECT_FALSE(main.tmrOpenDelay()->isActive()); // the first Enter only set the tag
    // Nothing was typed into the web box, so the target between the brackets is empty.
    EXPECT_EQ(quick, QStringList{"0 []"});
    EXPECT_TRUE(calls.isEmpty());
    // The lambda refers to a local list, so it must not stay in the global services after this
    // test.
    documentServices().openQuickConnectSession = nullptr;
}

TEST_F(MainHooksTest, TheTelephonyErrorBox)
{
    // Has to exist before the timer fires, so that the message box is recorded here instead of
    // waiting for a user.
    ui::ScriptedPrompts prompts;
    // The message travels in the timer's Tag property, which the handler reads at the timeout.
    main.tmrError()->setProperty("Tag", "the text");
    main.tmrError()->start();
    QSignalSpy fired(main.tmrError(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(5000));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).title, "TAPI Error");
    EXPECT_EQ(prompts.shown().at(0).text, "the text");
    EXPECT_EQ(prompts.shown().at(0).style, ui::vbCritical | ui::vbOKOnly);
    // The timer must be stopped after one timeout, or the same box would come up again.
    EXPECT_FALSE(main.tmrError()->isActive());
}

TEST_F(MainHooksTest, ColorSyntaxMenusAreRebuiltEverywhere)
{
    const qint32 a = open(4);
    open(6); // no color-syntax menus: passed over
    const qint32 b = open(4);
    documentServices().rebuildColorSyntaxMenu = [&](CommandBand &band) { calls.append("main " + band.name()); };
    RebuildAllColorSyntaxMenus("/c/x.zsf");
    documentServices().rebuildColorSyntaxMenu = nullptr;
    // The main window's own menu comes first, then the sessions in the order they were opened. The
    // list was not cleared before, so opening the documents must not have recorded anything
    // either.
    EXPECT_EQ(calls, (QStringList{"main popSyntaxColor", QString("colors %1 /c/x.zsf").arg(a),
                                  QString("colors %1 /c/x.zsf").arg(b)}));
}

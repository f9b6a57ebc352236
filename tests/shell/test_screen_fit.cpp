// Windows on the screen this test process is given (its CMakeLists runs it on screens of
// 1600x1000 and 1280x800, at the normal scale and at 1.5x, offscreen and on a desktop with a
// window manager, whose frames and title bars count): each window, dialog, box and
// tool pane of the program, opened as the program opens it (through its command where one
// opens it), lies within the screen's available area with its title bar on it and its title
// whole, and shows its controls whole; a window whose content cannot fit there scrolls;
// every menu fits on the screen or scrolls; documents open at a size that shows their
// content. A window added to the program is added to a table here.

#include "tests/session/properties/SheetFixture.h"
#include "tests/shell/SessionFileWindow.h"
#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/shell/WindowFitCheck.h"
#include "tests/peers/DesktopDisplay.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ToolServices.h"
#include "documents/modInterface.h"
#include "foundation/clsRegistryInstance.h"
#include "manager/modQuickConnect.h"
#include "dvUILibrary/frmCombo.h"
#include "dvUILibrary/frmComboEdit.h"
#include "dvUILibrary/frmDate.h"
#include "dvUILibrary/frmList.h"
#include "dvUILibrary/frmRange.h"
#include "dvUILibrary/frmSlider.h"
#include "dvUILibrary/frmTime.h"
#include "manager/frmMoveSession.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/bars/CommandTools.h"
#include "platform/automation/Variant.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UpDownControl.h"
#include "preferences/frmPreferences.h"
#include "session/connection/SessionConnection.h"
#include "session/connection/clsSSHFingerprintCache.h"
#include "session/connection/frmPassMode.h"
#include "session/connection/frmSSHAuthentication.h"
#include "session/datapath/frmDebug.h"
#include "session/properties/frmEditGlobalCommands.h"
#include "session/properties/frmModemHayesSettings.h"
#include "session/properties/frmSessionProperties.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainLoadServices.h"
#include "shell/frmASCIIChart.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "shell/frmMigrate.h"
#include "shell/frmSplash.h"
#include "shell/modStartup.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QtMath>
#include <QWindow>

#include <optional>

namespace {

using namespace screentest;

// Where a dialog opens: its frame centred on the main window, on the session window (a
// document window in the main window), on the window its parent lies in, or on the screen's
// area.
enum class Opens { OnMain, OnSession, OnParent, OnScreen };

// The windows a dialog may belong to in a test.
struct Owners {
    QWidget *main = nullptr;
    QMdiSubWindow *session = nullptr;
};

// Where the frame or rectangle of the window a dialog opens on lies, as placementNow tells
// the dialog's frame (the area for the screen).
QRect ownerRect(QWidget &dialog, Opens where, const Owners &owners, const Placement &placed)
{
    switch (where) {
    case Opens::OnMain:
        return owners.main ? placementNow(*owners.main).frame : QRect();
    case Opens::OnParent:
        return dialog.parentWidget() ? placementNow(*dialog.parentWidget()->window()).frame : QRect();
    case Opens::OnSession: {
        if (!owners.session)
            return QRect();
        // A document window's own rectangle, in the X server's pixels on a desktop.
        const qreal scale = onDesktop() ? owners.session->devicePixelRatioF() : 1.0;
        const QPoint at = owners.session->mapToGlobal(QPoint(0, 0));
        return QRect(QPoint(qRound(at.x() * scale), qRound(at.y() * scale)),
                     QSize(qRound(owners.session->width() * scale), qRound(owners.session->height() * scale)));
    }
    case Opens::OnScreen:
        return placed.area;
    }
    return QRect();
}

// Where a dialog's frame is not where it opens: centred on the rectangle it opens on, and
// where that does not lie on the area, moved just far enough to lie on it; within a few
// pixels (the window system's pixels and ours round apart at a scale between whole numbers).
QStringList openingFaults(QWidget &dialog, Opens where, const Owners &owners, const Placement &placed)
{
    const QRect on = ownerRect(dialog, where, owners, placed);
    if (on.isEmpty())
        return {QStringLiteral("the window it opens on is not shown")};
    QRect wanted(QPoint(), placed.frame.size());
    wanted.moveCenter(on.center());
    wanted.moveLeft(qMax(placed.area.left(), qMin(wanted.left(), placed.area.right() + 1 - wanted.width())));
    wanted.moveTop(qMax(placed.area.top(), qMin(wanted.top(), placed.area.bottom() + 1 - wanted.height())));
    const int few = qCeil(3 * (onDesktop() ? dialog.devicePixelRatioF() : 1.0));
    const QPoint off = placed.frame.topLeft() - wanted.topLeft();
    if (qAbs(off.x()) <= few && qAbs(off.y()) <= few)
        return {};
    return {QStringLiteral("frame %1 opens %2,%3 away from %4 centred on %5 (the toolkit has its frame as %6)")
                .arg(describe(placed.frame))
                .arg(off.x())
                .arg(off.y())
                .arg(describe(wanted), describe(on), describe(ui::frameRect(dialog)))};
}

// Where a shown top-level window fails the screen as it is now: its frame off the available
// area (or, for a dialog that opens on a window, off its place there), its title cut, or
// (through the common check, unless the window is the toolkit's own, such as its file
// dialog) a control cut or piled up.
QStringList faultsNow(QWidget &window, std::optional<Opens> opens = std::nullopt, const Owners &owners = {})
{
    QStringList out;
    const QRect area = ui::availableArea(window);
    const Placement placed = placementNow(window);
    if (placed.frame.isEmpty())
        out << QStringLiteral("no frame came around %1").arg(describe(window.geometry()));
    else if (!placed.area.contains(placed.frame))
        out << QStringLiteral("frame %1 leaves the area %2").arg(describe(placed.frame), describe(placed.area));
    else if (opens)
        out << openingFaults(window, *opens, owners, placed);
    const QString title = window.windowTitle();
    const int titleNeed = window.fontMetrics().horizontalAdvance(title) + 4 * ui::frameAllowance(window).top();
    // On a desktop at a scale between whole numbers the window system's pixels and ours round
    // apart: a width asked for may come back one pixel less.
    const qreal scale = onDesktop() ? window.devicePixelRatioF() : 1.0;
    const int rounding = qFuzzyCompare(scale, qreal(qRound(scale))) ? 0 : 1;
    if (!title.isEmpty() && window.width() + rounding < qMin(titleNeed, area.width() - 10))
        out << QStringLiteral("title \"%1\" needs %2, the window is %3 wide").arg(title).arg(titleNeed).arg(window.width());
    // Up-down arrows stand beside their one-line field, no taller.
    for (ui::UpDownControl *up : window.findChildren<ui::UpDownControl *>()) {
        if (!up->isVisibleTo(&window))
            continue;
        auto *buddy = qobject_cast<QLineEdit *>(up->property("buddyField").value<QObject *>());
        const int line = buddy ? buddy->sizeHint().height() : up->sizeHint().height();
        if (up->height() > line + 4)
            out << QStringLiteral("up-down arrows %1 high beside a field of %2").arg(up->height()).arg(line);
    }
    if (!qobject_cast<QFileDialog *>(&window))
        out << windowfit::faults(window);
    return out;
}

// The faults of a shown top-level window that stay. On a desktop the window manager frames
// the window, and answers its moves and resizes, some time after they are asked; the bound
// is one that only a fault that stays reaches.
QStringList screenFaults(QWidget &window, std::optional<Opens> opens = std::nullopt, const Owners &owners = {})
{
    QStringList out = faultsNow(window, opens, owners);
    if (onDesktop() && !QTest::qWaitFor(
                           [&] {
                               out = faultsNow(window, opens, owners);
                               return out.isEmpty();
                           },
                           20000))
        out << QStringLiteral("(so for 20 s)");
    return out;
}

// Whether a part of window's content scrolls, the window being held smaller than it (the
// tests record the windows that do).
bool scrolls(QWidget &window)
{
    for (QScrollArea *area : window.findChildren<QScrollArea *>())
        if (area->isVisibleTo(&window)
            && (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0))
            return true;
    return false;
}

using ScreenFitTest = FirstStartFixture;

} // namespace

TEST_F(ScreenFitTest, TheMainWindowOfAFirstStartLiesWithinTheArea)
{
    frmMain &w = firstStart();
    Placement placed;
    // On a desktop the window manager frames and places the window some time after it shows.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            placed = placementNow(w);
            return !placed.frame.isEmpty() && placed.area.contains(placed.frame);
        },
        onDesktop() ? 20000 : 0))
        << describe(placed.frame).toStdString() << " in " << describe(placed.area).toStdString();
    const QRect inside = w.rect();
    for (QDockWidget *dock : w.findChildren<QDockWidget *>()) {
        // A pane behind another's tab shows nothing.
        if (!dock->isVisible() || dock->isFloating() || dock->visibleRegion().isEmpty())
            continue;
        SCOPED_TRACE(dock->windowTitle().toStdString());
        EXPECT_TRUE(inside.contains(dock->geometry())) << describe(dock->geometry()).toStdString();
        // A pane shows at least what its content needs, not one grid row of it.
        if (dock->widget()) {
            EXPECT_GE(dock->widget()->height(), dock->widget()->minimumSizeHint().height());
        }
    }
    EXPECT_GT(w.mdiArea()->width(), 0);
    EXPECT_GT(w.mdiArea()->height(), 0);
}

// Each dialog opened as the program opens it: on the main window (a dialog the program
// gives no window of its own opens on the one the user works in).
TEST_F(ScreenFitTest, DialogsLieWithinTheAreaWithTheirControlsWhole)
{
    frmMain &w = firstStart();
    const struct {
        const char *name;
        std::function<void(const std::function<void(QDialog &)> &)> open;
    } cases[] = {
        {"About", [](const auto &check) { EXPECT_TRUE(whileModal([] { ShowAboutBox(); }, check)); }},
        {"Preferences",
         [&w](const auto &check) { EXPECT_TRUE(whileModal([&] { runCommand(w, "programpreferences"); }, check)); }},
        {"Window Slot",
         [&w](const auto &check) { EXPECT_TRUE(whileModal([&] { runCommand(w, "slotsave"); }, check)); }},
        {"Hayes Settings",
         [](const auto &check) {
             frmModemHayesSettings dialog;
             EXPECT_TRUE(whileModal([&] { dialog.exec(); }, check));
         }},
        {"Pass Mode",
         [](const auto &check) {
             frmPassMode dialog;
             EXPECT_TRUE(whileModal([&] { dialog.exec(); }, check));
         }},
        {"New Session",
         [](const auto &check) {
             EXPECT_TRUE(
                 whileModal([] { toolServices().newTerminalSession(objPreferences.SessionDirectory, -1); }, check));
         }},
        {"New Web Session",
         [](const auto &check) {
             EXPECT_TRUE(whileModal([] { toolServices().newWebSession(objPreferences.SessionDirectory); }, check));
         }},
    };
    QStringList scrolling;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        waitForTheToolkit(w);
        c.open([&](QDialog &dialog) {
            if (scrolls(dialog))
                scrolling << dialog.windowTitle();
            const QStringList out = screenFaults(dialog, Opens::OnMain, {&w, nullptr});
            EXPECT_TRUE(out.isEmpty()) << c.name << ":\n  " << joined(out);
        });
    }
    RecordProperty("windows that scroll", scrolling.join(QStringLiteral(", ")).toStdString());
}

// The other dialogs and boxes, each opened by its command with a serial session window
// active, or as the program opens it where no command does; every dialog that shows on the
// way (a file dialog, a box after the first) is checked too, and opens where it belongs.
TEST_F(ScreenFitTest, EveryOtherDialogLiesWithinTheAreaWithItsControlsWhole)
{
    frmMain &w = firstStart();
    const QString folder = objPreferences.SessionDirectory;
    ASSERT_TRUE(QDir().mkpath(folder));
    frmSession &session =
        openSessionFileWindow(folder + QStringLiteral("/serial.ztf"), [](clsSession &s) { s.ConnectionMethod = 1; });
    settleLayouts();
    const Owners owners{&w, session.subWindow()};
    ASSERT_NE(owners.session, nullptr);
    const QString file = folder + QStringLiteral("/sent.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one\r\ntwo\r\n");
    }
    const QString fingerprint = QStringLiteral("9f:86:d0:81:88:4c:7d:65:9a:2f:ea:a0:c5:5a:d0:15:a3:bf:4f:1b:2b:0b:"
                                               "82:2c:d1:5d:6c:15:b0:f0:0a:08");
    const auto command = [&w](const char *key) { return [&w, key] { runCommand(w, key); }; };
    const struct {
        const char *name;
        std::function<void()> open;
        // Where each dialog that shows opens, one after another.
        std::vector<Opens> opens;
    } cases[] = {
        {"Macro Editor", command("editmacro"), {Opens::OnMain}},
        {"Custom Data Editor", command("editcustomformat"), {Opens::OnMain}},
        {"Color Syntax Editor", command("coloreditor"), {Opens::OnMain}},
        {"Find", command("find"), {Opens::OnSession}},
        {"Replace", command("replace"), {Opens::OnSession}},
        {"Go To Line", command("gotoline"), {Opens::OnSession}},
        {"Log Options", command("log"), {Opens::OnMain}},
        {"Pass Mode", command("pass"), {Opens::OnSession}},
        // The signature box, and the failure box when none is given.
        {"Approve Selected Data", command("approvedata"), {Opens::OnMain, Opens::OnMain}},
        // The file dialog, then the transfer window.
        {"Transmit Text File", command("sendtextfile"), {Opens::OnMain, Opens::OnMain}},
        {"Transmit Raw File", command("sendrawfile"), {Opens::OnMain, Opens::OnMain}},
        {"Dump Raw File", command("rawfile"), {Opens::OnMain, Opens::OnMain}},
        {"Send File", command("sendfile"), {Opens::OnSession}},
        {"Receive File", command("receivefile"), {Opens::OnSession}},
        // From the Preferences' session folder button.
        {"Session Folder",
         [&w] {
             frmPreferences preferences(&w);
             preferences.show();
             settleLayouts();
             // The button is clicked in a window that has come to its place, as a user sees it.
             const QStringList out = screenFaults(preferences, Opens::OnMain, {&w, nullptr});
             EXPECT_TRUE(out.isEmpty()) << "Program Preferences:\n  " << joined(out);
             waitForTheToolkit(preferences);
             preferences.cmdChangeSessionDir->click();
         },
         {Opens::OnParent}},
        {"Repeater Settings", [&w] { w.commandRepeater()->ToolClick(QStringLiteral("configrepeater")); },
         {Opens::OnMain}},
        {"Edit Global Commands",
         [] {
             frmEditGlobalCommands editor;
             editor.Show();
         },
         {Opens::OnMain}},
        {"SSH Authentication",
         [] {
             frmSSHAuthentication dialog;
             dialog.showModal();
         },
         {Opens::OnMain}},
        {"Unknown host key",
         [&] {
             ui::prompts().msgBox(SessionConnection::hostKeyQuestion(clsSSHFingerprintCache::displayForm(fingerprint)),
                                  ui::vbYesNoCancel | ui::vbExclamation, QStringLiteral("Unknown Host Key/Fingerprint"));
         },
         {Opens::OnMain}},
        {"Changed host key",
         [&] {
             const QString other = QString(fingerprint).replace(QLatin1Char('9'), QLatin1Char('a'));
             ui::prompts().msgBox(SessionConnection::changedHostKeyQuestion(
                                      QStringLiteral("[host.example.net]:2222"), {other}, fingerprint),
                                  ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton3,
                                  QStringLiteral("WARNING: Host Key/Fingerprint Changed"));
         },
         {Opens::OnMain}},
        // The line view's text as an e-mail, with no mail program to take it.
        {"E-mail failure",
         [] {
             ShowRunCommandFailure(QStringLiteral("mailto:?subject=[Torvex]&body=") + QString(3000, QLatin1Char('x')),
                                   RunCommandLineNoHandler);
         },
         {Opens::OnMain}},
        {"Move Session",
         [&] {
             frmMoveSession::Initialize(folder + QStringLiteral("/serial.ztf"));
             EXPECT_TRUE(QTest::qWaitFor([] { return frmMoveSession::instance() == nullptr; }, 30000))
                 << "the dialog never showed and closed";
         },
         {Opens::OnMain}},
        {"Migrate",
         [&] {
             frmMigrate dialog(folder + QStringLiteral("/data"), {folder + QStringLiteral("/old")}, QString());
             dialog.showModal();
         },
         {Opens::OnMain}},
        {"Value: Slider", [] { dvUILibrary::frmSlider().exec(); }, {Opens::OnScreen}},
        {"Value: Range", [] { dvUILibrary::frmRange().exec(); }, {Opens::OnScreen}},
        {"Value: List", [] { dvUILibrary::frmList().exec(); }, {Opens::OnScreen}},
        {"Value: Combo", [] { dvUILibrary::frmCombo().exec(); }, {Opens::OnScreen}},
        {"Value: Combo Edit", [] { dvUILibrary::frmComboEdit().exec(); }, {Opens::OnScreen}},
        {"Value: Date", [] { dvUILibrary::frmDate().exec(); }, {Opens::OnScreen}},
        {"Value: Time", [] { dvUILibrary::frmTime().exec(); }, {Opens::OnScreen}},
    };
    QStringList scrolling;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        waitForTheToolkit(w);
        size_t shown = 0;
        const QStringList seen = eachModal(
            c.open,
            [&](QDialog &dialog) {
                if (scrolls(dialog))
                    scrolling << dialog.windowTitle();
                const std::optional<Opens> opens =
                    shown < c.opens.size() ? std::optional<Opens>(c.opens[shown]) : std::nullopt;
                ++shown;
                const QStringList out = screenFaults(dialog, opens, owners);
                EXPECT_TRUE(out.isEmpty()) << c.name << ", \"" << dialog.windowTitle().toStdString() << "\":\n  "
                                           << joined(out);
            },
            file);
        EXPECT_EQ(size_t(seen.size()), c.opens.size()) << joined(seen);
    }
    RecordProperty("windows that scroll", scrolling.join(QStringLiteral(", ")).toStdString());
}

// A tool window whose place is stored (window places remembered) opens there, whole on the
// area; with none stored it opens on the main window.
TEST_F(ScreenFitTest, AToolWindowOpensAtItsStoredPlaceOrOnTheMainWindow)
{
    frmMain &w = firstStart();
    objPreferences.FormMemory = 1;
    const QRect area = ui::availableArea(w);
    const QPoint stored = area.topLeft() + QPoint(area.width() / 8, area.height() / 10);
    const auto store = [](const char *window, const char *name, int pixels) {
        objRegistry->SettingSet(QLatin1String(window), QLatin1String(name),
                                automation::Variant(QString::number(pixels * 15)));
    };
    const struct {
        const char *name;
        const char *command;
        std::optional<QPoint> place; // its frame's stored top left
        std::optional<int> width;    // its frame's stored width
    } cases[] = {
        {"Macro Editor, no place stored", "editmacro", std::nullopt, std::nullopt},
        {"Custom Data Editor, its place stored", "editcustomformat", stored, std::nullopt},
        // Widened to show its title as it opens.
        {"Custom Data Editor, its place and a width too narrow for its title stored", "editcustomformat", stored, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        waitForTheToolkit(w);
        if (c.place) {
            store("frmCustomDataEditor", "left", c.place->x());
            store("frmCustomDataEditor", "top", c.place->y());
        }
        if (c.width)
            store("frmCustomDataEditor", "width", *c.width);
        EXPECT_TRUE(whileModal([&] { runCommand(w, c.command); },
                               [&](QDialog &dialog) {
                                   if (!c.place) {
                                       const QStringList out = screenFaults(dialog, Opens::OnMain, {&w, nullptr});
                                       EXPECT_TRUE(out.isEmpty()) << joined(out);
                                       return;
                                   }
                                   // In the X server's pixels on a desktop; where the window
                                   // does not fit there, moved just far enough to lie on the area.
                                   const qreal scale = onDesktop() ? dialog.devicePixelRatioF() : 1.0;
                                   const int few = qCeil(3 * scale);
                                   QPoint wanted;
                                   Placement placed;
                                   const auto there = [&] {
                                       placed = placementNow(dialog);
                                       QRect at(QPoint(qRound(c.place->x() * scale), qRound(c.place->y() * scale)),
                                                placed.frame.size());
                                       at.moveLeft(qMin(at.left(), placed.area.right() + 1 - at.width()));
                                       at.moveTop(qMin(at.top(), placed.area.bottom() + 1 - at.height()));
                                       wanted = at.topLeft();
                                       return (placed.frame.topLeft() - wanted).manhattanLength() <= few;
                                   };
                                   EXPECT_TRUE(QTest::qWaitFor(there, onDesktop() ? 20000 : 0))
                                                        << describe(placed.frame).toStdString() << " in "
                                                        << describe(placed.area).toStdString() << ", wanted at "
                                                        << wanted.x() << "," << wanted.y();
                                   const QStringList out = screenFaults(dialog);
                                   EXPECT_TRUE(out.isEmpty()) << joined(out);
                               }));
    }
}

// A main window maximised as a user would: quick connect's method, its host, port or number
// field and its Connect button show whole on the bars (not behind an extension button), and
// each list shows its entries readable, whatever the method.
TEST_F(ScreenFitTest, AMaximisedMainWindowShowsQuickConnectWhole)
{
    frmMain &w = firstStart();
    w.showMaximized();
    const QRect area = ui::availableArea(w);
    // On a desktop the window manager maximises the window some time after it is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized() && w.frameGeometry().width() >= area.width() - 4; },
                                20000))
        << "frame " << describe(w.frameGeometry()).toStdString() << " in " << describe(area).toStdString();
    settleLayouts();
    CommandBar &bar = *w.abMenu();
    QToolBar *toolBar = bar.band(QStringLiteral("tbQuickConnect"))->toolBar();
    ASSERT_NE(toolBar, nullptr);
    const struct {
        const char *name;
        qint32 method;
        QStringList fields; // besides the method button, the emulation and Connect
    } cases[] = {
        {"Telnet", qcTelnet, {"QCTelnet"}},
        {"SSH", qcSSH, {"QCSSH"}},
        {"Serial", qcRS232, {"QCComPort", "QCComBaud", "QCComParity", "QCComData", "QCComStop"}},
        {"Modem", qcModem, {"QCModemSelect", "QCModemDial"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qint32 method = c.method;
        SelectQuickConnectMethod(method);
        settleLayouts();
        ASSERT_TRUE(toolBar->isVisible());
        EXPECT_TRUE(w.rect().contains(toolBar->geometry())) << describe(toolBar->geometry()).toStdString();
        QStringList out;
        // Readable: as wide as its text needs (a list: as wide as a plain list box of the
        // toolkit asks for to show its entries whole, in its font and style).
        const auto textNeeds = [](QWidget &widget) {
            auto *box = qobject_cast<QComboBox *>(&widget);
            if (!box)
                return widget.sizeHint().width();
            QComboBox plain;
            plain.setStyle(box->style());
            plain.setFont(box->font());
            plain.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            for (int i = 0; i < box->count(); ++i)
                plain.addItem(box->itemText(i));
            return plain.sizeHint().width();
        };
        const auto shownWhole = [&](const QString &key, QWidget *widget, bool readable) {
            if (!widget || !widget->isVisible()) {
                out << key + QStringLiteral(" does not show");
                return;
            }
            if (!toolBar->rect().contains(widget->geometry()))
                out << QStringLiteral("%1 at %2 leaves its bar").arg(key, describe(widget->geometry()));
            if (readable && widget->width() < textNeeds(*widget))
                out << QStringLiteral("%1 is %2 wide, its text needs %3").arg(key).arg(widget->width()).arg(textNeeds(*widget));
        };
        const auto buttonOf = [&](const char *key) {
            return toolBar->widgetForAction(bar.tool(QStringLiteral("tbQuickConnect"), QLatin1String(key))->action());
        };
        shownWhole(QStringLiteral("the method"), buttonOf("QuickConnect"), true);
        shownWhole(QStringLiteral("Connect"), buttonOf("QCConnect"), true);
        QStringList lists = c.fields;
        if (c.method != qcModem)
            lists << QStringLiteral("QCTerminalEmulation");
        for (const QString &key : std::as_const(lists)) {
            CommandTool *tool = bar.tool(QStringLiteral("tbQuickConnect"), key);
            // A list the user picks from shows its entries whole; a field typed into is as wide
            // as it is made.
            shownWhole(key, tool->comboBox(), !tool->editable());
        }
        EXPECT_TRUE(out.isEmpty()) << joined(out);
    }
}

// The splash screen the program shows as it starts.
TEST_F(ScreenFitTest, TheSplashScreenLiesWithinTheArea)
{
    frmSplash splash(QString(), [] {}, HandOffCommandLine, StartupCommandLine);
    splash.show();
    settleLayouts();
    const QStringList out = screenFaults(splash);
    EXPECT_TRUE(out.isEmpty()) << joined(out);
}

// Each tool pane opened by its command, in front where it shares a place with another:
// within the main window with its controls whole (columns showing their headings), or,
// floating, on the area.
TEST_F(ScreenFitTest, ToolPanesShowTheirControlsWhole)
{
    frmMain &w = firstStart();
    for (const char *key : {"sessionmanager", "commandlibrary", "dataconverter", "variablemanager", "commandrepeater"}) {
        SCOPED_TRACE(key);
        const auto before = w.findChildren<QDockWidget *>();
        QList<QDockWidget *> shown;
        for (QDockWidget *dock : before)
            if (dock->isVisible())
                shown << dock;
        runCommand(w, key);
        settleLayouts();
        QDockWidget *pane = nullptr;
        for (QDockWidget *dock : w.findChildren<QDockWidget *>())
            if (dock->isVisible() != shown.contains(dock))
                pane = dock;
        ASSERT_NE(pane, nullptr);
        // A pane shown at start hides at its command; the next one shows it again.
        if (!pane->isVisible()) {
            runCommand(w, key);
            settleLayouts();
        }
        ASSERT_TRUE(pane->isVisible());
        pane->raise();
        settleLayouts();
        QStringList out;
        if (pane->isFloating())
            out = screenFaults(*pane);
        else {
            if (!w.rect().contains(pane->geometry()))
                out << QStringLiteral("%1 leaves the main window").arg(describe(pane->geometry()));
            out << windowfit::faults(*pane);
        }
        EXPECT_TRUE(out.isEmpty()) << key << ":\n  " << joined(out);
    }
}

// The property sheet on each tab with each connection method: on the area, and where its
// content cannot fit there, the content scrolls while OK and Cancel stay on the sheet.
class ScreenSheetFitTest : public SheetTest
{
};

TEST_F(ScreenSheetFitTest, ThePropertySheetLiesWithinTheAreaAndScrollsWhatCannotFit)
{
    clsSession s;
    bool shown = false;
    bool scrolling = false;
    EXPECT_TRUE(whileModal([&] { SessionProperties().LoadSession(s, 7); },
                           [&](QDialog &dialog) {
                               shown = true;
                               auto &w = static_cast<SessionPropertiesWindow &>(dialog);
                               // It opens in the middle of the screen.
                               const QStringList opening = screenFaults(w, Opens::OnScreen);
                               EXPECT_TRUE(opening.isEmpty()) << "as it opens:\n  " << joined(opening);
                               for (int m = 0; m < w.cboProtocol->count(); ++m) {
                                   w.cboProtocol->setCurrentIndex(m);
                                   for (int t = 0; t < w.TabOne1->count(); ++t) {
                                       w.TabOne1->setCurrentIndex(t);
                                       settleLayouts();
                                       const QStringList out = screenFaults(w);
                                       EXPECT_TRUE(out.isEmpty())
                                           << w.cboProtocol->itemText(m).toStdString() << ", tab "
                                           << w.TabOne1->tabText(t).toStdString() << ":\n  " << joined(out);
                                       scrolling = scrolling || scrolls(w);
                                   }
                               }
                               EXPECT_TRUE(w.cmdDone->isVisible());
                               EXPECT_TRUE(w.rect().contains(w.cmdDone->geometry().translated(
                                   w.cmdDone->parentWidget()->mapTo(&w, QPoint()))));
                           }));
    EXPECT_TRUE(shown);
    RecordProperty("scrolls", scrolling);
}

// Every menu of the main bar, the Session menu of a serial session among them: it fits on
// the screen, or it scrolls.
TEST_F(ScreenFitTest, EveryMenuFitsOrScrolls)
{
    frmMain &w = firstStart();
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    openSessionFileWindow(objPreferences.SessionDirectory + QStringLiteral("/serial.ztf"),
                          [](clsSession &s) { s.ConnectionMethod = 1; });
    settleLayouts();
    const QRect area = ui::availableArea(w);
    CommandBar *bar = w.abMenu();
    int tall = 0;
    for (int i = 0; i < bar->bandCount(); ++i) {
        CommandBand *band = bar->bandAt(i);
        QMenu *menu = band->menu();
        if (!menu)
            continue;
        SCOPED_TRACE(band->name().toStdString());
        menu->ensurePolished();
        const bool scrolls = menu->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, menu);
        EXPECT_TRUE(scrolls || menu->sizeHint().height() <= area.height())
            << menu->actions().size() << " entries, " << menu->sizeHint().height() << " high in "
            << area.height();
        // One taller than the screen in a single column scrolls (rather than spreading into
        // columns the user does not expect).
        int column = 0;
        menu->sizeHint();
        for (QAction *a : menu->actions())
            if (a->isVisible())
                column += menu->actionGeometry(a).height();
        if (column > area.height()) {
            ++tall;
            EXPECT_TRUE(scrolls) << column << " high in " << area.height();
        }
        // Shown at the foot of the screen it stays on it.
        menu->popup(area.bottomLeft() - QPoint(0, 10));
        settleLayouts();
        EXPECT_TRUE(area.contains(menu->geometry())) << describe(menu->geometry()).toStdString();
        menu->hide();
    }
    RecordProperty("menus taller than the screen", tall);
}

TEST_F(ScreenFitTest, DocumentsOpenAtASizeShowingTheirContent)
{
    frmMain &w = firstStart();
    const QRect room = w.mdiArea()->viewport()->rect();

    // The ASCII chart shows its table without wrapping a header.
    w.dispatcher().GlobalMenuSelect(w.abMenu()->tool(QStringLiteral("popTools"), QStringLiteral("asciichart")));
    settleLayouts();
    frmASCIIChart *chart = nullptr;
    for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id)
        if (auto *c = dynamic_cast<frmASCIIChart *>(DocumentWindows(id)))
            chart = c;
    ASSERT_NE(chart, nullptr);
    QMdiSubWindow *sub = chart->subWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(room.contains(sub->geometry())) << describe(sub->geometry()).toStdString();
    auto *browser = chart->findChild<QTextBrowser *>();
    ASSERT_NE(browser, nullptr);
    if (sub->width() < room.width()) {
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text() == QLatin1String("Description")) {
                EXPECT_EQ(b.layout()->lineCount(), 1) << "header wraps at " << sub->width();
            }
        }
    }
    EXPECT_GE(browser->height(), 10 * browser->fontMetrics().lineSpacing());

    // A session window within the area, its bars and command box whole.
    ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    frmSession &session = openSessionFileWindow(objPreferences.SessionDirectory + QStringLiteral("/serial.ztf"),
                                                [](clsSession &s) { s.ConnectionMethod = 1; });
    settleLayouts();
    QMdiSubWindow *frame = nullptr;
    for (QMdiSubWindow *each : w.mdiArea()->subWindowList())
        if (each->widget() == &session)
            frame = each;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(room.contains(frame->geometry())) << describe(frame->geometry()).toStdString();
    const QStringList sessionFaults = windowfit::faults(*frame);
    EXPECT_TRUE(sessionFaults.isEmpty()) << "session window:\n  " << joined(sessionFaults);

    // The debug window shows lines of text, not a bare title bar.
    frmDebug &debug = frmDebug::instance();
    ASSERT_NE(debug.subWindow(), nullptr);
    settleLayouts();
    EXPECT_TRUE(room.contains(debug.subWindow()->geometry())) << describe(debug.subWindow()->geometry()).toStdString();
    EXPECT_GE(debug.RT()->height(), qMin(room.height() / 2, 10 * debug.RT()->fontMetrics().lineSpacing()));
    EXPECT_GE(debug.RT()->width(), qMin(room.width() / 2, 40 * debug.RT()->fontMetrics().averageCharWidth()));
}

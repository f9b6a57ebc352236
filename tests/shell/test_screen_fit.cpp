// Windows on the screen this test process is given (its CMakeLists runs it on screens of
// 1600x1000 and 1280x800, at the normal scale and at 1.5x): each window the program places
// lies within the screen's available area with its title bar on it and its title whole,
// opened as the program opens it; a window whose content cannot fit there scrolls; every
// menu fits on the screen or scrolls; documents open at a size that shows their content.

#include "tests/session/properties/SheetFixture.h"
#include "tests/shell/SessionFileWindow.h"
#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/WindowFitCheck.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ToolServices.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UpDownControl.h"
#include "preferences/frmPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "session/connection/frmPassMode.h"
#include "session/datapath/frmDebug.h"
#include "session/properties/frmModemHayesSettings.h"
#include "session/properties/frmSessionProperties.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainLoadServices.h"
#include "shell/frmASCIIChart.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"

#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

namespace {

QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Where a shown top-level window fails the screen: its frame off the available area, its
// title cut, or (through the common check) a control cut or piled up.
QStringList screenFaults(QWidget &window)
{
    QStringList out;
    const QRect area = ui::availableArea(window);
    const QRect frame = window.frameGeometry();
    if (!area.contains(frame))
        out << QStringLiteral("frame %1 leaves the area %2").arg(describe(frame), describe(area));
    const QString title = window.windowTitle();
    const int titleNeed = window.fontMetrics().horizontalAdvance(title) + 4 * ui::frameAllowance(window).top();
    if (!title.isEmpty() && window.width() < qMin(titleNeed, area.width() - 10))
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
    out << windowfit::faults(window);
    return out;
}

std::string joined(const QStringList &lines)
{
    return lines.join(QStringLiteral("\n  ")).toStdString();
}

void settleLayouts()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Runs open, which shows a dialog modally as the program does, and check on it from inside
// its modal loop, once it is placed; the dialog is then rejected. False when none showed.
bool whileModal(const std::function<void()> &open, const std::function<void(QDialog &)> &check)
{
    bool ran = false;
    QPointer<QDialog> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == seen || !dialog->isVisible())
            return;
        seen = dialog;
        poll.stop();
        settleLayouts();
        check(*dialog);
        ran = true;
        dialog->reject();
    });
    poll.start();
    open();
    return ran;
}

using ScreenFitTest = FirstStartFixture;

} // namespace

TEST_F(ScreenFitTest, TheMainWindowOfAFirstStartLiesWithinTheArea)
{
    frmMain &w = firstStart();
    EXPECT_TRUE(ui::availableArea(w).contains(w.frameGeometry()))
        << describe(w.frameGeometry()).toStdString() << " in " << describe(ui::availableArea(w)).toStdString();
    const QRect inside = w.rect();
    for (QDockWidget *dock : w.findChildren<QDockWidget *>()) {
        // A pane behind another's tab shows nothing.
        if (!dock->isVisible() || dock->isFloating() || dock->visibleRegion().isEmpty())
            continue;
        SCOPED_TRACE(dock->windowTitle().toStdString());
        EXPECT_TRUE(inside.contains(dock->geometry())) << describe(dock->geometry()).toStdString();
        // A pane shows at least what its content needs, not one grid row of it.
        if (dock->widget())
            EXPECT_GE(dock->widget()->height(), dock->widget()->minimumSizeHint().height());
    }
    EXPECT_GT(w.mdiArea()->width(), 0);
    EXPECT_GT(w.mdiArea()->height(), 0);
}

// Each dialog opened as the program opens it.
TEST_F(ScreenFitTest, DialogsLieWithinTheAreaWithTheirControlsWhole)
{
    firstStart();
    const struct {
        const char *name;
        std::function<void(const std::function<void(QDialog &)> &)> open;
    } cases[] = {
        {"About", [](const auto &check) { EXPECT_TRUE(whileModal([] { ShowAboutBox(); }, check)); }},
        {"Preferences",
         [](const auto &check) {
             frmPreferences dialog;
             dialog.show();
             settleLayouts();
             check(dialog);
         }},
        {"Window Slot",
         [](const auto &check) {
             frmWindowSlot dialog;
             EXPECT_TRUE(whileModal([&] { dialog.exec(); }, check));
         }},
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.open([&](QDialog &dialog) {
            const QStringList out = screenFaults(dialog);
            EXPECT_TRUE(out.isEmpty()) << c.name << ":\n  " << joined(out);
        });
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
    EXPECT_TRUE(whileModal([&] { SessionProperties().LoadSession(s, 7); },
                           [&](QDialog &dialog) {
                               shown = true;
                               auto &w = static_cast<SessionPropertiesWindow &>(dialog);
                               for (int m = 0; m < w.cboProtocol->count(); ++m) {
                                   w.cboProtocol->setCurrentIndex(m);
                                   for (int t = 0; t < w.TabOne1->count(); ++t) {
                                       w.TabOne1->setCurrentIndex(t);
                                       settleLayouts();
                                       const QStringList out = screenFaults(w);
                                       EXPECT_TRUE(out.isEmpty())
                                           << w.cboProtocol->itemText(m).toStdString() << ", tab "
                                           << w.TabOne1->tabText(t).toStdString() << ":\n  " << joined(out);
                                   }
                               }
                               EXPECT_TRUE(w.cmdDone->isVisible());
                               EXPECT_TRUE(w.rect().contains(w.cmdDone->geometry().translated(
                                   w.cmdDone->parentWidget()->mapTo(&w, QPoint()))));
                           }));
    EXPECT_TRUE(shown);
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
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            if (b.text() == QLatin1String("Description"))
                EXPECT_EQ(b.layout()->lineCount(), 1) << "header wraps at " << sub->width();
    }
    EXPECT_GE(browser->height(), 10 * browser->fontMetrics().lineSpacing());

    // The debug window shows lines of text, not a bare title bar.
    frmDebug &debug = frmDebug::instance();
    ASSERT_NE(debug.subWindow(), nullptr);
    settleLayouts();
    EXPECT_TRUE(room.contains(debug.subWindow()->geometry())) << describe(debug.subWindow()->geometry()).toStdString();
    EXPECT_GE(debug.RT()->height(), qMin(room.height() / 2, 10 * debug.RT()->fontMetrics().lineSpacing()));
    EXPECT_GE(debug.RT()->width(), qMin(room.width() / 2, 40 * debug.RT()->fontMetrics().averageCharWidth()));
}

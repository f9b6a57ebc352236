/*
 * Saves a window's state and geometry in one of the numbered slots of objPreferences and puts them
 * back later. Geometry is held in twips, with -1 for a value that was not kept, and a slot with an
 * empty name counts as unassigned. SaveWindowSlot ends by updating the menu and toolbar captions
 * through RecallFormSlotNames, while ApplyWindowSlot offers the slot dialog when the slot is
 * unassigned.
 */
#include "preferences/modFormSlot.h"

#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "preferences/modErrorText.h"

#include <QWidget>
#include <QtMath>

using automation::AutomationError;

namespace {

const QString kTitle = QStringLiteral("Zelmor Terminal Emulator");
constexpr int kTwipsPerPixel = 15;

int toPixels(qint32 twips)
{
    // Rounds to the nearest pixel: 100 twips give 7, and 9600 give 640, the exact width that
    // SaveWindowSlot multiplied by 15.
    return qRound(double(twips) / kTwipsPerPixel);
}

void showSlotDialog(qint16 index)
{
    // A hook set in the main window links replaces the dialog built below.
    if (const auto &show = mainWindowLinks().showWindowSlotDialog) {
        show(index);
        return;
    }
    frmWindowSlot dialog(mainWindowLinks().mainWindow);
    dialog.setIndex(index);
    ui::execModal(dialog);
}

} // namespace

qint16 windowStateCode(const QWidget *window)
{
    // Minimized is tested first because Qt can hold both flags at once; such a window reports 1.
    if (window->windowState() & Qt::WindowMinimized)
        return 1;
    if (window->windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void setWindowStateCode(QWidget *window, qint16 state)
{
    const Qt::WindowStates others = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (state) {
    case 0: window->setWindowState(others); break;
    case 1: window->setWindowState(others | Qt::WindowMinimized); break;
    case 2: window->setWindowState(others | Qt::WindowMaximized); break;
    default: throw AutomationError(automation::Errors::InvalidProcedureCall);
    }
}

void ApplyWindowSlot(qint16 index, QWidget *targetWindow)
{
    clsWindowSlot *slot = index <= 5 ? objPreferences.GetWindowsSlot(index) : nullptr;
    if (!slot || slot->Name.isEmpty()) {
        const QString n = QString::number(index);
        const int answer = ui::prompts().msgBox(
            QStringLiteral("Window State: ") + n + QStringLiteral(" has not been assigned.\r\n\r\nWould you like to configure Window State ")
                + n + QStringLiteral(" now ?"),
            ui::vbYesNo | ui::vbQuestion, kTitle);
        if (answer == ui::vbYes)
            showSlotDialog(index);
        return;
    }
    // A negative state leaves the window as it is; a value above 2 makes setWindowStateCode throw.
    if (slot->WindowState >= 0)
        setWindowStateCode(targetWindow, slot->WindowState);
    // A minimized or maximized window gets no geometry, whether the slot set that state or the
    // window already had it.
    const qint16 state = windowStateCode(targetWindow);
    if (state == 1 || state == 2)
        return;
    // Only exactly -1 means not kept. A window saved at x = -5 has Left = -75, which becomes 1
    // twip and so pixel 0.
    qint32 left = slot->Left < -1 ? 1 : slot->Left;
    if (left >= 0)
        targetWindow->move(toPixels(left), targetWindow->y());
    qint32 top = slot->Top < -1 ? 1 : slot->Top;
    if (top >= 0)
        targetWindow->move(targetWindow->x(), toPixels(top));
    if (slot->Width >= 0)
        targetWindow->resize(toPixels(slot->Width), targetWindow->height());
    if (slot->Height >= 0)
        targetWindow->resize(targetWindow->width(), toPixels(slot->Height));
}

void SaveWindowSlot(qint16 index, const QString &slotName, QWidget *targetWindow,
                    const WindowSlotOptions &slotOptions)
{
    const qint16 state = windowStateCode(targetWindow);
    if (state == 1) {
        ui::prompts().msgBox(QStringLiteral("You cannot save a Window Size/Position Slot when program is minimized!"),
                             ui::vbExclamation, kTitle);
        return;
    }
    clsWindowSlot *slot = objPreferences.GetWindowsSlot(index);
    if (!slot)
        throw AutomationError(automation::Errors::ObjectVariableNotSet);
    slot->Name = slotName;
    slot->WindowState = state;
    // A maximized window leaves the slot's earlier geometry as it was; ApplyWindowSlot returns
    // before reading it for state 2.
    if (state != 2) {
        // A pixel count times 15 is never -1, so a real position cannot be mistaken for the
        // marker: x = -1 is stored as -15.
        slot->Left = slotOptions.Position ? targetWindow->x() * kTwipsPerPixel : -1;
        slot->Top = slotOptions.Position ? targetWindow->y() * kTwipsPerPixel : -1;
        slot->Width = slotOptions.Size ? targetWindow->width() * kTwipsPerPixel : -1;
        slot->Height = slotOptions.Size ? targetWindow->height() * kTwipsPerPixel : -1;
    }
    RecallFormSlotNames(targetWindow);
}

void RecallFormSlotNames(QWidget *)
{
    try {
        CommandBar *bar = mainWindowLinks().menu.data();
        // Thrown to reach the catch below, so a missing menu is reported in a message box and does
        // not reach the caller.
        if (!bar)
            throw AutomationError(automation::Errors::ObjectVariableNotSet);
        for (qint16 n = 1; n <= 5; ++n) {
            const clsWindowSlot *slot = objPreferences.GetWindowsSlot(n);
            // An unassigned slot is skipped, so its menu entry and button keep the captions they
            // have.
            if (slot->Name.trimmed().isEmpty())
                continue;
            const QString key = QStringLiteral("slot") + QString::number(n);
            CommandTool *entry = bar->tool(QStringLiteral("popWindowSlot"), key);
            entry->setCaption(slot->Name);
            entry->setDescription(slot->Name);
            CommandTool *button = bar->tool(QStringLiteral("tbWindowStates"), key);
            button->setCaption(slot->Name);
            button->setToolTip(slot->Name);
        }
        bar->band(QStringLiteral("tbWindowStates"))->refresh();
        bar->band(QStringLiteral("popWindowSlot"))->refresh();
        bar->recalcLayout();
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("RecallFormSlotNames - encountered error: \r\n") + errorDescription(e),
                             ui::vbCritical, QStringLiteral("DEBUG"));
    }
}

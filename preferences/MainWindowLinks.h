#pragma once

#include "platform/bars/CommandBar.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>


// What the preferences need of the main window, set by the main window when it loads:
// its bar control (abMenu: the settings file keeps its toolbars, the window slots name their
// entries), the window itself (for the layout slots) and the quick-connect method, which
// lives with the quick-connect toolbar. Belongs here: a need of the preferences tier only;
// the documents and the windows above them reach the bar through DocumentServices' main menu.
struct MainWindowLinks {
    QPointer<QWidget> mainWindow;
    QPointer<CommandBar> menu;
    std::function<void(qint32 &)> selectQuickConnectMethod;
    std::function<qint32()> selectedQuickConnectMethod;
    // Shows the window-slot dialog modally with slot index preselected (0 for none).
    std::function<void(qint16)> showWindowSlotDialog;

    // The entries nobody installed, by name.
    QStringList emptyEntries() const;
};

MainWindowLinks &mainWindowLinks();

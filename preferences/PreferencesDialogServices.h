#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the preferences dialog asks of the windows and services above it (port discovery,
// quick connect, the session manager, the session property sheet). Belongs here: a need of
// the preferences tier; the tiers above reach the same entry here rather than keeping one
// of their own (the shell's commands refresh the session tree through it). Each is
// installed by its owner when it is set up; one that is not installed is skipped by the
// dialog.
struct PreferencesDialogServices {
    struct Port {
        int number = 0;
        QString device;
    };
    // The serial ports this machine has, by number.
    std::function<QList<Port>()> availableComPorts;
    // The serial device paths a user may give a port number (the Com Ports page's choices).
    std::function<QStringList()> serialDevices;
    // Rebuilds the table of available ports (after the user changed the choice of ports).
    std::function<void()> detectComPorts;
    // Refills the quick-connect toolbar's port list.
    std::function<void()> fillQuickConnectComPorts;
    // The session folder the session manager shows; no value while it is not loaded.
    std::function<std::optional<QString>()> managerSessionDirectory;
    std::function<void()> refreshSessionManager;
    // Opens the session property sheet on the default session; the sheet saves it.
    std::function<void()> editDefaultSession;

    // The entries nobody installed, by name.
    QStringList emptyEntries() const;
};

PreferencesDialogServices &preferencesDialogServices();

#pragma once

#include "platform/hooks/IWindowsHook.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QKeyEvent;

// The program's keyboard hook: an application event filter that offers every key press to
// its clients before any widget sees it, the client installed last first. A client that
// swallows a key stops it there; a key no client swallows goes on as usual. Clients are
// called on the user-interface thread; a client that goes must remove its hooks first.
//
// The window-message hook reports the application's activation: every change of the
// application state reaches its clients as message ActivateApp with wParam 1 (the program
// became active) or 0 (any other state; a client sees repeated 0s as the state moves on).
class WindowsHook : public QObject
{
    Q_OBJECT
public:
    enum Kind { Keyboard = 2, WindowMessage = 4 };
    // The message of the window-message hook: the application's activation changed.
    static constexpr int ActivateApp = 0x001C;

    // Installs a hook of a kind for a client; a second install of the same pair does nothing.
    void InstallHook(int kind, IWindowsHook *client);
    // Removes the client's hook of that kind; nothing when it has none.
    void RemoveHook(int kind, IWindowsHook *client);
    bool isInstalled(int kind, IWindowsHook *client) const;
    // Reports an activation change to the window-message clients, as the application's
    // state change does.
    void reportActivation(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Hook {
        int kind;
        IWindowsHook *client;
    };
    bool offer(const QKeyEvent &event);
    // Calls the clients of a kind, newest first; true when a keyboard client swallowed it.
    bool offer(int kind, const HookKeyInfo &info);
    void updateFilter();

    std::vector<Hook> m_hooks;
    bool m_filtering = false;
    bool m_watchingState = false;
    // The decision taken for a key at its shortcut check, used for the press that follows.
    struct Decision {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool consumed = false;
        bool valid = false;
    } m_decision;
    // The event being delivered: a key event not taken goes on to the receiver's parents,
    // and the filter sees it again at each; it is offered to the clients once.
    struct Delivery {
        const QEvent *event = nullptr;
        int type = 0;
        QPointer<QWidget> receiver;
        bool consumed = false;
    } m_delivery;
};

// The one hook object of the program, created on first use.
WindowsHook &objWindowsHook();

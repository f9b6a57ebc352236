#pragma once

#include <Qt>

// A key that a keyboard hook reports: the Qt key, the modifiers of its event, whether the key
// is going down (auto-repeat counts as down) and whether Alt is held.
struct HookKeyInfo {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool down = false;
    bool alt = false;
    // The window-message hook (kind 4): the message number and its wParam. The one message
    // reported is the application's activation (0x001C): wParam 1 when the program becomes
    // the active application, 0 when it stops being it.
    int message = 0;
    int wParam = 0;
};

// A client of the hook library. eType is the kind of hook that reports (2: keyboard, 4: window
// message); setting
// bConsume swallows the key, so that it reaches neither clients installed earlier nor the
// focused control nor any shortcut. The result is not used.
class IWindowsHook
{
public:
    virtual ~IWindowsHook() = default;
    virtual int IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume) = 0;
};

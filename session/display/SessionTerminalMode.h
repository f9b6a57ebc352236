#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "platform/hooks/IWindowsHook.h"

#include <QByteArray>
#include <QString>

class LineViewControl;

// The two views of a session window and where the user's input goes: the switches between
// the line view and the terminal view, the keyboard hook that sends the terminal's special
// keys to the host while the terminal view has the focus, what is typed, clicked and
// selected in either view, the focus given back after the program was away, and the line
// view's highlight, line numbers and clearing.
//
// Keys typed in the terminal view go to the send path as raw bytes (with broadcast and
// pacing, no echo); their local echo is shown by the display step as if received.
class SessionTerminalMode
{
public:
    // hookClient: the window as the keyboard hook knows it; its hook procedure is this
    // part's IWindowsHook_HookProc.
    SessionTerminalMode(SessionCore &core, IWindowsHook &hookClient, SendPort &send, DisplayPort &display,
                        StatusPort &status);

    void DirectTerminalMode();
    void StandardTerminalMode();
    void ToggleTerminalMode();
    void AddKeyboardHook();
    void RemoveKeyHook();
    int IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume);
    void StartFocusRestore();

    bool RT_HIGHLIGHT(qint32 nState);
    bool RT_LINENUMBER(qint32 nState);
    void SpellCheck();
    // Raises to the caller when the lines cannot be removed.
    void ClearDataAboveSelectedLine();

    // The views' notifications.
    void TelnetDLX_KeyPress(int &k);
    void TelnetDLX_KeyStroke();
    void TelnetDLX_Click();
    void TelnetDLX_FocusGained();
    void TelnetDLX_FocusLost();
    void TelnetDLX_SelectionChanged(int firstColumn, int firstRow, int lastColumn, int lastRow);
    void TelnetDLX_SendSelection(bool &handled);
    void TelnetDLX_ContextMenu(bool &handled);
    void RT_FocusTaken(bool *skip);
    void RT_KeyPress(int k, bool *skip);
    void RT_MouseDown(int button, bool *skip);
    void RT_SelectionChanged();
    void RT_VScroll();
    void tmrFocus_Timer();

private:
    // The view switches' steps: which view shows, and the window bar's tools for it.
    void showView(bool terminal);
    void setViewTools(bool terminal);
    void SendTerminalKey(int code);
    void SendTerminalChar(const QByteArray &text);
    // What any direct input in the terminal view does first.
    void takeTerminalInput(bool click);
    void updatePictureStatus();
    void setNewLineTracking(bool on);
    void toConverter(const QString &text);

    SessionCore &m_core;
    IWindowsHook &m_hookClient;
    SendPort &m_send;
    DisplayPort &m_display;
    StatusPort &m_status;
};

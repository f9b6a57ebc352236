#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QObject>
#include <QString>

class QKeyEvent;

// The first stretch of the send path of a session window: what the user types.
//
// Command entry: the command box cbCMD (its list the history, newest first; a command sent
// while the peer's last line is a password prompt stays out of it), the prefix and suffix
// boxes, their keys, focus, clicks and drops, and the prefix and suffix switches.
// The prefix and suffix texts are the session's CommandPrefix and CommandSuffix as they are
// edited. A command goes on, wrapped, to the send pipeline (the Send port's SendData).
// Several lines pasted into the command box go out as one command each, as if each were
// typed and sent with Enter (on the next turn of the event loop); the text after the last
// line break stays in the box. Nothing is sent while the window is not connected: the key
// beeps instead.
class SessionCommandEntry : public QObject
{
    Q_OBJECT
public:
    SessionCommandEntry(SessionCore &core, SendPort &send, TerminalModePort &terminalMode);
    ~SessionCommandEntry() override;

    void SendCommandData(bool clearCommandBar, bool sendToAll);
    void CLEAR_BUFFER();
    void CommandPrefixAndSuffixEnabled(bool Enabled);
    void CommandPrefixToggle();
    void CommandSuffixToggle();
    void CommandPrefixEnabled(bool Enabled);
    void CommandSuffixEnabled(bool Enabled);
    void UpdateCommandWrapper();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool connected() const;
    bool commandBoxKey(QKeyEvent *event);
    bool commandBoxKeyRelease(QKeyEvent *event);
    bool wrapperBoxKey(int index, QKeyEvent *event);
    void commandBoxFocus(bool gained);
    void commandBoxClick();
    bool commandBoxDrop(QEvent *event);
    void commandBoxEdited(const QString &text);
    void sendPastedLines();
    void sendCommand(const QString &typed, bool clearCommandBar, bool sendToAll);
    void historyStep(int step);
    void autoComplete(const QString &typed);

    SessionCore &m_core;
    SendPort &m_send;
    TerminalModePort &m_terminalMode;
    bool m_shiftDown = false;      // bShiftDown
    QString m_singleLineCommand;   // the command box's last text without a line break
    bool m_pastePending = false;   // lines pasted into the command box wait to be sent
};

#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QObject>
#include <QString>

#include <array>


// The mode switches of a session window (local echo, pause of incoming data, broadcast),
// the column of status icons that shows them and the window's background activities, and
// the error panel. The icons' visibility is recomputed from the window state at every
// UpdatePictureStatus; nothing else shows or hides them. Each step carries on past its own
// failure (a missing tool, a timer or socket that is not there) and reports nothing.
class SessionStatus : public QObject
{
    Q_OBJECT
public:
    static constexpr int IconCount = 11;

    // When the pause is switched off the link reads what waited meanwhile; icon 6 shows
    // while the send path holds paced text, and a click on it drops that text.
    SessionStatus(SessionCore &core, LinkPort &link, TerminalModePort &terminalMode, LayoutPort &layout,
                  SendPort &send, DisplayPort &display, SerialPort &serial);

    // 0 off, 1 on, 2 toggle, any other value only refreshes; answers the mode after the call.
    bool LOCAL_ECHO(qint32 nState);
    bool PAUSE_INCOMING_DATA(qint32 nState);
    bool BROADCAST_COMMANDS(qint32 nState);

    // Shows exactly the icons the state asks for, in one column (the keyboard redirection's
    // mark in the main window's status bar, where it covers no text of the view), and the
    // menu entry that resumes new-line tracking while tracking is off. Never yields: it asks
    // for repaints.
    void UpdatePictureStatus();
    // Which icons the current state shows, by index.
    std::array<bool, IconCount> visibleIcons() const;
    // The tip text of an icon as the current state gives it.
    QString statusIconTip(int index) const;
    // The keyboard-redirection mark in the main window's status bar, for this window.
    void showKeyboardMark(bool hooked);
    // Builds the tip of an icon and shows it as a balloon on the icon.
    void GetStatusIconTip(int index);

    // The icons' mouse events.
    void pictStatus_MouseMove(int index, Qt::MouseButtons buttons);
    void pictStatus_MouseDown(int index, Qt::MouseButton button);

    // The error panel: the post-processing script hears of the error first, then the panel
    // shows the message centred on the window and the system beeps.
    void PostError(const QString &errMsg);
    void CloseError();
    void cmdErrorOK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool applySwitch(bool &flag, qint32 nState, const QString &key);
    bool &pauseFlag();
    void iconClick(int index);

    SessionCore &m_core;
    LinkPort &m_link;
    TerminalModePort &m_terminalMode;
    LayoutPort &m_layout;
    SendPort &m_send;
    DisplayPort &m_display;
    SerialPort &m_serial;
};

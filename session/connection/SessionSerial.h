#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QObject>
#include <QString>

class clsSession;

// The serial side of a session window: opening the serial and modem methods on the
// window's serial control COM (the connection's serial link runs them, through the serial
// port this part keeps), a poll of COM and of the pass-through port comPass on the
// control's events (the poll timer reads them through the link itself), those events, the carrier watch of a modem call, the dial panel and
// pass-through mode. Errors of the opening steps are raised as automation errors with the
// control's number and text, for the connection's error path to report.
class SessionSerial : public QObject
{
    Q_OBJECT
public:
    SessionSerial(SessionCore &core, LinkPort &link, StatusPort &status);

    // The opening steps of RS232 (1), RS422 (12), RS485 (13) and Dial Up (Modem) (14).
    void open(const clsSession &s);

    void PollSerialPorts();
    void COM_CommEvent();
    void COM_ModemEvent(int code, int remainingSeconds);
    void tmrModemPoll_Timer();
    void tmrModemReListen_Timer();
    void HandleCarrierLost();
    void cmdCancelDial_Click();

    // 0 off, 1 on, 2 toggle, any other value refreshes the marks and the icon only.
    bool PASS_MODE(qint32 nState);
    // The pass-through settings dialog for this window, modal.
    void PROMPT_PASS_MODE();

    // The name of a comm event code.
    static QString GetEventStr(qint16 iEvent);
    // "baud,parity,data,stop"; a parity code outside 0-4 leaves its field out.
    static QString settingsText(qint32 baud, qint32 parity, qint32 dataBits, qint32 stopBits);
    // A number of seconds as "hh:MM:ss".
    static QString timeRemaining(int seconds);

private:
    void openModem(const clsSession &s);
    void showDialPanel();
    void setPassMarks(bool on);

    SessionCore &m_core;
    LinkPort &m_link;
    StatusPort &m_status;
};

#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "foundation/clsTimer.h"
#include "model/ConnectionMethods.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class clsSession;
class clsSSHFingerprintCache;
class NetworkClient;
class NetworkLink;
class SerialLink;
class ServiceLink;
class SessionLink;
class TcpServerLink;
class UdpLink;
struct LinkOrigin;
namespace transports { class SerialControl; class ServiceClient; class TcpListener; class UdpSocket; }

// The connection of a session window: its one entry point CONNECTION_STATE (connect,
// disconnect, toggle, refresh), the opening steps of the network methods, the closing
// steps of every method, the connected and disconnected states and the three connection
// looks. It owns the window's transports: the terminal control's connection half (a
// NetworkClient), the service client TELNET, the serial control COM with its pass-through
// port, the datagram socket and the listening socket, and meets each through a SessionLink,
// whose bytes it prepares and hands to the receive path.
class SessionConnection : public QObject
{
    Q_OBJECT
public:
    // serial: the opening steps of the serial and modem methods, which the serial link runs.
    SessionConnection(SessionCore &core, ReceivePort &receive, SendPort &send, StatusPort &status,
                      SerialPort &serial);
    ~SessionConnection() override;

    // 0 disconnect, 1 connect, 3 refresh only, 4 no connection applies, 5 toggle; any
    // other value acts on the state as it is. Answers the state; raises nothing.
    qint32 CONNECTION_STATE(qint32 cnState);
    void ApplyConnectedState();
    void ApplyDisconnectedState();
    // The status bar's line for this window: its session's summary while its connection is
    // up, otherwise what the window last said of its connection (why it went down), or
    // nothing, never the summary of a connection that is not (yet) up.
    void ShowConnectionStatus();
    // The connection is up: connected and its transport's connect completed.
    bool linkUp() const;

    // The three looks: toolbar picture, popMain entries and the five surfaces' colours.
    void applyConnectedLook();
    void applyConnectingLook();
    void applyDisconnectedLook();
    // The connected or disconnected colours alone, on the five surfaces.
    void applyColours(bool connected);

    NetworkClient &networkClient();
    transports::ServiceClient &TELNET();
    transports::SerialControl &COM();
    // The pass-through port.
    transports::SerialControl &comPass();
    // The link of a connection method; nullptr for unknown ones.
    SessionLink *linkFor(int method);
    // Bytes to the link of the session's method; nothing without a session.
    void writeToLink(const QByteArray &bytes);
    void flushLink(QDeadlineTimer deadline);
    SerialLink &serialLink() { return *m_serialLink; }
    // TCPServerSocket's state: 4 while the listener's client is connected, else 0.
    int TCPServerSocketState() const;
    // The datagram socket between a connect and a disconnect; the listening socket from the
    // first connect of a TCP server on.
    transports::UdpSocket *udpSocket() const;
    transports::TcpListener *tcpListener() const;
    // Where bytes of the session's link would come from now: what a text handed to the
    // receive path from elsewhere (a script) is taken to have come from.
    LinkOrigin currentOrigin(bool passedData) const;

    // Tests put a scripted link in the place of the links of one kind of method.
    void replaceLink(int method, std::unique_ptr<SessionLink> link);

    // What the error path does for an error raised during a call.
    struct ErrorReport {
        enum Kind { Panel, LoginPrompt, AuthenticationBox } kind = Panel;
        QString text;             // the panel's or the box's text
        QString title;            // the box's title
        bool resetCounter = false;
        bool enablePromptLogin = false;
    };
    static ErrorReport errorReport(int method, int number, const QString &description, int logonMethod,
                                   int attempts, int comPort);

    // The bound for a modem hang-up before the port is closed anyway.
    clsTimer tmrHangUpBound;
    // A modem hang-up is under way: the port closes, and hangUpEnded() follows, when the
    // modem has let the line go or the bound ran out.
    bool hangUpPending() const;

    // --- what the transports report -------------------------------------------------
    // The received-text preparation: every source runs its own row of steps on the text
    // its link hands over, then hands it to ReceiveData. The links keep their bytes while
    // incoming data is paused (the serial poll reads on) and while no session is bound.
    enum class ReceiveSource { TerminalControl, ServiceClient, PolledBuffer, Socket, SerialMain, SerialPass };
    // Incoming data was resumed: the text that waited in the session's transport is handed
    // over now, in order (a transport signals each arrival only once).
    void readWaitingData();
    // The handling of received data has ended: what a link held back meanwhile is handed
    // over on a later turn (the serial poll takes what the ports hold on its next tick).
    void receivedDataHandled();

    // The terminal control's events.
    void TelnetDLX_ConnectCompleted(int code, const QString &text);
    // The far end closed the connection: the window disconnects and the status bar says so.
    void TelnetDLX_Disconnected();
    void TelnetDLX_StateChanged();
    void TelnetDLX_HostKey(const QString &fingerprint, bool *accept);
    // The service client's events.
    void TELNET_StateChanged();
    void TELNET_Error(int code, const QString &text);
    // The listening socket's client came or went.
    void TCPServerSocket_Changed();
    void tmrProcessData_Timer();

    clsSSHFingerprintCache &objFingerprintCache();

    // What a failed connect completion shows, for a session's method and logon method and
    // the count of confirmed credential prompts.
    static ErrorReport completionReport(int method, int code, const QString &text, int logonMethod, int attempts);
    // The error panel's text for a service client error; none for the codes it ignores.
    static std::optional<QString> serviceErrorText(int code, const QString &host, const QString &text);
    // The host-key questions: an unknown key, and a key other than the one stored.
    static QString hostKeyQuestion(const QString &fingerprint);
    static QString changedHostKeyQuestion(const QString &host, const QStringList &stored, const QString &offered);
    // Every LF CR pair becomes CR LF, scanning from the left.
    static QByteArray fixReversedLineEnds(const QByteArray &text);

signals:
    void hangUpEnded();

private:
    const clsSession &session() const;
    bool openTransport(const clsSession &s);
    void closeTransport(const clsSession &s);
    void closeLink(MethodLink kind);
    void hangUpSerial(const clsSession &s);
    void finishSerialClose();
    void statusAfterClose(bool unanswered);
    void applyDisconnectedState(bool closeTheLink);
    void refresh();
    qint32 errorPath(int number, const QString &description);
    void setLook(const QString &pictureFrom, bool connectShown, bool connected);
    void stopTransmission();
    void setAttempts(const QString &count);
    void wireEvents();
    void wireLink(SessionLink &link, MethodLink kind);
    void prepareReceived(ReceiveSource source, QByteArray text, const LinkOrigin &origin);
    // Received data is being handled: the links hold their arrivals, and are read once it
    // has ended.
    bool handlingReceived();
    bool closing() const;
    // Drops: a count from the link, arrivals taken again, what the status bar says.
    void linkDropped(qint64 total, bool serial);
    void arrivalsTaken(SessionLink &link);
    QString dropCause(bool serial) const;
    void showDrops();
    // A line about this session in the main window's status bar, after the session's name.
    void showStatus(const QString &text);
    void replaceStatus(const clsSession &s);
    // The connection is no longer up (a disconnect, a connect begun, a failure): the active
    // window's status bar no longer shows the session's summary, which shows only while it is.
    void linkNoLongerUp();

    SessionCore &m_core;
    ReceivePort &m_receive;
    SendPort &m_send;
    StatusPort &m_status;
    std::unique_ptr<NetworkClient> m_client;
    std::unique_ptr<transports::ServiceClient> m_service;
    std::unique_ptr<transports::SerialControl> m_com;
    std::unique_ptr<transports::SerialControl> m_comPass;
    std::unique_ptr<clsSSHFingerprintCache> m_fingerprints;
    std::unique_ptr<NetworkLink> m_networkLink;
    std::unique_ptr<ServiceLink> m_serviceLink;
    std::unique_ptr<UdpLink> m_udpLink;
    std::unique_ptr<TcpServerLink> m_tcpLink;
    std::unique_ptr<SerialLink> m_serialLink;
    // The link of each kind of method (MethodLink), a scripted one where a test put it.
    SessionLink *m_links[6] = {};
    std::vector<std::unique_ptr<SessionLink>> m_scripted;
    quint64 m_hangUp = 0; // the hang-up whose closing steps are pending; 0 none
    quint64 m_hangUpCount = 0;
    bool m_opening = false; // a link's open() is under way
    // The count of datagrams (or, on a serial line, bytes) the link dropped in the stretch
    // under way (or the last one) in which the session did not take what arrived, shown in
    // the status bar with why it did not when the notice's short wait ends, so that a flood
    // does not redraw the bar for every batch. A stretch ends when arrivals are taken again;
    // its line stays until a later stretch without drops ends.
    qint64 m_dropped = 0;
    qint64 m_droppedBefore = 0; // the link's count when the last stretch ended
    bool m_dropStretch = false; // a stretch with drops is under way
    bool m_droppedBytes = false;
    QString m_dropCause;
    QString m_dropShown; // the status line that tells of the drops
    QTimer m_dropNotice;
    // The status bar's line that showStatus put there last, until a connection is up again.
    QString m_statusShown;
    // The connected state was applied since the last connect or disconnect began.
    bool m_up = false;
    // The host entry and key the user accepted for this connect only (No in the host-key
    // question), until another connect than the login prompt's starts.
    std::optional<std::pair<QString, QString>> m_keyAcceptedOnce;
    bool m_heldWhileHandling = false; // a link held an arrival while received data was handled
};

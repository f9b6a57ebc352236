#pragma once

#include "foundation/clsTimer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class clsSession;
class frmSession;
class NetworkClient;
class NetworkLink;
class ServiceLink;
class SessionLink;
class TcpServerLink;
class UdpLink;
namespace transports { class SerialControl; class ServiceClient; }

// The connection of a session window: its one entry point CONNECTION_STATE (connect,
// disconnect, toggle, refresh), the opening steps of the network methods, the closing
// steps of every method, the connected and disconnected states and the three connection
// looks. It owns the window's transports: the terminal control's connection half (a
// NetworkClient), the service client TELNET and the serial control COM, and meets each
// through a SessionLink.
class SessionConnection : public QObject
{
    Q_OBJECT
public:
    explicit SessionConnection(frmSession &window);
    ~SessionConnection() override;

    // 0 disconnect, 1 connect, 3 refresh only, 4 no connection applies, 5 toggle; any
    // other value acts on the state as it is. Answers the state; raises nothing.
    qint32 CONNECTION_STATE(qint32 cnState);
    void ApplyConnectedState();
    void ApplyDisconnectedState();

    // The three looks: toolbar picture, popMain entries and the five surfaces' colours.
    void applyConnectedLook();
    void applyConnectingLook();
    void applyDisconnectedLook();
    // The connected or disconnected colours alone, on the five surfaces.
    void applyColours(bool connected);

    NetworkClient &networkClient();
    transports::ServiceClient &TELNET();
    transports::SerialControl &COM();
    // The link of a connection method; nullptr for the serial methods and unknown ones.
    SessionLink *linkFor(int method);
    // TCPServerSocket's state: 4 while the listener's client is connected, else 0.
    int TCPServerSocketState() const;

    // The serial part opens the serial and modem methods (1, 12, 13, 14); until it is
    // there such a connect raises 438.
    void setSerialOpener(std::function<void(const clsSession &)> opener) { m_serialOpener = std::move(opener); }

    // What the error path does for an error raised during a call.
    struct ErrorReport {
        enum Kind { Panel, LoginPrompt, AuthenticationBox } kind = Panel;
        QString text;             // the panel's or the box's text
        bool resetCounter = false;
        bool enablePromptLogin = false;
    };
    static ErrorReport errorReport(int method, int number, const QString &description, int logonMethod,
                                   int attempts, int comPort);

    // The bound for a modem hang-up before the port is closed anyway.
    clsTimer tmrHangUpBound;

private:
    const clsSession &session() const;
    bool openTransport(const clsSession &s);
    void closeTransport(const clsSession &s);
    void hangUpSerial(const clsSession &s);
    void finishSerialClose();
    void closeByMethod(int method);
    void refresh();
    qint32 errorPath(int number, const QString &description);
    void setLook(const QString &pictureFrom, bool connectShown, bool connected);
    void stopTransmission();
    void setAttempts(const QString &count);

    frmSession &m_w;
    std::unique_ptr<NetworkClient> m_client;
    std::unique_ptr<transports::ServiceClient> m_service;
    std::unique_ptr<transports::SerialControl> m_com;
    std::unique_ptr<NetworkLink> m_networkLink;
    std::unique_ptr<ServiceLink> m_serviceLink;
    std::unique_ptr<UdpLink> m_udpLink;
    std::unique_ptr<TcpServerLink> m_tcpLink;
    std::function<void(const clsSession &)> m_serialOpener;
    quint64 m_hangUp = 0; // the hang-up whose closing steps are pending; 0 none
    quint64 m_hangUpCount = 0;
};

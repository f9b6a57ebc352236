#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace transports {

// A datagram socket bound to a local address and port, with a remote address and port as
// its default peer. Every datagram that arrives raises received() once (on a later turn of
// the event loop, never inside the socket's own notice) and waits, in order, until read()
// takes it; read() keeps the sender's address and port. At most a bounded number of
// datagrams is taken per event; those that come faster than they are taken, or while a
// full queue waits unread, are dropped and counted (dropped()).
class UdpSocket : public QObject
{
    Q_OBJECT

public:
    explicit UdpSocket(QObject *parent = nullptr);
    ~UdpSocket() override;

    // An empty or "*" local address (blanks around it ignored) binds to every address.
    void setLocalAddress(const QString &address) { m_localAddress = address; }
    QString localAddress() const { return m_localAddress; }
    void setLocalPort(quint16 port) { m_localPort = port; }
    void setRemoteAddress(const QString &address) { m_remoteAddress = address; }
    QString remoteAddress() const { return m_remoteAddress; }
    void setRemotePort(quint16 port) { m_remotePort = port; }
    quint16 remotePort() const { return m_remotePort; }

    // Resolves both ends and binds the local one; false with errorCode() and errorText()
    // when a name does not resolve or the bind fails. Without a remote address there is no
    // default peer and send() fails.
    bool open();
    void close();
    bool isOpen() const;
    // The port actually bound (the one chosen by the system when the local port was 0).
    quint16 boundPort() const;
    // The remote end as resolved by open().
    QHostAddress resolvedRemoteAddress() const { return m_remote; }

    // One datagram to the remote end.
    bool send(const QByteArray &data);
    bool sendTo(const QHostAddress &address, quint16 port, const QByteArray &data);

    bool hasPendingDatagrams() const { return !m_pending.isEmpty(); }
    // Takes the oldest datagram waiting (empty when none) and records its sender.
    QByteArray read();
    // Datagrams dropped since the open: those that arrived while a full queue waited unread
    // (incoming data paused), as the network itself drops what nobody takes, and those the
    // system dropped because they came faster than they were read.
    qint64 droppedDatagrams() const;
    QHostAddress senderAddress() const { return m_senderAddress; }
    quint16 senderPort() const { return m_senderPort; }

    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }

signals:
    void received();
    // More datagrams were dropped; total: droppedDatagrams().
    void dropped(qint64 total);

private:
    struct Datagram {
        QByteArray data;
        QHostAddress sender;
        quint16 port = 0;
    };

    void onReadyRead();
    void announceLater();
    void announce();
    void readSystemDrops();
    bool fail(int code, const QString &text);

    QUdpSocket *m_socket = nullptr;
    QString m_localAddress;
    quint16 m_localPort = 0;
    QString m_remoteAddress;
    quint16 m_remotePort = 0;
    QHostAddress m_remote;
    QList<Datagram> m_pending;
    qint64 m_pendingBytes = 0;
    qsizetype m_unannounced = 0; // datagrams waiting whose received() is still to come
    bool m_announcing = false;
    qint64 m_dropped = 0;
    qint64 m_systemDropped = 0;
    QHostAddress m_senderAddress;
    quint16 m_senderPort = 0;
    int m_errorCode = 0;
    QString m_errorText;
};

} // namespace transports

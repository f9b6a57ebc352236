#pragma once

#include "platform/transports/DescriptorWatch.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

// Opens a TCP connection, directly or through a proxy (SOCKS 4, SOCKS 4a, SOCKS 5 or an
// HTTP CONNECT tunnel), on a bare non-blocking socket descriptor. The proxy's answer is
// read to its last byte and never beyond, so the descriptor handed on carries nothing but
// the far end's data: an SSH library can take it over as it stands.
class TcpConnector : public QObject
{
    Q_OBJECT
public:
    // The codes a session stores for its proxy.
    enum ProxyType { NoProxy = 0, Socks4 = 1, Socks5 = 2, HttpConnect = 3, Relay = 4, Socks4a = 5 };

    struct Proxy {
        int type = NoProxy;
        QString host;
        int port = 0;
        QString user;
        QString password;
    };

    explicit TcpConnector(QObject *parent = nullptr);
    ~TcpConnector() override;

    // Starts; the outcome is one connected() or failed() signal, never emitted from here.
    void start(const QString &host, int port, const Proxy &proxy);
    // Stops and closes whatever is open; no signal follows.
    void abort();

signals:
    // The descriptor now belongs to the receiver.
    void connected(int descriptor);
    void failed(int code, const QString &text);

private:
    enum class Step { Idle, ResolvingTarget, ResolvingFirstHop, Connecting, Greeting, Authenticating,
                      Requesting, ReplyHead, ReplyTail, HttpReply };

    void resolve(const QString &host, Step step);
    void resolved(const QList<QHostAddress> &addresses, const QString &error);
    void connectNext();
    void connectFinished();
    void beginProxy();
    void sendBytes(const QByteArray &bytes);
    void expect(int count, Step step);
    void readable();
    void replyComplete();
    void fail(int code, const QString &text);
    void succeed();
    void closeDescriptor();
    bool usesProxy() const;

    Step m_step = Step::Idle;
    QString m_host;
    int m_port = 0;
    Proxy m_proxy;
    QHostAddress m_targetIPv4; // SOCKS 4 names the target by its address
    QList<QHostAddress> m_addresses;
    int m_lookupId = -1;
    quint64 m_generation = 0;
    int m_fd = -1;
    DescriptorWatch m_watch;
    QByteArray m_in;
    int m_need = 0;
    int m_lastErrno = 0;
};

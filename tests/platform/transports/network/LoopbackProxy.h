/*
 * Answers proxy handshakes and then relays bytes between the client and a loopback target. Each
 * connection has its own input buffer and stage: serve appends what arrives, handle parses a whole
 * message from the front, and an incomplete one stays there until more comes. A parsed request
 * goes on to open, a failed logon to refuse. Once open has moved the stage to 3, its own handlers
 * carry the data. The port is known only after listen.
 */
#pragma once

#include <QByteArray>
#include <QHostInfo>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A small proxy of our own for tests: SOCKS 4, SOCKS 4a, SOCKS 5 (with or without user name
// and password) and HTTP CONNECT on one port, telling them apart by the first byte. It only
// ever connects to loopback addresses and records each request as "kind host:port user".
class LoopbackProxy : public QObject
{
public:
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    // An empty user, the initial state, means no logon. The pair is checked for SOCKS 5 and HTTP;
    // for SOCKS 4 the user is only recorded.
    void requireLogon(const QByteArray &user, const QByteArray &password)
    {
        m_user = user;
        m_password = password;
    }
    QStringList requests;

    LoopbackProxy()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                serve(client);
        });
    }

private:
    void serve(QTcpSocket *client)
    {
        auto *in = new QByteArray;
        auto *stage = new int(0); // 0 greeting, 1 SOCKS 5 logon, 2 SOCKS 5 request, 3 relaying
        connect(client, &QObject::destroyed, [in, stage] {
            delete in;
            delete stage;
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [=, this] {
            // Relayed bytes must stay in the socket for the handler that open installs; reading
            // them here would lose them.
            if (*stage == 3)
                return;
            *in += client->readAll();
            handle(client, in, stage);
        });
    }

    void handle(QTcpSocket *client, QByteArray *in, int *stage)
    {
        // Plain char may be signed, which would turn bytes from 0x80 up negative in lengths and
        // ports.
        const auto u8 = [&](int i) { return quint8(in->at(i)); };
        if (in->isEmpty())
            return;
        if (*stage == 0 && u8(0) == 4) { // SOCKS 4 / 4a
            const int userEnd = in->indexOf('\0', 8);
            if (in->size() < 9 || userEnd < 0)
                return;
            const int port = u8(2) << 8 | u8(3);
            const QByteArray user = in->mid(8, userEnd - 8);
            QString host = QStringLiteral("%1.%2.%3.%4").arg(u8(4)).arg(u8(5)).arg(u8(6)).arg(u8(7));
            int end = userEnd + 1;
            QString kind = "socks4";
            // An address 0.0.0.x with x not zero marks SOCKS 4a: the host name follows the user
            // name, with a NUL of its own.
            if (u8(4) == 0 && u8(5) == 0 && u8(6) == 0 && u8(7) != 0) {
                const int hostEnd = in->indexOf('\0', end);
                if (hostEnd < 0)
                    return;
                host = QString::fromLatin1(in->mid(end, hostEnd - end));
                end = hostEnd + 1;
                kind = "socks4a";
            }
            requests << QStringLiteral("%1 %2:%3 %4").arg(kind, host).arg(port).arg(QString::fromLatin1(user));
            in->remove(0, end);
            // The lengths are given because the answers contain NUL bytes, at which a plain string
            // would end.
            return open(client, in, stage, host, port, QByteArray("\x00\x5a\x00\x00\x00\x00\x00\x00", 8),
                        QByteArray("\x00\x5b\x00\x00\x00\x00\x00\x00", 8));
        }
        if (*stage == 0 && u8(0) == 5) {
            if (in->size() < 2 || in->size() < 2 + u8(1))
                return;
            const QByteArray methods = in->mid(2, u8(1));
            in->remove(0, 2 + methods.size());
            if (!m_user.isEmpty()) {
                if (!methods.contains('\x02'))
                    return refuse(client, QByteArray("\x05\xff", 2));
                client->write(QByteArray("\x05\x02", 2));
                *stage = 1;
            } else {
                client->write(QByteArray("\x05\x00", 2));
                *stage = 2;
            }
        }
        // Not an else: bytes the client sent ahead of our answer are already in the buffer, and no
        // further signal need come for them.
        if (*stage == 1) {
            // Each length byte is read only once the test before it has shown that it is there.
            // User ann and password secret make 3 + 3 + 6 = 12 bytes, with the password's length
            // at index 5.
            if (in->size() < 2 || in->size() < 3 + u8(1) || in->size() < 3 + u8(1) + u8(2 + u8(1)))
                return;
            const QByteArray user = in->mid(2, u8(1));
            const QByteArray pass = in->mid(3 + user.size(), u8(2 + user.size()));
            in->remove(0, 3 + user.size() + pass.size());
            if (user != m_user || pass != m_password)
                return refuse(client, QByteArray("\x01\x01", 2));
            client->write(QByteArray("\x01\x00", 2));
            *stage = 2;
        }
        if (*stage == 2) {
            if (in->size() < 5 || u8(3) != 3 || in->size() < 5 + u8(4) + 2)
                return;
            // For localhost the length is 9, so the port is at 14 and 15 and the request takes 16
            // bytes; 0x1F 0x90 there gives 31 * 256 + 144 = 8080.
            const QString host = QString::fromLatin1(in->mid(5, u8(4)));
            const int port = u8(5 + u8(4)) << 8 | u8(6 + u8(4));
            requests << QStringLiteral("socks5 %1:%2 %3").arg(host).arg(port).arg(QString::fromLatin1(m_user));
            in->remove(0, 7 + u8(4));
            return open(client, in, stage, host, port, QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10),
                        QByteArray("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        }
        if (*stage == 0 && in->startsWith("CONNECT ")) {
            const int end = in->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = in->left(end).split('\n');
            const QByteArray target = lines.at(0).split(' ').value(1);
            QByteArray user;
            // The match ignores case, but the credentials are cut from the original line at 27,
            // the prefix's length, because base64 depends on case.
            for (const QByteArray &l : lines)
                if (l.toLower().startsWith("proxy-authorization: basic "))
                    user = QByteArray::fromBase64(l.mid(27).trimmed());
            in->remove(0, end + 4);
            const int colon = target.lastIndexOf(':');
            // Recorded before the logon check, so a request answered with 407 is listed too.
            requests << QStringLiteral("http %1 %2").arg(QString::fromLatin1(target), QString::fromLatin1(user));
            if (!m_user.isEmpty() && user != m_user + ':' + m_password)
                return refuse(client, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n");
            return open(client, in, stage, QString::fromLatin1(target.left(colon)), target.mid(colon + 1).toInt(),
                        "HTTP/1.1 200 Connection established\r\nX-Test: yes\r\n\r\n",
                        "HTTP/1.1 502 Bad Gateway\r\n\r\n");
        }
    }

    void refuse(QTcpSocket *client, const QByteArray &answer)
    {
        client->write(answer);
        client->disconnectFromHost();
    }

    // Connects to the target (loopback only) and relays both ways.
    void open(QTcpSocket *client, QByteArray *early, int *stage, const QString &host, int port,
              const QByteArray &granted, const QByteArray &refused)
    {
        *stage = 3;
        QHostAddress address;
        if (!address.setAddress(host)) {
            for (const QHostAddress &a : QHostInfo::fromName(host).addresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol)
                    address = a;
        }
        // The resolved address decides, not the name; a failed lookup leaves a null address and is
        // refused as well.
        if (!address.isLoopback())
            return refuse(client, refused);
        auto *target = new QTcpSocket(client);
        const QByteArray pending = *early;
        // The grant goes first, ahead of any relayed byte. Then come the bytes sent along with the
        // request, then those that arrived while connecting, which the relay handler below left in
        // the socket.
        connect(target, &QTcpSocket::connected, client, [=] {
            client->write(granted);
            target->write(pending);
            const QByteArray more = client->readAll();
            target->write(more);
        });
        // A refusal is due only before the target connects; later it would end up inside the
        // relayed data.
        connect(target, &QTcpSocket::errorOccurred, client, [=, this] {
            if (target->state() != QAbstractSocket::ConnectedState && client->state() == QAbstractSocket::ConnectedState)
                refuse(client, refused);
        });
        connect(target, &QTcpSocket::readyRead, client, [=] { client->write(target->readAll()); });
        connect(client, &QTcpSocket::readyRead, target, [=] {
            if (target->state() == QAbstractSocket::ConnectedState)
                target->write(client->readAll());
        });
        connect(target, &QTcpSocket::disconnected, client, [=] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, target, [=] { target->disconnectFromHost(); });
        target->connectToHost(address, quint16(port));
    }

    QTcpServer m_server;
    QByteArray m_user;
    QByteArray m_password;
};

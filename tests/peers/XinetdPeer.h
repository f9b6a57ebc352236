#pragma once

#include "tests/peers/PeerProcess.h"

#include <QList>
#include <QTemporaryDir>

namespace peers {

// xinetd with a configuration of our own, serving each named service on its own free
// loopback port without touching /etc.
class XinetdPeer
{
public:
    struct Service {
        QString name;        // our name for it, unique within the peer (e.g. "echo-tcp")
        QString stanza;      // xinetd's service name (internal ones must use the real one)
        QString id;          // unique id of the stanza ("echo-stream")
        bool internal = true;
        bool udp = false;
        QString server;      // for external services: the daemon's path
        QStringList serverArgs;
        QStringList extraLines; // more "key = value" lines for the stanza
        quint16 port = 0;    // filled in by start(); one set before is tried first
    };

    // Internal services of xinetd: "echo", "daytime", "chargen" over TCP or UDP.
    static Service internalService(const QString &service, bool udp);
    // A daemon run per connection (telnetd, in.rexecd, in.rlogind, in.rshd).
    static Service externalService(const QString &name, const QString &server,
                                   const QStringList &args = {});

    void add(const Service &s) { m_services.append(s); }
    // Starts xinetd and returns once it serves every service on the port given to it; a
    // service whose port another process took meanwhile is moved to another one.
    bool start(QString *error);
    void stop() { m_process.stop(); }
    // The port a service was given; 0 when no such service.
    quint16 port(const QString &name) const;
    QString folder() const { return m_dir.path(); }
    // What xinetd logged since it last started (for a failing test's message).
    QString logText() const;
    PeerProcess &process() { return m_process; }

private:
    enum class Started { Yes, PortTaken, No };
    Started startOnce(QString *why);

    QTemporaryDir m_dir;
    PeerProcess m_process;
    QList<Service> m_services;
};

} // namespace peers

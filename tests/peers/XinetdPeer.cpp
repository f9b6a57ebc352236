#include "tests/peers/XinetdPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUdpSocket>

namespace peers {

XinetdPeer::Service XinetdPeer::internalService(const QString &service, bool udp)
{
    Service s;
    s.name = service + (udp ? "-udp" : "-tcp");
    s.stanza = service;
    s.id = service + (udp ? "-dgram" : "-stream");
    s.internal = true;
    s.udp = udp;
    return s;
}

XinetdPeer::Service XinetdPeer::externalService(const QString &name, const QString &server,
                                                const QStringList &args)
{
    Service s;
    s.name = name;
    s.stanza = name;
    s.id = name;
    s.internal = false;
    s.server = server;
    s.serverArgs = args;
    return s;
}

namespace {

quint16 freeUdpPort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress::LocalHost, 0))
        return 0;
    return s.localPort();
}

} // namespace

bool XinetdPeer::start(QString *error)
{
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder for xinetd");
        return false;
    }
    QByteArray conf = "defaults\n{\n    instances = 60\n    per_source = UNLIMITED\n"
                      "    cps = 1000 1\n}\n";
    for (Service &s : m_services) {
        s.port = s.udp ? freeUdpPort() : freeLoopbackPort();
        QStringList lines = {
            "    id = " + s.id,
            QStringLiteral("    type = %1").arg(s.internal ? "INTERNAL UNLISTED" : "UNLISTED"),
            QStringLiteral("    socket_type = %1").arg(s.udp ? "dgram" : "stream"),
            QStringLiteral("    protocol = %1").arg(s.udp ? "udp" : "tcp"),
            QStringLiteral("    port = %1").arg(s.port),
            "    bind = 127.0.0.1",
            QStringLiteral("    wait = %1").arg(s.udp ? "yes" : "no"),
            "    user = root",
        };
        if (!s.internal) {
            lines << "    server = " + s.server;
            if (!s.serverArgs.isEmpty())
                lines << "    server_args = " + s.serverArgs.join(' ');
        }
        for (const QString &l : s.extraLines)
            lines << "    " + l;
        conf += "service " + s.stanza.toUtf8() + "\n{\n" + lines.join('\n').toUtf8() + "\n}\n";
    }
    const QString confPath = m_dir.path() + "/xinetd.conf";
    QFile f(confPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(confPath);
        return false;
    }
    f.write(conf);
    f.close();
    // xinetd will not create its log file itself.
    QFile log(m_dir.path() + "/xinetd.log");
    log.open(QIODevice::WriteOnly);
    log.close();

    if (!m_process.start("/usr/sbin/xinetd",
                         {"-dontfork", "-stayalive", "-f", confPath, "-pidfile",
                          m_dir.path() + "/xinetd.pid", "-filelog", m_dir.path() + "/xinetd.log"},
                         m_dir.path() + "/xinetd.out", error))
        return false;
    // Ready once every TCP service accepts; UDP ones are bound by then as well.
    bool anyTcp = false;
    for (const Service &s : m_services) {
        if (s.udp)
            continue;
        anyTcp = true;
        if (!m_process.waitForPort(s.port, 5000, error)) {
            QFile log(m_dir.path() + "/xinetd.log");
            if (error && log.open(QIODevice::ReadOnly))
                *error += "\nxinetd's own log:\n" + QString::fromLocal8Bit(log.readAll().right(4000));
            return false;
        }
    }
    if (!anyTcp) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            if (QFile::exists(m_dir.path() + "/xinetd.pid"))
                return true;
            QThread::msleep(20);
        }
        if (error)
            *error = QStringLiteral("xinetd did not come up: %1").arg(m_process.logText());
        return false;
    }
    return true;
}

quint16 XinetdPeer::port(const QString &name) const
{
    for (const Service &s : m_services)
        if (s.name == name)
            return s.port;
    return 0;
}

} // namespace peers

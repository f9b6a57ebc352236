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

// The ports are chosen free and let go before xinetd binds them, so another process can take
// one meanwhile. xinetd then deactivates that service and keeps running; should the other
// process listen on it, a connection to the port reaches that process instead, and the client
// waits for an answer that never comes. So every start reads xinetd's own account of its
// services, and one that lost a port starts again on others.
bool XinetdPeer::start(QString *error)
{
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder for xinetd");
        return false;
    }
    constexpr int kAttempts = 5;
    QString why;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        for (Service &s : m_services) {
            if (attempt > 0 || s.port == 0)
                s.port = s.udp ? freeUdpPort() : freeLoopbackPort();
        }
        switch (startOnce(&why)) {
        case Started::Yes:
            return true;
        case Started::PortTaken:
            qWarning("xinetd lost a port to another process; it starts again on others");
            m_process.stop();
            continue;
        case Started::No:
            m_process.stop();
            if (error)
                *error = why;
            return false;
        }
    }
    if (error)
        *error = QStringLiteral("xinetd lost a port to another process %1 times; the last time:\n%2")
                     .arg(kAttempts)
                     .arg(why);
    return false;
}

XinetdPeer::Started XinetdPeer::startOnce(QString *why)
{
    QByteArray conf = "defaults\n{\n    instances = 60\n    per_source = UNLIMITED\n"
                      "    cps = 1000 1\n}\n";
    for (const Service &s : m_services) {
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
        *why = QStringLiteral("cannot write %1").arg(confPath);
        return Started::No;
    }
    f.write(conf);
    f.close();
    // xinetd will not create its log file itself; each start reads a log of its own.
    const QString logPath = m_dir.path() + "/xinetd.log";
    QFile log(logPath);
    log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    log.close();

    if (!m_process.start("/usr/sbin/xinetd",
                         {"-dontfork", "-stayalive", "-f", confPath, "-pidfile",
                          m_dir.path() + "/xinetd.pid", "-filelog", logPath},
                         m_dir.path() + "/xinetd.out", why))
        return Started::No;

    // xinetd binds every service before it says it started working; a service whose port
    // was taken is reported failed and deactivated before that line.
    QElapsedTimer clock;
    clock.start();
    QString text;
    for (;;) {
        text = logText();
        if (text.contains(QLatin1String("Started working")))
            break;
        if (!m_process.isRunning()) {
            *why = QStringLiteral("xinetd ended before it started working; its log:\n%1").arg(text);
            return Started::No;
        }
        if (clock.elapsed() > 15000) {
            *why = QStringLiteral("xinetd did not start working within 15 s; its log:\n%1").arg(text);
            return Started::No;
        }
        QThread::msleep(20);
    }
    if (text.contains(QLatin1String("failed to start and is deactivated"))) {
        *why = text;
        // A port taken between choosing it and xinetd binding it. The errno xinetd prints with
        // "bind failed" is not reliable (a clean root showed ENOENT for a taken port), so any
        // failed bind counts; the tries are bounded by the caller.
        return text.contains(QLatin1String("bind failed")) ? Started::PortTaken : Started::No;
    }
    for (const Service &s : m_services) {
        if (!s.udp && !m_process.waitForPort(s.port, 5000, why)) {
            *why += "\nxinetd's own log:\n" + logText();
            return Started::No;
        }
    }
    return Started::Yes;
}

QString XinetdPeer::logText() const
{
    QFile f(m_dir.path() + "/xinetd.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
}

quint16 XinetdPeer::port(const QString &name) const
{
    for (const Service &s : m_services)
        if (s.name == name)
            return s.port;
    return 0;
}

} // namespace peers

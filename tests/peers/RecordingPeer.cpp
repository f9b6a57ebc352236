/*
 * Accepts loopback TCP clients and records what they send, driven by Qt signals. take() adds each
 * piece to the joint record and to the stream kept for its socket; a disconnect moves that stream
 * to the ended list. The wait functions process events through runUntil(), since sockets deliver
 * nothing while the event loop stands still.
 */
#include "tests/peers/RecordingPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace peers {

namespace {

bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace

RecordingPeer::RecordingPeer(QObject *parent)
    : QObject(parent)
{
}

RecordingPeer::~RecordingPeer() = default;

bool RecordingPeer::start(QString *error)
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    m_port = m_server->serverPort();
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_clients;
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Bytes may still be buffered when the client goes: they are read before its
                // stream is moved. A client that sent nothing leaves an empty entry.
                take(socket);
                m_ended.append(m_streams.take(socket));
                m_sockets.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
    return true;
}

void RecordingPeer::take(QTcpSocket *socket)
{
    const QByteArray piece = socket->readAll();
    if (piece.isEmpty())
        return;
    m_bytes += piece;
    m_streams[socket] += piece;
    m_arrivals.append({m_clock.elapsed(), piece});
    if (m_echo)
        socket->write(piece);
}

void RecordingPeer::reply(const QByteArray &bytes)
{
    for (QTcpSocket *socket : m_sockets)
        socket->write(bytes);
}

void RecordingPeer::clear()
{
    // The streams per socket stay, so a later endedWith() entry still holds what came before the
    // clearing.
    m_bytes.clear();
    m_arrivals.clear();
}

bool RecordingPeer::waitForBytes(qsizetype count, int timeoutMs)
{
    return runUntil([&] { return m_bytes.size() >= count; }, timeoutMs);
}

bool RecordingPeer::waitForClient(int timeoutMs)
{
    // Looks at the clients connected now: one that came and went does not count.
    return runUntil([&] { return !m_sockets.isEmpty(); }, timeoutMs);
}

bool RecordingPeer::waitForEnd(int timeoutMs)
{
    return runUntil([&] { return !m_ended.isEmpty(); }, timeoutMs);
}

} // namespace peers

/*
 * Passes each call on to a session made by the SSH module and turns that session's events back
 * into signals through the relay. The first start() that can load the module creates the session,
 * and later starts reuse it. Until then the other calls have no session to reach and do nothing
 * more than count a close.
 */
#include "platform/transports/SshConnection.h"

#include "platform/transports/NetworkError.h"
#include "platform/transports/SshModule.h"

#include <QTimer>

#include <unistd.h>

// Hands the module session's events on as this connection's signals.
class SshConnection::Relay final : public sshmodule::SessionEvents
{
public:
    explicit Relay(SshConnection *owner) : m_owner(owner) {}

    void hostKeyReceived(const QString &fingerprint, bool *accept) override
    {
        // The handler answers by writing through accept, so it needs a direct connection: a queued
        // one would run only after this call has returned.
        emit m_owner->hostKeyReceived(fingerprint, accept);
    }
    void established(bool pseudoTerminal) override { emit m_owner->established(pseudoTerminal); }
    void failed(int code, const QString &text) override { emit m_owner->failed(code, text); }
    void dataReceived(const QByteArray &data) override { emit m_owner->dataReceived(data); }
    void closed() override { emit m_owner->closed(); }

private:
    SshConnection *m_owner;
};

SshConnection::SshConnection(QObject *parent) : QObject(parent), m_relay(std::make_unique<Relay>(this)) {}

// Left to ~QObject, the child session would be deleted after the members, m_relay among them, were
// already gone.
SshConnection::~SshConnection()
{
    // The session closes itself as it goes, before the relay it reports to.
    delete m_session;
    m_session = nullptr;
}

void SshConnection::start(int descriptor, const QString &host, int port, const Settings &settings)
{
    // Ends a running session and raises m_generation, so a failure still queued by an earlier
    // start no longer matches.
    close();
    if (!m_session) {
        QString error;
        if (const sshmodule::Entry *ssh = sshmodule::entry(&error)) {
            m_session = ssh->createSession(m_relay.get(), this);
        } else {
            // The descriptor was handed over: it goes, and the failure comes as it would
            // from the session, after this call has returned.
            ::close(descriptor);
            // If this start made the count 1, a close() before the timer fires makes it 2, and the
            // captured 1 then keeps failed() from being emitted.
            const quint64 generation = m_generation;
            QTimer::singleShot(0, this, [this, generation, error] {
                if (generation == m_generation)
                    emit failed(NetworkError::SshFailed, error);
            });
            return;
        }
    }
    m_session->start(descriptor, host, port, settings);
}

void SshConnection::write(const QByteArray &data)
{
    // Without a session the data is dropped, not kept for a later start.
    if (m_session)
        m_session->write(data);
}

void SshConnection::flush(QDeadlineTimer deadline)
{
    if (m_session)
        m_session->flush(deadline);
}

void SshConnection::setWindowSize(int columns, int rows)
{
    if (m_session)
        m_session->setWindowSize(columns, rows);
}

void SshConnection::sendKeepAlive()
{
    if (m_session)
        m_session->sendKeepAlive();
}

void SshConnection::setHeld(bool held)
{
    if (m_session)
        m_session->setHeld(held);
}

void SshConnection::close()
{
    // Counted even without a session: after a failed module load the queued failure is all there
    // is to cancel.
    ++m_generation;
    if (m_session)
        m_session->close();
}

void SshConnection::flushAndClose()
{
    ++m_generation;
    if (m_session)
        m_session->flushAndClose();
}

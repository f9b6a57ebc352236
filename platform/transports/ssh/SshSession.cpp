/*
 * Runs a shell over SSH on a descriptor it is given, with libssh in non-blocking mode. start()
 * sets up the session; after that pump(), called by the descriptor's notices and by zero timers,
 * moves m_step from key exchange through logon, channel, terminal and shell to Open, repeating the
 * libssh call that had to wait. Once open, the same pump sends what m_pendingWrite holds and reads
 * the channel. Results reach the owner through m_events, whose handlers may close or delete the
 * session or run an event loop of their own. close() brings it back to Idle from whatever step it
 * is in.
 */
#include "platform/transports/ssh/SshSession.h"

#include "platform/transports/NetworkError.h"

#include <QPointer>
#include <QTimer>

#include <climits>
#include <utility>

#include <fcntl.h>
#include <libssh/libssh.h>
#include <unistd.h>

namespace {

// One pump reads at most this much before it lets the event loop run.
constexpr qsizetype kReadSlice = 64 * 1024;
// Keyboard-interactive rounds answered with the password before we give up on it.
constexpr int kMaxInteractiveRounds = 3;

} // namespace

SshSession::SshSession(sshmodule::SessionEvents *events, QObject *parent)
    : QObject(parent), m_events(events), m_answerTimer(new QTimer(this))
{
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        // The limit covers the key exchange only; in a later step a timeout means nothing.
        if (m_step != Step::KeyExchange)
            return;
        fail(NetworkError::TimedOut, QStringLiteral("SSH connection failed: no answer from the SSH server within %1 s")
                                         .arg(m_answerTimer->interval() / 1000));
    });
}

SshSession::~SshSession()
{
    close();
}

// Empty once the session is freed, so an error text must be built before close() runs.
QString SshSession::libraryError() const
{
    return m_session ? QString::fromUtf8(ssh_get_error(m_session)) : QString();
}

void SshSession::start(int descriptor, const QString &host, int port, const SshConnection::Settings &settings)
{
    // Ends a session still running, whose pointer and descriptor would otherwise be lost when
    // m_session is set below.
    close();
    m_settings = settings;
    m_plan.clear();
    m_current.reset();
    m_pumping = false;
    m_noticesWait = false;
    m_held = false;
    m_pseudoTerminal = false;
    m_pendingWrite.clear();
    m_session = ssh_new();
    const QByteArray hostName = host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const int yes = 1;
    int no = 0;
    unsigned int portNumber = unsigned(port);
    ssh_options_set(m_session, SSH_OPTIONS_HOST, hostName.constData());
    ssh_options_set(m_session, SSH_OPTIONS_PORT, &portNumber);
    if (!user.isEmpty())
        ssh_options_set(m_session, SSH_OPTIONS_USER, user.constData());
    // Only what the session says: no user configuration files, no agent.
    ssh_options_set(m_session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    // libssh talks over this descriptor instead of opening a connection of its own.
    ssh_options_set(m_session, SSH_OPTIONS_FD, &descriptor);
    ssh_options_set(m_session, SSH_OPTIONS_NODELAY, &yes);
    // Calls that would wait return SSH_AGAIN or SSH_AUTH_AGAIN instead; the pump then leaves and
    // repeats them at the next notice.
    ssh_set_blocking(m_session, 0);

    m_watch.watch(descriptor, this, [this] { pump(); }, [this] {
        if (m_session)
            ssh_blocking_flush(m_session, 0);
        pump();
    });
    // A socket nearly always has room, so this notice would fire without end. It stays off until
    // updateNotifiers() finds bytes that libssh still holds.
    m_watch.setWriteEnabled(false);
    m_step = Step::KeyExchange;
    // At least one second: a setting of 0 gives 1000 ms, not a timeout at once; 15 gives 15000 ms.
    m_answerTimer->start(std::max(1, settings.answerTimeout) * 1000);
    // The first step runs on a later turn, so that no event reaches the owner before start() has
    // returned.
    QTimer::singleShot(0, this, &SshSession::pump);
}

// Tells the owner nothing; fail() and finishClosed() do that afterwards. A second call finds no
// session and stops early. The notices are dropped first, so that nothing watches a descriptor
// that is about to be closed, and the channel is freed before the session it belongs to.
void SshSession::close()
{
    m_answerTimer->stop();
    m_watch.drop();
    m_step = Step::Idle;
    if (!m_session)
        return;
    // Asked for now, because the session is gone by the time the descriptor is checked below.
    const socket_t fd = ssh_get_fd(m_session);
    if (m_channel) {
        ssh_channel_free(m_channel);
        m_channel = nullptr;
    }
    ssh_disconnect(m_session);
    ssh_free(m_session);
    m_session = nullptr;
    // libssh closes a descriptor it was given on disconnect; make sure it is gone.
    if (fd != SSH_INVALID_SOCKET && ::fcntl(fd, F_GETFD) != -1)
        ::close(fd);
}

// Sends what the channel takes now, without waiting: once the server's window is full the write
// gives 0 and the rest is given up. The end of file goes after the data, and a flush with a limit
// of 0 passes on what the socket has room for.
void SshSession::flushAndClose()
{
    if (m_step == Step::Open && m_session && m_channel) {
        while (!m_pendingWrite.isEmpty()) {
            const int n = ssh_channel_write(m_channel, m_pendingWrite.constData(),
                                            uint32_t(std::min<qsizetype>(m_pendingWrite.size(), 32768)));
            if (n <= 0)
                break;
            m_pendingWrite.remove(0, n);
        }
        ssh_channel_send_eof(m_channel);
        ssh_blocking_flush(m_session, 0);
    }
    close();
}

void SshSession::write(const QByteArray &data)
{
    if (m_step == Step::Idle)
        return;
    // Data given before the shell runs waits here and goes out with the first pump in Open. Only
    // an idle session drops it.
    m_pendingWrite += data;
    if (m_step == Step::Open)
        pump();
}

void SshSession::flush(QDeadlineTimer deadline)
{
    if (m_step != Step::Open || !m_session || !m_channel)
        return;
    // Only writes: what arrives stays for the pump, which also finds a failed write (a
    // write from here says nothing to the owner).
    if (!writeToChannel()) {
        // The bytes are still in m_pendingWrite, so the next pump tries them again, meets the
        // error itself and reports the end.
        schedulePump();
        return;
    }
    if (ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING) {
        // The time left is 64 bits wide and libssh takes an int. A deadline 30 days away,
        // 2592000000 ms, is cut to 2147483647 instead of turning into a wrong number.
        const qint64 left = deadline.remainingTime();
        ssh_blocking_flush(m_session, left < 0 ? -1 /* no bound */ : int(std::min<qint64>(left, INT_MAX)));
    }
    updateNotifiers();
}

void SshSession::setWindowSize(int columns, int rows)
{
    // Kept in every step: before the terminal is requested this is enough, since openShell() takes
    // the size from here.
    m_settings.columns = columns;
    m_settings.rows = rows;
    if (m_step == Step::Open && m_channel) {
        // The library writes a packet at once only while it knows the socket writable: after
        // a write (the request just before, say) it keeps the next one until the socket is
        // polled. The write notice does that now, as for a keep-alive; a waiting shell sends
        // nothing that would make us poll before.
        ssh_channel_change_pty_size(m_channel, columns, rows);
        updateNotifiers();
    }
}

void SshSession::sendKeepAlive()
{
    if (m_step == Step::Open && m_session) {
        // An ignore message carries nothing for the shell; it only puts traffic on the connection.
        ssh_send_ignore(m_session, "");
        updateNotifiers();
    }
}

void SshSession::setHeld(bool held)
{
    if (m_held == held)
        return;
    // Before Open only the flag is kept, since key exchange and logon must go on reading.
    // readChannel() looks at it once the shell runs.
    m_held = held;
    if (m_step != Step::Open)
        return;
    // Unread data would make the read notice fire again and again while held. If a nested pump has
    // switched the notices off, they stay off here, and the outer pump sets them when it ends.
    m_watch.setReadEnabled(!held && !m_noticesWait);
    // libssh may already hold data it took from the socket, for which no new notice would come.
    if (!held)
        schedulePump();
}

void SshSession::schedulePump()
{
    // One pump waits at a time: every read that schedules one does not add another.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pump runs, so that this pump can schedule the next one.
        m_pumpScheduled = false;
        pump();
    });
}

// Closes first, so the handler finds an idle session that it may start again or delete. Nothing
// here touches a member after the handler returns.
void SshSession::fail(int code, const QString &text)
{
    close();
    m_events->failed(code, text);
}

// A shell that ended, a lost connection and a failed write all come here: the owner learns of the
// end without an error code.
void SshSession::finishClosed()
{
    close();
    m_events->closed();
}

// To be called after whatever may leave bytes inside libssh: without the write notice they would
// stay there until something arrives from the server.
void SshSession::updateNotifiers()
{
    if (m_session)
        m_watch.setWriteEnabled(ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING);
}

// Does the work of the current step. A step that must wait leaves the loop until the next notice;
// m_pumpAgain makes another round when a step can go on at once or when a call came in from a
// handler.
void SshSession::pump()
{
    if (m_pumping) {
        // A handler below is still busy (a box it opened waits in an event loop of its own):
        // the pump below runs again once it returns. Until then the descriptor's notices
        // would only come back again and again.
        m_pumpAgain = true;
        m_watch.setReadEnabled(false);
        m_watch.setWriteEnabled(false);
        m_noticesWait = true;
        return;
    }
    // A handler may delete this object; after each round this tells whether members may still be
    // used.
    const QPointer<SshSession> self(this);
    m_pumping = true;
    do {
        m_pumpAgain = false;
        switch (m_step) {
        case Step::KeyExchange: {
            const int rc = ssh_connect(m_session);
            if (rc == SSH_AGAIN)
                break;
            if (rc != SSH_OK) {
                fail(NetworkError::SshFailed, QStringLiteral("SSH connection failed: ") + libraryError());
                break;
            }
            // Stopped before the owner is asked, so that the time a user takes to decide about the
            // key does not count as a silent server.
            m_answerTimer->stop();
            QString fingerprint;
            ssh_key serverKey = nullptr;
            unsigned char *hash = nullptr;
            size_t hashLength = 0;
            // The fingerprint is the SHA-256 hash of the key in lower-case hex, a colon between
            // bytes: 32 bytes give 95 characters. It stays empty if either call fails.
            if (ssh_get_server_publickey(m_session, &serverKey) == SSH_OK
                && ssh_get_publickey_hash(serverKey, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) == 0) {
                char *hex = ssh_get_hexa(hash, hashLength);
                fingerprint = QString::fromLatin1(hex).toLower();
                ssh_string_free_char(hex);
                ssh_clean_pubkey_hash(&hash);
            }
            ssh_key_free(serverKey);
            if (fingerprint.isEmpty()) {
                fail(NetworkError::SshFailed, QStringLiteral("The server's host key cannot be read."));
                break;
            }
            // The handler may ask the user: no socket events meanwhile.
            m_watch.setReadEnabled(false);
            // A handler that sets nothing has refused the key.
            bool accept = false;
            m_events->hostKeyReceived(fingerprint, &accept);
            // The object is checked before its step, which cannot be read once it is deleted. If
            // the handler closed the session, m_pumping stays set until start() clears it.
            if (!self || m_step != Step::KeyExchange)
                return;
            m_watch.setReadEnabled(true);
            if (!accept) {
                fail(NetworkError::HostKeyRejected, QStringLiteral("The server's host key was not accepted."));
                break;
            }
            m_step = Step::AuthNone;
            // The server now waits for us, so no notice would come to begin the logon.
            m_pumpAgain = true;
            break;
        }
        case Step::AuthNone: {
            if (m_settings.user.isEmpty()) {
                fail(NetworkError::NoCredentials, QStringLiteral("No user name was given to log on with."));
                break;
            }
            // Logs on without credentials: some servers accept that, and a refusal brings the list
            // of methods that planLogon() reads.
            const int rc = ssh_userauth_none(m_session, nullptr);
            if (rc == SSH_AUTH_AGAIN)
                break;
            if (rc == SSH_AUTH_ERROR) {
                fail(NetworkError::SshFailed, QStringLiteral("SSH logon failed: ") + libraryError());
                break;
            }
            if (rc == SSH_AUTH_SUCCESS) {
                openShell();
                break;
            }
            planLogon();
            break;
        }
        case Step::Auth:
            nextLogon();
            break;
        case Step::OpenChannel:
        case Step::RequestPty:
        case Step::RequestShell:
            openShell();
            break;
        case Step::Open:
            // Writing can find the connection gone and close the session, hence the look at the
            // step before reading.
            flushWrites();
            if (m_step == Step::Open)
                readChannel();
            break;
        case Step::Idle:
            break;
        }
    } while (self && m_pumpAgain);
    if (!self)
        return;
    m_pumping = false;
    // A nested call switched the read notice off. It comes back now, except for an open session
    // that is held.
    if (std::exchange(m_noticesWait, false) && m_session)
        m_watch.setReadEnabled(m_step != Step::Open || !m_held);
    updateNotifiers();
}

// Lists the methods to try, in order: those the settings want, the credentials allow and the
// server offers. With key then password, both given, and a server offering public key and
// keyboard-interactive, the plan is PublicKey, KeyboardInteractive.
void SshSession::planLogon()
{
    const int methods = ssh_userauth_list(m_session, nullptr);
    const int logon = m_settings.logon;
    const bool wantsKey = logon == SshConnection::KeyThenPassword || logon == SshConnection::KeyOnly;
    const bool wantsPassword = logon == SshConnection::KeyThenPassword || logon == SshConnection::PasswordOnly;
    m_plan.clear();
    if (wantsKey && m_settings.key) {
        // A key that did not load ends the logon here, even where a password could have followed.
        if (!m_settings.key->isLoaded())
            return fail(NetworkError::BadPrivateKey, m_settings.key->errorText());
        if (methods & SSH_AUTH_METHOD_PUBLICKEY)
            m_plan << Method::PublicKey;
    }
    if (wantsPassword && !m_settings.password.isEmpty()) {
        if (methods & SSH_AUTH_METHOD_PASSWORD)
            m_plan << Method::Password;
        if (methods & SSH_AUTH_METHOD_INTERACTIVE)
            m_plan << Method::KeyboardInteractive;
    }
    if (m_plan.isEmpty())
        return fail(NetworkError::NoCredentials,
                    QStringLiteral("The server asks for credentials that were not given."));
    m_step = Step::Auth;
    m_current.reset();
    nextLogon();
}

void SshSession::nextLogon()
{
    for (;;) {
        // A method still set is one that waits for its answer: the same libssh call must be
        // repeated, not the next method begun.
        if (!m_current) {
            if (m_plan.isEmpty())
                return fail(NetworkError::LogonRefused, QStringLiteral("The server refused the logon."));
            m_current = m_plan.takeFirst();
            m_kbdintRounds = 0;
        }
        const int rc = tryLogon();
        if (rc == SSH_AUTH_AGAIN)
            return;
        if (rc == SSH_AUTH_ERROR)
            return fail(NetworkError::SshFailed, QStringLiteral("SSH logon failed: ") + libraryError());
        if (rc == SSH_AUTH_SUCCESS)
            return openShell();
        // Denied, or partly done (the server wants another method as well): go on.
        m_current.reset();
    }
}

int SshSession::tryLogon()
{
    switch (*m_current) {
    case Method::PublicKey:
        return ssh_userauth_publickey(m_session, nullptr, m_settings.key->key());
    case Method::Password:
        return ssh_userauth_password(m_session, nullptr, m_settings.password.toUtf8().constData());
    // The count of rounds is a member because an answer may take several pumps to arrive; each
    // pump enters here again and must not start counting from zero.
    case Method::KeyboardInteractive: {
        int rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
        while (rc == SSH_AUTH_INFO) {
            const int prompts = ssh_userauth_kbdint_getnprompts(m_session);
            // Rounds one to three are answered and the fourth counts as a refusal, so a server
            // that keeps asking cannot hold us here. A round without prompts does not count.
            if (prompts > 0 && ++m_kbdintRounds > kMaxInteractiveRounds)
                return SSH_AUTH_DENIED;
            const QByteArray answer = m_settings.password.toUtf8();
            for (int i = 0; i < prompts; ++i)
                ssh_userauth_kbdint_setanswer(m_session, unsigned(i), answer.constData());
            rc = ssh_userauth_kbdint(m_session, nullptr, nullptr);
        }
        return rc;
    }
    }
    return SSH_AUTH_ERROR;
}

// Can be left and entered again: m_step names the request whose answer is awaited, and each one
// that succeeds falls through to the next.
void SshSession::openShell()
{
    const QPointer<SshSession> self(this);
    // Coming from the logon, not from a repeated call: the channel is made just once.
    if (m_step != Step::OpenChannel && m_step != Step::RequestPty && m_step != Step::RequestShell) {
        m_step = Step::OpenChannel;
        m_channel = ssh_channel_new(m_session);
        if (!m_channel)
            return fail(NetworkError::SshFailed, QStringLiteral("SSH channel failed: ") + libraryError());
    }
    if (m_step == Step::OpenChannel) {
        const int rc = ssh_channel_open_session(m_channel);
        if (rc == SSH_AGAIN)
            return;
        if (rc != SSH_OK)
            return fail(NetworkError::SshFailed, QStringLiteral("The server refused a session: ") + libraryError());
        m_step = Step::RequestPty;
    }
    if (m_step == Step::RequestPty) {
        const int rc = ssh_channel_request_pty_size(m_channel, m_settings.terminalType.constData(),
                                                    m_settings.columns, m_settings.rows);
        if (rc == SSH_AGAIN)
            return;
        // A server that gives no terminal still runs the shell.
        if (rc != SSH_OK && !ssh_is_connected(m_session))
            return fail(NetworkError::SshFailed, QStringLiteral("SSH terminal request failed: ") + libraryError());
        // A refused terminal is no failure; the owner is told of it through established().
        m_pseudoTerminal = rc == SSH_OK;
        m_step = Step::RequestShell;
    }
    const int rc = ssh_channel_request_shell(m_channel);
    if (rc == SSH_AGAIN)
        return;
    if (rc != SSH_OK)
        return fail(NetworkError::SshFailed, QStringLiteral("The server refused a shell: ") + libraryError());
    m_step = Step::Open;
    m_events->established(m_pseudoTerminal);
    if (self && m_step == Step::Open)
        m_pumpAgain = true; // data may have come with the shell's answer
}

// False means an error. True may still leave bytes in m_pendingWrite, for a later pump to send.
bool SshSession::writeToChannel()
{
    while (!m_pendingWrite.isEmpty()) {
        // At most 32768 bytes a call: if each is taken whole, 70000 bytes go as 32768, 32768 and
        // 4464. Only what was taken is removed below.
        const int n = ssh_channel_write(m_channel, m_pendingWrite.constData(),
                                        uint32_t(std::min<qsizetype>(m_pendingWrite.size(), 32768)));
        if (n < 0)
            return false;
        if (n == 0)
            break; // the server's window is full: its adjustment comes as a read
        m_pendingWrite.remove(0, n);
    }
    return true;
}

void SshSession::flushWrites()
{
    if (!writeToChannel())
        return finishClosed();
    if (ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING)
        ssh_blocking_flush(m_session, 0);
}

void SshSession::readChannel()
{
    if (m_held)
        return;
    const QPointer<SshSession> self(this);
    char buf[65536];
    bool ended = false; // error or end of file, after the last data
    bool drained = false;
    m_buffer.clear();
    // The size is looked at between rounds only, so a chunk can pass 65536: with 65535 bytes held,
    // one more round may add 65536 from each stream, 196607 in all.
    while (m_buffer.size() < kReadSlice) {
        // Standard error only when it holds something: at the end of the stream an empty one
        // answers "end of file" while standard output may still hold data.
        const int errorBytes = ssh_channel_poll(m_channel, 1);
        if (errorBytes > 0) {
            const int n = ssh_channel_read_nonblocking(m_channel, buf, sizeof buf, 1);
            if (n > 0)
                m_buffer.append(buf, n);
        }
        const int n = ssh_channel_read_nonblocking(m_channel, buf, sizeof buf, 0);
        if (n > 0) {
            m_buffer.append(buf, n);
            continue;
        }
        // Standard error had something, so look at both streams again before taking the channel as
        // empty.
        if (errorBytes > 0)
            continue;
        ended = n < 0;
        drained = true;
        break;
    }
    if (!m_buffer.isEmpty()) {
        // Both streams go to the owner as one chunk, and before the end is checked, so that the
        // last output of a shell arrives ahead of closed().
        const QByteArray chunk = m_buffer;
        m_buffer.clear();
        m_events->dataReceived(chunk);
        if (!self || m_step != Step::Open)
            return;
    }
    if (!drained) {
        schedulePump(); // the rest after the event loop's turn
        return;
    }
    // Reached only with the channel read empty, since closing earlier would lose what it still
    // held.
    if (ended || ssh_channel_is_eof(m_channel) || ssh_channel_is_closed(m_channel)
        || !ssh_is_connected(m_session))
        return finishClosed();
}

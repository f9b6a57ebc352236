#pragma once

#include "platform/transports/SshConnection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <memory>

class QObject;
struct ssh_key_struct;

// The SSH library, and the cryptography and Kerberos libraries it brings along, live in a
// module of their own that is loaded the first time a session starts or a key is read, so
// that a start-up of the program does not load and relocate them. SshConnection and
// SshPrivateKey are the program's side; everything that calls the library is in the module.
namespace sshmodule {

// What a session tells the connection that owns it (SshConnection's signals).
class SessionEvents
{
public:
    virtual void hostKeyReceived(const QString &fingerprint, bool *accept) = 0;
    // pseudoTerminal: the server gave the shell the pseudo-terminal asked for.
    virtual void established(bool pseudoTerminal) = 0;
    virtual void failed(int code, const QString &text) = 0;
    virtual void dataReceived(const QByteArray &data) = 0;
    virtual void closed() = 0;

protected:
    ~SessionEvents() = default;
};

// One session in the module; SshConnection hands each of its calls on to it. The session is
// a QObject child of the connection: a handler of one of its events may delete the
// connection, and the session then returns without touching itself again.
class Session
{
public:
    virtual ~Session() = default;
    virtual void start(int descriptor, const QString &host, int port, const SshConnection::Settings &settings) = 0;
    virtual void write(const QByteArray &data) = 0;
    virtual void flush(QDeadlineTimer deadline) = 0;
    virtual void setWindowSize(int columns, int rows) = 0;
    virtual void sendKeepAlive() = 0;
    virtual void setHeld(bool held) = 0;
    virtual void close() = 0;
    virtual void flushAndClose() = 0;
};

// The module's entry points, handed over as one table by its exported function.
struct Entry {
    // A new idle session that reports to events; parent owns it.
    Session *(*createSession)(SessionEvents *events, QObject *parent);
    // The key in file opened with passphrase (empty: none); null when the library refuses it.
    std::shared_ptr<ssh_key_struct> (*loadPrivateKey)(const QByteArray &file, const QByteArray &passphrase);
};

// The name under which the module exports `const Entry *name()`.
inline constexpr char kEntryName[] = "zelmorSshModule";

// Loads the module the first time; null when it cannot be loaded, with a sentence saying so
// in *error (given once more on every later call).
const Entry *entry(QString *error = nullptr);

// Where the module is looked for: the program's library folder beside its bin/.
QString modulePath();

// Looks for the module at path from now on (an empty path: the usual place again); the next
// entry() loads it from there. A module loaded before stays loaded for the sessions using it.
void setModulePath(const QString &path);

} // namespace sshmodule

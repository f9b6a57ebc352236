/*
 * Decides by a file lock whether this process is the first one, and passes a later start's command
 * line to the first over a local socket. The lock test comes first, because winning the lock is
 * also what starts the listening. On the holder's side a connection is read until its frame is
 * complete, the message is queued, the sender is answered and messageQueued tells the owner to
 * call takeMessage. On the sender's side handOff builds the frame and waits in a local event loop
 * for the answer byte or the deadline.
 */
#include "shell/SingleInstance.h"

#include "foundation/BlankText.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsLogger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char kAcknowledge = '\x06';
const QString kActivate = QStringLiteral("activate");

// The command line as the running instance must see it: trimmed, and a relative name of an
// existing file (one pair of surrounding quotes aside) made absolute, since the running
// instance has another current folder.
QString handedCommand(const QString &commandLine)
{
    const QString command = trimBlanks(commandLine);
    // A lone quote character would match as both start and end, hence the minimum of two.
    const bool quoted = command.size() >= 2 && command.startsWith(u'"') && command.endsWith(u'"');
    const QString name = quoted ? command.mid(1, command.size() - 2) : command;
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return command;
    const QFileInfo file(name);
    // Anything that names no existing file, such as an option, is passed on unchanged. From the
    // folder /home/u, an existing "a.ztf" in quotes becomes "/home/u/a.ztf", still in quotes.
    if (!file.isFile())
        return command;
    const QString absolute = file.absoluteFilePath();
    return quoted ? QLatin1Char('"') + absolute + QLatin1Char('"') : absolute;
}

void dropConnection(QLocalSocket *socket)
{
    socket->abort();
    // Deletion is deferred because this runs inside slots called by the socket's or its timer's
    // own signals.
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString &configFolder, const QString &runtimeFolder,
                               QObject *parent)
    : QObject(parent)
{
    const QString config = configFolder.isEmpty() ? ProgramLocations::configDirectory() : configFolder;
    const QString runtime = runtimeFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        : runtimeFolder;
    // The canonical path is empty when the folder does not exist, and it resolves links, so two
    // routes to one folder give the same lock. On the early return m_base stays empty, which later
    // turns the instance test off.
    const QString canonical = QFileInfo(config).canonicalFilePath();
    if (canonical.isEmpty() || runtime.isEmpty()) {
        objLogger.warn(QStringLiteral("START - no runtime or configuration folder: single instance not checked"));
        return;
    }
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
    m_base = QDir(runtime).filePath(QStringLiteral("zelmor-")
                                    + QString::fromLatin1(digest.toHex().left(16)));
}

SingleInstance::~SingleInstance()
{
    // The server closes before the lock is released. In the other order a new holder could already
    // have made its socket under the same path, and this close could remove it.
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::anotherInstanceRunning()
{
    if (m_holding || m_base.isEmpty())
        return false;
    if (m_lockFd < 0) {
        // O_CLOEXEC keeps programs started from here from inheriting the descriptor; otherwise one
        // of them could keep the lock after this process has ended. When the lock is refused the
        // descriptor stays open, and a later call tries again on it.
        m_lockFd = ::open(QFile::encodeName(lockFilePath()).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0) {
            objLogger.warn(QStringLiteral("START - cannot open the instance lock: ") + lockFilePath());
            return false;
        }
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        m_holding = true;
        listen();
        return false;
    }
    // Only a lock held elsewhere counts as another instance. After any other failure the start
    // goes on without the lock.
    return errno == EWOULDBLOCK;
}

void SingleInstance::listen()
{
    // The lock is already held here, so a socket file at this path is a leftover that would make
    // listen() fail.
    QLocalServer::removeServer(serverPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(serverPath()))
        objLogger.warn(QStringLiteral("START - cannot listen for other instances: ") + m_server->errorString());
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Room for exactly one largest frame: 4 + 65536 = 65540 bytes.
        socket->setReadBufferSize(4 + maxFrameBytes);
        auto *limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, [socket] { dropConnection(socket); });
        limit->start(m_connectionTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
        // Data that arrived before readyRead was connected would raise no signal here, so it is
        // read directly.
        if (socket->bytesAvailable() > 0)
            readFrame(socket);
    }
}

void SingleInstance::readFrame(QLocalSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    if (socket->bytesAvailable() < 4)
        return;
    uchar header[4];
    // The length is only peeked at, so an incomplete frame stays whole in the buffer and the next
    // readyRead starts over. A bare "activate" needs 4 + 8 = 12 bytes; with 10 there, the method
    // waits.
    socket->peek(reinterpret_cast<char *>(header), 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > quint32(maxFrameBytes)) {
        dropConnection(socket);
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(length))
        return;
    socket->read(4);
    const QByteArray payload = socket->read(length);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(payload);
    QString message;
    if (decoder.hasError()) {
        dropConnection(socket);
        return;
    }
    // The word must stand alone or be followed by a line feed. "activate", a line feed and "a.ztf"
    // give the message "a.ztf"; "activatea.ztf" is dropped.
    if (text == kActivate) {
        message.clear();
    } else if (text.startsWith(kActivate + QLatin1Char('\n'))) {
        message = text.mid(kActivate.size() + 1);
    } else {
        dropConnection(socket);
        return;
    }
    // Queued before the answer is written, so an acknowledged command is already in the queue. The
    // signal comes last, when the socket is no longer needed.
    m_messages.enqueue(message);
    socket->setProperty("answered", true);
    socket->write(&kAcknowledge, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit messageQueued();
}

std::optional<QString> SingleInstance::takeMessage()
{
    if (m_messages.isEmpty())
        return std::nullopt;
    return m_messages.dequeue();
}

QString SingleInstance::frameText(const QString &commandLine)
{
    const QString command = trimBlanks(commandLine);
    return command.isEmpty() ? kActivate : kActivate + QLatin1Char('\n') + command;
}

SingleInstance::HandOffResult SingleInstance::handOff(const QString &commandLine)
{
    const QByteArray payload = frameText(handedCommand(commandLine)).toUtf8();
    // The limit counts UTF-8 bytes, including the nine of "activate" and the line feed, which
    // leaves 65527 for the command.
    if (payload.size() > maxFrameBytes)
        return TooLong;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;

    // No window exists in a second instance: a small loop of its own waits for the answer.
    QLocalSocket socket;
    QEventLoop loop;
    bool finished = false;
    bool acknowledged = false;
    const auto finish = [&](bool ok) {
        finished = true;
        acknowledged = ok;
        loop.quit();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, [&] { finish(false); });
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(20);
    connect(&retry, &QTimer::timeout, &loop, [&] { socket.connectToServer(serverPath()); });
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(frame); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (!finished)
            finish(socket.read(1) == QByteArray(1, kAcknowledge));
    });
    // An error after the result is known is ignored. If the holder closes while its answer is
    // still unread, the readyRead handler decides, not this one.
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        if (finished)
            return;
        // The holder may not listen yet: try again until the deadline.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            retry.start();
        else if (socket.bytesAvailable() == 0)
            finish(false);
    });
    deadline.start(m_handOffTimeoutMs);
    socket.connectToServer(serverPath());
    // connectToServer can report its outcome before the loop runs, and a quit() made then would
    // have no effect on exec().
    if (!finished)
        loop.exec();
    socket.abort();
    return acknowledged ? HandedOff : NotTaken;
}

namespace {
// Becomes null when the application object deletes its child, so no dangling pointer remains.
QPointer<SingleInstance> g_programInstance;
}

SingleInstance &ProgramInstance()
{
    if (!g_programInstance)
        g_programInstance = new SingleInstance(QString(), QString(), QCoreApplication::instance());
    return *g_programInstance;
}

void ResetProgramInstance()
{
    delete g_programInstance.data();
}

// bench: network.ssh and network.raw, MB/s of our reader against ssh / socat in the same run:
// rounds of ours and of the peer in turn, each figure the median of its rounds.
#include "bench/BenchRuns.h"
#include "platform/transports/NetworkClient.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace peers;

namespace {

// Measures how fast NetworkClient drains a stream from a server on the loopback address, next to a
// command-line program reading the same amount. Each of the two benchmarks starts its own server,
// then alternates readAll on a new client with peerSeconds on the peer program. A stream ends when
// the far end closes, so the servers must close once everything is sent. A failed round of ours
// ends that benchmark, while a failed peer round is only left out of the median.
constexpr qint64 kRawBytes = 256ll * 1024 * 1024;
constexpr qint64 kSshBytes = 32ll * 1024 * 1024;
constexpr int kRounds = 7;

// The flag ok is set only by a disconnection, so a refused connection or a timeout leaves it false
// and the other two values must not be used.
struct Outcome {
    qint64 bytes = 0;
    double seconds = 0;
    bool ok = false;
};

// Connects, optionally types a command, and reads everything until the far end goes.
Outcome readAll(NetworkClient &client, quint16 port, const QByteArray &command)
{
    Outcome out;
    QEventLoop loop;
    QElapsedTimer clock;
    // The handlers hold references to this call's locals and stay connected to the client, so a
    // client serves one call only. This one runs directly within the signal, which lets it answer
    // through the pointer; the key of a server just started is accepted unseen.
    QObject::connect(&client, &NetworkClient::hostKeyReceived, [](const QString &, bool *accept) { *accept = true; });
    QObject::connect(&client, &NetworkClient::connectCompleted, [&](int code, const QString &text) {
        if (code != 0) {
            std::fprintf(stderr, "connect failed: %d %s\n", code, qPrintable(text));
            loop.quit();
        } else if (!command.isEmpty()) {
            client.write(command);
        }
    });
    // Counts what read returned, not what the signal announced.
    QObject::connect(&client, &NetworkClient::dataArrived, [&](qint64 count) { out.bytes += client.read(count).size(); });
    QObject::connect(&client, &NetworkClient::disconnected, [&] {
        out.seconds = clock.nsecsElapsed() / 1e9;
        out.ok = true;
        loop.quit();
    });
    // With the loop as its context the timer dies with it, so a round that ended early leaves
    // nothing to fire into a later one.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // Started before connecting: set-up and login count for ours as they do for the peer's
    // process.
    clock.start();
    client.connectToHost("127.0.0.1", port);
    loop.exec();
    return out;
}

double peerSeconds(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    // Waiting also fails when the program could not start. The callers drop the -1 by taking only
    // positive times.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

void report(const char *name, double ours, double peer)
{
    // The peer's median is 0 when all its rounds failed, and the ratio is then printed as 0.
    std::printf("bench: %s ours=%.1f peer=%.1f unit=MB/s ratio=%.2f target=0.5\n", name, ours, peer,
                peer > 0 ? ours / peer : 0.0);
    std::fflush(stdout);
}

bool benchRaw()
{
    // socat serves kRawBytes of zeros to every connection.
    PeerProcess source;
    QTemporaryDir dir;
    const quint16 port = freeLoopbackPort();
    QString error;
    // With fork the listener outlives each connection, so one socat serves both sides in all
    // rounds; readbytes makes each connection end after 268,435,456 bytes, which is what ends
    // readAll.
    if (!source.start("socat", {"-u", QStringLiteral("FILE:/dev/zero,readbytes=%1").arg(kRawBytes),
                                QStringLiteral("TCP4-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port)},
                      dir.path() + "/socat.log", &error)
        || !source.waitForPort(port, 5000, &error)) {
        std::fprintf(stderr, "raw source: %s\n", qPrintable(error));
        return false;
    }
    std::vector<double> ours, peer;
    for (int i = 0; i < kRounds; ++i) {
        NetworkClient client;
        client.setProtocol(NetworkClient::RawTcp);
        const Outcome o = readAll(client, port, {});
        // Nothing but the zeros travels here, so the count must match exactly.
        if (!o.ok || o.bytes != kRawBytes) {
            std::fprintf(stderr, "raw: read %lld of %lld bytes\n", o.bytes, kRawBytes);
            return false;
        }
        // Megabytes are decimal: 268,435,456 bytes in half a second give 536.9 MB/s.
        ours.push_back(o.bytes / o.seconds / 1e6);
        const double s = peerSeconds("socat", {"-u", QStringLiteral("TCP4:127.0.0.1:%1").arg(port), "OPEN:/dev/null"});
        if (s > 0)
            peer.push_back(kRawBytes / s / 1e6);
    }
    report("network.raw", bench::median(ours), bench::median(peer));
    return true;
}

bool benchSsh()
{
    QString error;
    if (!TestAccount::ensure(&error)) {
        std::fprintf(stderr, "ssh: %s\n", qPrintable(error));
        return false;
    }
    SshdPeer sshd;
    QTemporaryDir keys;
    const QString key = keys.path() + "/id";
    if (!runToCompletion("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}, 10000, &error)
        || !sshd.start(&error)) {
        std::fprintf(stderr, "ssh: %s\n", qPrintable(error));
        return false;
    }
    const QString keysDir = sshd.folder() + "/authorized_keys";
    QDir().mkpath(keysDir);
    // Others may read and enter but not write: sshd reads the keys with the account's rights, and
    // by default refuses key files that others could change.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                      | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(sshd.folder(), open);
    QFile::setPermissions(keysDir, open);
    // The key is for ssh alone, filed under the account's name; our client logs in with the
    // password.
    QFile::copy(key + ".pub", keysDir + "/" + TestAccount::name());
    QFile::setPermissions(keysDir + "/" + TestAccount::name(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // Both read the same stream through a pty: ssh -tt runs the command on one, our client
    // types it into its shell (whose pty it asked for) and the shell then leaves.
    const QString stream = QStringLiteral("head -c %1 /dev/zero").arg(kSshBytes);
    std::vector<double> ours, peer;
    for (int i = 0; i < kRounds; ++i) {
        NetworkClient client;
        client.setProtocol(NetworkClient::Ssh2);
        client.setLogin(TestAccount::name());
        client.setPassword(TestAccount::password());
        // The exec puts head in the shell's place, so the session closes when head ends. Otherwise
        // the shell would return to its prompt and readAll would wait for its timeout.
        const Outcome o = readAll(client, sshd.port(), "exec " + stream.toLatin1() + "\n");
        // The terminal also carries the prompt and the echoed command, so more than 33,554,432
        // bytes is normal and only fewer is a failure. The rate counts just the stream.
        if (!o.ok || o.bytes < kSshBytes) {
            std::fprintf(stderr, "ssh: read %lld of %lld bytes\n", o.bytes, kSshBytes);
            return false;
        }
        ours.push_back(kSshBytes / o.seconds / 1e6);
        // The empty configuration keeps the user's own settings out, BatchMode fails instead of
        // asking, and the host key is neither checked nor remembered.
        const double s = peerSeconds("ssh", {"-tt", "-F", "/dev/null", "-p", QString::number(sshd.port()), "-i", key,
                                             "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no", "-o",
                                             "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                                             TestAccount::name() + "@127.0.0.1", stream});
        if (s > 0)
            peer.push_back(kSshBytes / s / 1e6);
    }
    report("network.ssh", bench::median(ours), bench::median(peer));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both results are stored before they are combined, so a failed raw part does not skip the ssh
    // part.
    const bool raw = benchRaw();
    const bool ssh = benchSsh();
    return raw && ssh ? 0 : 1;
}

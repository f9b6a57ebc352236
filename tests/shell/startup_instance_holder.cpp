// The first instance for the hand-off tests: holds the program instance of the folders in its
// environment and prints every queued message as one line, "message [<text>]".
// With --no-ack it holds the lock and listens, but never answers.
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance;
    if (app.arguments().contains(QStringLiteral("--no-ack"))) {
        // The lock as the program takes it, held until the process ends.
        const int lock = ::open(QFile::encodeName(instance.lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
            return 2;
        QLocalServer::removeServer(instance.serverPath());
        QLocalServer server;
        if (!server.listen(instance.serverPath()))
            return 2;
        std::printf("listening\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (instance.anotherInstanceRunning() || !instance.holdsLock())
        return 2;
    QObject::connect(&instance, &SingleInstance::messageQueued, [&] {
        while (const std::optional<QString> m = instance.takeMessage())
            std::printf("message [%s]\n", m->toUtf8().constData());
        std::fflush(stdout);
    });
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}

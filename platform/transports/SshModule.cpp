/*
 * Finds and loads the SSH module on first demand and keeps its entry table, or the reason for the
 * failure, for later callers. One mutex guards the shared loader state, and setModulePath() clears
 * the result so that the next entry() tries again.
 */
#include "platform/transports/SshModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace sshmodule {

namespace {

using EntryFunction = const Entry *(*)();

struct Loader {
    QMutex mutex;
    QString path; // empty: the usual place
    const Entry *entry = nullptr;
    QString error;
    bool tried = false;
};

Loader &loader()
{
    static Loader l;
    return l;
}

} // namespace

QString modulePath()
{
    Loader &l = loader();
    QMutexLocker lock(&l.mutex);
    if (!l.path.isEmpty())
        return l.path;
    // With the program in /opt/app/bin this gives /opt/app/lib/libplatform_transports_ssh.so.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/libplatform_transports_ssh.so");
}

void setModulePath(const QString &path)
{
    Loader &l = loader();
    QMutexLocker lock(&l.mutex);
    l.path = path;
    l.entry = nullptr;
    l.error.clear();
    l.tried = false;
}

const Entry *entry(QString *error)
{
    // Fetched before the lock is taken: modulePath() locks the same non-recursive mutex and would
    // deadlock inside it.
    const QString path = modulePath();
    Loader &l = loader();
    QMutexLocker lock(&l.mutex);
    if (!l.tried) {
        // Set before the attempt, so a failure is remembered too and not retried on each call.
        l.tried = true;
        QLibrary library(path);
        // Sessions and keys made by the module outlive this object: never unloaded.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        EntryFunction function = nullptr;
        if (!library.load())
            l.error = library.errorString();
        else if (!(function = reinterpret_cast<EntryFunction>(library.resolve(kEntryName))))
            l.error = library.errorString();
        else if (!(l.entry = function()))
            l.error = QStringLiteral("%1 gives no entry table").arg(path);
        if (!l.entry)
            l.error = QStringLiteral("SSH is not available: its module cannot be loaded (%1).").arg(l.error);
    }
    // After a successful load this clears the caller's string.
    if (error)
        *error = l.error;
    return l.entry;
}

} // namespace sshmodule

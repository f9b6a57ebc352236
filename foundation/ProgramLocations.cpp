/*
 * Works out where the program keeps its data, configuration, state and shared files. For the first
 * three, a ZELMOR_ environment variable comes first, then the XDG base directory, then its default
 * below the home folder. The ...Path methods only compute a path, while the matching ...Directory
 * methods also create the folder and return an empty text when that fails. unusableReason()
 * explains such a failure in the system's words.
 */
#include "foundation/ProgramLocations.h"

#include "foundation/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// When not empty, this takes the place of the computed data directory in
// applicationDataDirectory().
QString ApplicationDataDirectory;

namespace {

const char *const kVendorApp = "Drovane/Zelmor";

QString fromEnv(const char *name)
{
    return QDir::cleanPath(qEnvironmentVariable(name));
}

// $XDG_<kind>_HOME, or its documented default below the home folder.
QString xdgHome(const char *variable, const char *fallback)
{
    // A relative value is ignored, as the XDG specification asks, and the default is used.
    const QString v = qEnvironmentVariable(variable);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::homePath() + '/' + fallback;
}

QString ensured(const QString &path)
{
    return ProgramLocations::ensureDirectory(path) ? path : QString();
}

} // namespace

// Creates missing parents first by calling itself, so each level is made owner-only. A folder that
// exists already is accepted with the mode it has.
bool ProgramLocations::ensureDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QFileInfo info(clean);
    if (info.isDir())
        return true;
    // Something other than a folder has this name, so no folder can be made here.
    if (info.exists())
        return false;
    const QString parent = info.absolutePath();
    // The root folder is its own parent; the comparison ends the recursion there.
    if (parent != clean && !ensureDirectory(parent))
        return false;
    // makeFolder also fails when another process has just made the folder, so a second look
    // decides.
    if (!OwnerOnlyFiles::makeFolder(clean) && !QFileInfo(clean).isDir())
        return false;
    return QFile::setPermissions(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramLocations::dataPath()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_DATA_DIR"))
        return fromEnv("ZELMOR_DATA_DIR");
    return xdgHome("XDG_DATA_HOME", ".local/share") + '/' + kVendorApp;
}

QString ProgramLocations::configPath()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_CONFIG_DIR"))
        return fromEnv("ZELMOR_CONFIG_DIR");
    return xdgHome("XDG_CONFIG_HOME", ".config") + '/' + kVendorApp;
}

QString ProgramLocations::statePath()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_STATE_DIR"))
        return fromEnv("ZELMOR_STATE_DIR");
    // State follows an overridden configuration folder, so setting that one variable moves both.
    if (!qEnvironmentVariableIsEmpty("ZELMOR_CONFIG_DIR"))
        return fromEnv("ZELMOR_CONFIG_DIR");
    return xdgHome("XDG_STATE_HOME", ".local/state") + '/' + kVendorApp;
}

QString ProgramLocations::dataDirectory()
{
    return ensured(dataPath());
}

QString ProgramLocations::configDirectory()
{
    return ensured(configPath());
}

QString ProgramLocations::stateDirectory()
{
    return ensured(statePath());
}

// An empty result means that the folder is usable; asking may create it.
QString ProgramLocations::unusableReason(const QString &path)
{
    const auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    if (path.isEmpty())
        return reason(ENOENT);
    const QByteArray name = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath()));
    if (!ensureDirectory(path)) {
        // What stands in the way: the nearest part of the path that is there (a file, or a
        // folder in which no folder can be made), or the part that cannot be looked into.
        QByteArray at = name;
        struct stat info;
        // Climbs one level for each part that does not exist: with only /a present, /a/b/c leads
        // to /a/b and then to /a. Any other error, or reaching "/", ends the climb with that error
        // as the reason.
        while (::stat(at.constData(), &info) != 0) {
            if (errno != ENOENT || at == "/")
                return reason(errno);
            at = QFile::encodeName(QFileInfo(QFile::decodeName(at)).absolutePath());
        }
        if (!S_ISDIR(info.st_mode))
            return reason(ENOTDIR);
        // Making an entry in a folder needs both write and search permission.
        if (::access(at.constData(), W_OK | X_OK) != 0)
            return reason(errno);
        // The nearest folder looks usable and yet creation failed, so the general refusal is
        // reported.
        return reason(EACCES);
    }
    // An existing folder passes ensureDirectory() whatever its mode, so access is tested
    // separately.
    if (::access(name.constData(), R_OK | W_OK | X_OK) != 0)
        return reason(errno);
    return QString();
}

QString ProgramLocations::sharedFilesDirectory()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_SHARE_DIR"))
        return fromEnv("ZELMOR_SHARE_DIR");
    QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty()) {
        // Before the application object exists: the executable's own link.
        exeDir = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath();
    }
    // Relative to the executable, so an installed tree can be moved as a whole: /opt/x/bin leads
    // to /opt/x/share/zelmor.
    return QDir::cleanPath(exeDir + "/../share/zelmor");
}

QString ProgramLocations::applicationDataDirectory()
{
    // The override is returned as it stands, without being created; only the computed folder is
    // ensured.
    return ApplicationDataDirectory.isEmpty() ? dataDirectory() : ApplicationDataDirectory;
}

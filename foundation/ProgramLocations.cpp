#include "foundation/ProgramLocations.h"

#include "foundation/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

bool ProgramLocations::ensureDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QFileInfo info(clean);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = info.absolutePath();
    if (parent != clean && !ensureDirectory(parent))
        return false;
    if (!OwnerOnlyFiles::makeFolder(clean) && !QFileInfo(clean).isDir())
        return false;
    return QFile::setPermissions(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramLocations::dataDirectory()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_DATA_DIR"))
        return ensured(fromEnv("ZELMOR_DATA_DIR"));
    return ensured(xdgHome("XDG_DATA_HOME", ".local/share") + '/' + kVendorApp);
}

QString ProgramLocations::configDirectory()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_CONFIG_DIR"))
        return ensured(fromEnv("ZELMOR_CONFIG_DIR"));
    return ensured(xdgHome("XDG_CONFIG_HOME", ".config") + '/' + kVendorApp);
}

QString ProgramLocations::stateDirectory()
{
    if (!qEnvironmentVariableIsEmpty("ZELMOR_STATE_DIR"))
        return ensured(fromEnv("ZELMOR_STATE_DIR"));
    if (!qEnvironmentVariableIsEmpty("ZELMOR_CONFIG_DIR"))
        return ensured(fromEnv("ZELMOR_CONFIG_DIR"));
    return ensured(xdgHome("XDG_STATE_HOME", ".local/state") + '/' + kVendorApp);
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
    return QDir::cleanPath(exeDir + "/../share/zelmor");
}

QString ProgramLocations::applicationDataDirectory()
{
    return ApplicationDataDirectory.isEmpty() ? dataDirectory() : ApplicationDataDirectory;
}

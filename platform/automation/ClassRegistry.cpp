/*
 * Turns a ProgID into a new object by finding its factory under the lower-cased name, and loads
 * the library that supplies the factory on first demand. createObject() looks in m_factories,
 * falls back on loadFromManifest(), which runs the library's registration function, and then looks
 * again. One non-recursive mutex guards both maps and the manifest state. It is released before
 * registration functions and factories run, because these may call back into the registry and
 * would otherwise deadlock.
 */
#include "platform/automation/ClassRegistry.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace automation {

namespace {

QString executableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Qt knows the application's folder only through the application object; without one, the
    // Linux link to the running binary is resolved instead.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString defaultManifestDirectory()
{
    // A variable set to the empty string counts as unset. For a program in /opt/x/bin the default
    // then becomes /opt/x/share/zelmor/classes.
    QString share = qEnvironmentVariable("ZELMOR_SHARE_DIR");
    if (share.isEmpty())
        share = QDir::cleanPath(executableDirectory() + QStringLiteral("/../share/zelmor"));
    return share + QStringLiteral("/classes");
}

[[noreturn]] void cannotCreate(const QString &progId)
{
    // The message quotes the ProgID as the caller spelled it, not the lower-case key.
    throw AutomationError(Errors::CannotCreateObject,
                          AutomationError::standardDescription(Errors::CannotCreateObject)
                              + QStringLiteral(": '") + progId + QLatin1Char('\''));
}

// The file to load for a library named in a manifest.
QString resolveLibrary(const QString &name, const QString &manifestDirectory)
{
    if (QDir::isAbsolutePath(name))
        return name;
    // Relative to the folder of the manifests, not to the working directory.
    if (name.contains(QLatin1Char('/')))
        return QDir(manifestDirectory).absoluteFilePath(name);
    const QString beside = QDir::cleanPath(executableDirectory() + QStringLiteral("/../lib/") + name);
    // Decided while the manifests are read and then remembered, so a file added to lib later is
    // not noticed until they are read again.
    if (QFileInfo::exists(beside))
        return beside;
    return name; // the system's library path
}

} // namespace

ClassRegistry::ClassRegistry() = default;

ClassRegistry &ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(const QString &progId, ObjectFactory factory)
{
    QMutexLocker lock(&m_mutex);
    m_factories.insert(progId.toLower(), std::move(factory));
}

void ClassRegistry::unregisterClass(const QString &progId)
{
    QMutexLocker lock(&m_mutex);
    // A ProgID that a manifest names can come back: the next createObject() finds no factory and
    // runs the library's registration function again.
    m_factories.remove(progId.toLower());
}

void ClassRegistry::registerLibrary(RegisterClassesFunction function)
{
    if (function)
        function(*this);
}

bool ClassRegistry::isRegistered(const QString &progId) const
{
    QMutexLocker lock(&m_mutex);
    // Sees just the factories present now. A class known from a manifest alone gives false until
    // its library has been loaded.
    return m_factories.contains(progId.toLower());
}

QStringList ClassRegistry::progIds() const
{
    QMutexLocker lock(&m_mutex);
    return m_factories.keys();
}

ObjectRef ClassRegistry::createObject(const QString &progId)
{
    const QString key = progId.trimmed().toLower();
    ObjectFactory factory;
    {
        QMutexLocker lock(&m_mutex);
        // Copied out under the lock, so the factory can run unlocked and outlives a concurrent
        // unregisterClass().
        factory = m_factories.value(key);
    }
    // Success here means that the registration function ran, not that it registered this ProgID,
    // hence the second lookup and the check after it.
    if (!factory && loadFromManifest(key)) {
        QMutexLocker lock(&m_mutex);
        factory = m_factories.value(key);
    }
    if (!factory)
        cannotCreate(progId);
    ObjectRef object = factory();
    if (!object)
        cannotCreate(progId);
    return object;
}

QString ClassRegistry::manifestDirectory() const
{
    QMutexLocker lock(&m_mutex);
    return m_manifestDirectory.isEmpty() ? defaultManifestDirectory() : m_manifestDirectory;
}

void ClassRegistry::setManifestDirectory(const QString &directory)
{
    QMutexLocker lock(&m_mutex);
    m_manifestDirectory = directory;
    // Factories that are already registered stay; just the names read from manifests are
    // forgotten.
    m_manifestsRead = false;
    m_manifestLibraries.clear();
}

void ClassRegistry::readManifests()
{
    // Runs with m_mutex held by loadFromManifest(). Calling manifestDirectory() here would lock
    // the mutex a second time and deadlock.
    const QString directory = m_manifestDirectory.isEmpty() ? defaultManifestDirectory() : m_manifestDirectory;
    const QDir dir(directory);
    // The order by name matters because the first entry for a ProgID wins: a.classes takes
    // precedence over b.classes.
    const QStringList files = dir.entryList({QStringLiteral("*.classes")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(dir.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Splits at the first white space alone, so a library file name may itself contain
            // blanks.
            const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
            if (blank < 0)
                continue;
            const QString progId = line.left(blank).toLower();
            const QString library = line.mid(blank).trimmed();
            if (!library.isEmpty() && !m_manifestLibraries.contains(progId))
                m_manifestLibraries.insert(progId, resolveLibrary(library, directory));
        }
    }
    // Set even when the folder is missing or empty, so that unknown ProgIDs do not scan the disk
    // again and again.
    m_manifestsRead = true;
}

bool ClassRegistry::loadFromManifest(const QString &key)
{
    QString libraryPath;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_manifestsRead)
            readManifests();
        libraryPath = m_manifestLibraries.value(key);
    }
    if (libraryPath.isEmpty())
        return false;
    // The library stays loaded: its factories and objects live on after this call.
    QLibrary library(libraryPath);
    // Has to come before resolve(), which loads the file implicitly.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto function = reinterpret_cast<RegisterClassesFunction>(library.resolve(RegisterFunctionName));
    // Covers a file that cannot be loaded as well as one without the exported function;
    // createObject() turns both into error 429.
    if (!function)
        return false;
    registerLibrary(function);
    return true;
}

ObjectRef CreateObject(const QString &progId)
{
    return ClassRegistry::instance().createObject(progId);
}

} // namespace automation

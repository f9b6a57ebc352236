#pragma once

#include "platform/automation/DispatchObject.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace automation {

class ClassRegistry;

// Makes a new object of a registered class.
using ObjectFactory = std::function<ObjectRef()>;
// The one function a shared library exports to register its classes, under the name
// in ClassRegistry::RegisterFunctionName (declare it with ZELMOR_AUTOMATION_CLASSES).
using RegisterClassesFunction = void (*)(ClassRegistry &registry);

// The ProgID registry: CreateObject("Library.Class") finds the class's factory here.
//
// Libraries whose classes scripts create are named in manifests: every file
// "<shipped files>/classes/*.classes" holds lines "ProgID library-file-name" (blank lines
// and lines starting with "#" are skipped). The shipped-files folder is
// $ZELMOR_SHARE_DIR, else <folder of the executable>/../share/zelmor. A library file name
// without a folder is looked for in <folder of the executable>/../lib, then in the
// system's library path. When CreateObject meets a ProgID that is not registered yet, the
// manifests are read (once), the library is loaded and its registration function runs;
// the library then stays loaded. A program that links a library directly registers its
// classes in-process with registerLibrary() instead.
//
// ProgIDs are compared without regard to case. Thread-safe.
class ClassRegistry
{
public:
    static constexpr const char *RegisterFunctionName = "zelmorRegisterClasses";

    static ClassRegistry &instance();

    // Registers (or replaces) the factory of progId.
    void registerClass(const QString &progId, ObjectFactory factory);
    void unregisterClass(const QString &progId);
    // Runs a library's registration function in-process.
    void registerLibrary(RegisterClassesFunction function);
    bool isRegistered(const QString &progId) const;
    QStringList progIds() const;

    // A new object of progId's class; raises AutomationError 429 ("ActiveX component can't
    // create object") for an unknown ProgID, a library that cannot be loaded or a factory
    // that gives no object.
    ObjectRef createObject(const QString &progId);

    // The folder of the manifests (default: <shipped files>/classes). Setting it makes
    // the next unknown ProgID read the manifests again.
    QString manifestDirectory() const;
    void setManifestDirectory(const QString &directory);

private:
    ClassRegistry();
    bool loadFromManifest(const QString &key);
    void readManifests();

    mutable QMutex m_mutex;
    QHash<QString, ObjectFactory> m_factories;   // key: ProgID in lower case
    QHash<QString, QString> m_manifestLibraries; // ProgID in lower case -> library file
    QString m_manifestDirectory;
    bool m_manifestsRead = false;
};

// CreateObject(progId) through the registry.
ObjectRef CreateObject(const QString &progId);

} // namespace automation

// Defines the registration function a library exports:
//   ZELMOR_AUTOMATION_CLASSES(registry) { registry.registerClass("Lib.Class", ...); }
// Every library exports the same name, so a program that links several of them directly
// must not call it: give the library a function of its own name as well
// (registerDvConverter2Classes) and hand that to ClassRegistry::registerLibrary().
#define ZELMOR_AUTOMATION_CLASSES(registry)                                                        \
    extern "C" __attribute__((visibility("default"))) void zelmorRegisterClasses(                  \
        automation::ClassRegistry &registry)

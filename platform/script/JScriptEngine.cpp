/*
 * Loads the JScript module on demand and makes engines through the one function resolved from it.
 * The outcome of the load, good or bad, is kept in a record guarded by a mutex, and later calls
 * reuse it until the path changes or setJScriptModulePath clears it.
 */
#include "platform/script/JScriptEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QtDebug>

namespace script {

namespace {

using CreateEngine = JScriptEngine *(*)();

// The module as last loaded (or not) from path.
struct Module {
    QString overridePath;
    QString path;
    CreateEngine create = nullptr;
    QString error;
    bool tried = false;
    QMutex lock;
};

Module &module()
{
    static Module m;
    return m;
}

} // namespace

QString jscriptModulePath()
{
    Module &m = module();
    QMutexLocker locker(&m.lock);
    if (!m.overridePath.isEmpty())
        return m.overridePath;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/libplatform_script_jscript.so");
}

void setJScriptModulePath(const QString &path)
{
    Module &m = module();
    QMutexLocker locker(&m.lock);
    m.overridePath = path;
    // Forces a new attempt even for the same path, so that an earlier failure does not stick.
    m.tried = false;
}

std::unique_ptr<JScriptEngine> createJScriptEngine(QString *error)
{
    // jscriptModulePath locks and releases the same non-recursive mutex, so it has to run before
    // the locker below; called under the lock it would wait for itself.
    const QString path = jscriptModulePath();
    Module &m = module();
    QMutexLocker locker(&m.lock);
    if (!m.tried || m.path != path) {
        m.tried = true;
        m.path = path;
        m.create = nullptr;
        m.error.clear();
        QLibrary library(path);
        // Engines it made may outlive any one control: never unloaded.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load())
            m.error = library.errorString();
        else if (!(m.create = reinterpret_cast<CreateEngine>(library.resolve("zelmorCreateJScriptEngine"))))
            m.error = library.errorString();
        if (!m.error.isEmpty())
            qWarning("script: the JScript engine cannot be loaded: %s", qPrintable(m.error));
    }
    if (error)
        *error = m.error;
    return std::unique_ptr<JScriptEngine>(m.create ? m.create() : nullptr);
}

} // namespace script

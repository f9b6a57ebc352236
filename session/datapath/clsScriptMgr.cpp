#include "session/datapath/clsScriptMgr.h"

#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "preferences/clsProgramPreferences.h"

#include <QFile>

namespace {

std::unique_ptr<script::ScriptControl> newEngine(const automation::ObjectRef &host)
{
    auto engine = std::make_unique<script::ScriptControl>();
    engine->setLanguage(QStringLiteral("VBScript"));
    engine->setAllowUI(true);
    engine->setUseSafeSubset(false);
    engine->reset();
    if (host)
        engine->addObject(QStringLiteral("Host"), host, true);
    return engine;
}

// A bare file name in the scripts folder; anything with a folder in it is refused.
bool scriptText(const QString &file, QString *text)
{
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file == ".."
        || file == ".")
        return false;
    QFile f(objPreferences.ScriptsDirectory + QLatin1Char('/') + file + QStringLiteral(".vbs"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromLatin1(f.readAll());
    return true;
}

} // namespace

QString clsScriptMgr::FunctionCall(const QString &name, const automation::ObjectRef &host)
{
    try {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QString file = dot < 0 ? name : name.left(dot);
        const QString function = dot < 0 ? QString() : name.mid(dot + 1);
        QString code;
        if (!scriptText(file, &code))
            return QString();
        auto engine = newEngine(host);
        if (!engine->addCode(code) || function.isEmpty())
            return QString();
        bool ok = false;
        const automation::Variant result = engine->run(function, {}, &ok);
        return ok ? automation::CStr(result) : QString();
    } catch (...) {
        return QString();
    }
}

QString clsScriptMgr::ExecuteStatement(const QString &code, const automation::ObjectRef &host)
{
    try {
        auto engine = newEngine(host);
        bool ok = false;
        const automation::Variant result = engine->eval(code, &ok);
        return ok ? automation::CStr(result) : QString();
    } catch (...) {
        return QString();
    }
}

clsScriptMgr &objScriptMgr()
{
    static clsScriptMgr manager;
    return manager;
}

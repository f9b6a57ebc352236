/*
 * Evaluates VBScript for a session and gives the result back as text. Both public calls hand
 * withEngine a lambda; withEngine chooses an engine, resets it, adds the host and runs the lambda
 * on it, and CStr turns the value into the returned string. The state shared between calls is the
 * cached engine SC, the nesting count m_depth and the time limit. Errors and time-outs reach the
 * user through signals connected when an engine is made, while the caller just gets an empty
 * string.
 */
#include "session/datapath/clsScriptMgr.h"

#include "foundation/clsFileIO.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QFile>

namespace {

constexpr int kMaxDepth = 8;
const QString kLineEnd = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("Scripting Error");

void showError(const script::ScriptError &e)
{
    const QString text = QStringLiteral("Scripting Error encountered") + kLineEnd + kLineEnd
        + QStringLiteral("Zelmor.Scripting error: ") + kLineEnd
        + QStringLiteral("Line:   ") + QString::number(e.line) + kLineEnd
        + QStringLiteral("Column: ") + QString::number(e.column) + kLineEnd
        + QStringLiteral("Source: ") + e.source + kLineEnd
        + QStringLiteral("Number: ") + QString::number(e.number) + kLineEnd
        + QStringLiteral("Description: ") + e.description + kLineEnd + kLineEnd + e.text;
    script::UserWait wait;
    ui::prompts().msgBox(text, ui::vbCritical, kTitle);
}

void showTimeout()
{
    script::UserWait wait;
    ui::prompts().msgBox(QStringLiteral("Scripting Error encountered") + kLineEnd + kLineEnd
                             + QStringLiteral("Zelmor.Scripting exceeded the allowed timeout."),
                         ui::vbCritical, kTitle);
}

// An engine set up in the manager's order, its boxes connected.
std::unique_ptr<script::ScriptControl> newEngine(int timeout)
{
    auto engine = std::make_unique<script::ScriptControl>();
    engine->setAllowUI(true);
    engine->setLanguage(QStringLiteral("VBScript"));
    engine->setUseSafeSubset(false);
    // A negative limit is not passed on, so the engine keeps its own default; 0 is passed like any
    // other value.
    if (timeout >= 0)
        engine->setTimeout(timeout);
    // The engine is also the context object of both connections, so they end with it and a nested
    // engine needs no disconnecting.
    QObject::connect(engine.get(), &script::ScriptControl::errorOccurred, engine.get(), &showError);
    QObject::connect(engine.get(), &script::ScriptControl::timedOut, engine.get(), &showTimeout);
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
    *text = clsFileIO::scriptText(f.readAll());
    return true;
}

} // namespace

clsScriptMgr::clsScriptMgr() = default;
clsScriptMgr::~clsScriptMgr() = default;

void clsScriptMgr::setTimeout(int msecs)
{
    // Kept for engines made later, and given at once to SC if it exists; a nested engine already
    // running keeps the limit it was made with.
    m_timeout = msecs;
    if (SC)
        SC->setTimeout(msecs);
}

// Runs body on a reset engine holding the host as "Host" (its members also as globals):
// the manager's own, or a second one while the manager's runs.
template<typename F>
QString clsScriptMgr::withEngine(const automation::ObjectRef &host, F &&body)
{
    // m_depth counts the calls in progress: the first enters at 0 and the eighth at 7, so a ninth
    // inside them finds 8 and returns empty.
    if (m_depth >= kMaxDepth)
        return QString();
    if (!SC)
        SC = newEngine(m_timeout);
    std::unique_ptr<script::ScriptControl> nested;
    script::ScriptControl *engine = SC.get();
    // Resetting SC now would pull the code from under the script it is running. SC stays busy
    // during nested calls, so each deeper level gets an engine of its own, freed on return.
    if (engine->isRunning()) {
        nested = newEngine(m_timeout);
        engine = nested.get();
    }
    ++m_depth;
    QString result;
    try {
        engine->reset();
        // Added after the reset, which would otherwise clear the host away again.
        if (host)
            engine->addObject(QStringLiteral("Host"), host, true);
        result = body(*engine);
    } catch (...) {
        // Catching everything lets the decrement below run; an escaping exception would use up one
        // nesting level for good.
        result.clear();
    }
    --m_depth;
    return result;
}

QString clsScriptMgr::FunctionCall(const QString &SCCmd, const automation::ObjectRef &ScriptHostInterface)
{
    // "report.Total(3)" splits at index 6 into the file "report" and the expression "Total(3)";
    // later points stay in the expression.
    const qsizetype dot = SCCmd.indexOf(QLatin1Char('.'));
    const QString file = dot < 0 ? SCCmd : SCCmd.left(dot);
    const QString expression = dot < 0 ? QString() : SCCmd.mid(dot + 1);
    QString code;
    if (!scriptText(file, &code) || code.isEmpty())
        return QString();
    return withEngine(ScriptHostInterface, [&](script::ScriptControl &engine) {
        // Without an expression the file's code has still been loaded and run, but the result is
        // empty.
        if (!engine.addCode(code) || expression.isEmpty())
            return QString();
        bool ok = false;
        const automation::Variant value = engine.eval(expression, &ok);
        return ok ? automation::CStr(value) : QString();
    });
}

QString clsScriptMgr::ExecuteStatement(const QString &SCCmd, const automation::ObjectRef &ScriptHostInterface)
{
    return withEngine(ScriptHostInterface, [&](script::ScriptControl &engine) {
        bool ok = false;
        const automation::Variant value = engine.eval(SCCmd, &ok);
        return ok ? automation::CStr(value) : QString();
    });
}

clsScriptMgr &objScriptMgr()
{
    static clsScriptMgr manager;
    return manager;
}

/*
 * Gives the program one script host over two interpreters and turns their outcomes into Qt
 * signals. m_jscript picks the engine; addCode, eval and run pass through guarded, which counts
 * nesting and runs the clock, and then afterCall, which emits errorOccurred or timedOut once the
 * outermost call has ended. VBScript's CreateObject and the JScript object factory both lead to
 * createObject. While m_running is above 0, reset and setLanguage refuse to act.
 */
#include "platform/script/ScriptControl.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/script/JScriptEngine.h"

namespace script {

using automation::ObjectRef;
using automation::Variant;

ScriptControl::ScriptControl(QObject *parent) : QObject(parent)
{
    m_vb = std::make_unique<ScriptEngine>();
    configureVBScript();
}

// Defined here because the header only forward-declares JScriptEngine, and unique_ptr needs the
// complete type to delete it.
ScriptControl::~ScriptControl() = default;

QString ScriptControl::language() const
{
    return m_jscript ? QStringLiteral("JScript") : QStringLiteral("VBScript");
}

bool ScriptControl::setLanguage(const QString &language)
{
    if (m_running) return false;
    bool jscript = false;
    if (language.compare(u"VBScript", Qt::CaseInsensitive) == 0) jscript = false;
    else if (language.compare(u"JScript", Qt::CaseInsensitive) == 0) jscript = true;
    else return false;
    if (jscript && !m_js) {
        // The engine comes from a module; without it the language stays as it was.
        QString why;
        // Made on the first switch to JScript and then kept, so a later switch back only resets
        // it.
        m_js = createJScriptEngine(&why);
        if (!m_js) {
            m_error = ScriptError{automation::Errors::CannotCreateObject, QStringLiteral("ScriptControl"),
                                  QStringLiteral("%1 (the JScript engine cannot be loaded: %2)")
                                      .arg(automation::AutomationError::standardDescription(
                                               automation::Errors::CannotCreateObject),
                                           why),
                                  {}, 0, 0};
            emit errorOccurred(m_error);
            return false;
        }
        m_js->setObjectFactory([this](const QString &progId) { return createObject(progId); });
    }
    // Set only once the engine exists, as the methods that go by this flag use m_js unchecked.
    m_jscript = jscript;
    return reset();
}

ObjectRef ScriptControl::createObject(const QString &progId) const
{
    if (m_safeSubset && progId.compare(u"Scripting.FileSystemObject", Qt::CaseInsensitive) == 0)
        automation::raiseError(automation::Errors::CannotCreateObject);
    return automation::CreateObject(progId);
}

void ScriptControl::configureVBScript()
{
    ScriptLibrary &lib = m_vb->library();
    lib.addFunction(QStringLiteral("CreateObject"), 1, 2, [this](ScriptEngine &, automation::Arguments a) {
        return Variant(createObject(automation::CStr(a[0])));
    });
    // Boxes only when the user interface is allowed (error 70, "Permission denied", else).
    for (const char *name : {"MsgBox", "InputBox"}) {
        const Builtin *b = lib.function(QString::fromLatin1(name).toLower());
        if (!b) continue;
        // Copied out before the same name is registered again, so the wrapper calls the earlier
        // function and not itself.
        BuiltinFunction inner = b->function;
        lib.addFunction(b->name, b->minArgs, b->maxArgs, [this, inner](ScriptEngine &e, automation::Arguments a) {
            if (!m_allowUI) automation::raiseError(70);
            return inner(e, a);
        }, b->runsScript);
    }
    // Fills m_error for VBScript; the engine calls this for outermost failures, before its own
    // call returns, so afterCall finds the error in place.
    m_vb->setErrorHandler([this](const ScriptError &e) { m_error = e; });
}

bool ScriptControl::reset()
{
    if (m_running) return false;
    m_error.clear();
    // Only the chosen engine is reset; the other keeps its state until setLanguage selects it and
    // resets it.
    if (m_jscript) m_js->reset();
    else m_vb->reset();
    return true;
}

void ScriptControl::addObject(const QString &name, const ObjectRef &object, bool addMembers)
{
    if (m_jscript) m_js->addObject(name, object, addMembers);
    else m_vb->addObject(name, object, addMembers);
}

template<typename F>
auto ScriptControl::guarded(F &&body) -> decltype(body())
{
    // A nested call neither clears the error nor restarts the clock: with a limit of 10000 ms and
    // no waiting for the user, an eval made 4 s into a run has about 6 s left.
    const bool outer = m_running == 0;
    if (outer) {
        m_error.clear();
        m_clock.start(m_timeoutMsecs, [this] {
            if (m_jscript) m_js->stop();
            else m_vb->stop();
        });
    }
    ++m_running;
    auto result = body();
    --m_running;
    if (outer) m_clock.finish();
    return result;
}

void ScriptControl::afterCall(bool ok)
{
    if (ok || m_running) return;   // a nested call's failure goes to the call that made it
    const bool timedOutNow = m_jscript ? m_js->timedOut() : m_vb->timedOut();
    if (timedOutNow) {
        m_error.clear();
        emit timedOut();
        return;
    }
    // VBScript's error has already come through the handler set in configureVBScript; JScript's is
    // fetched here.
    if (m_jscript) m_error = m_js->error();
    emit errorOccurred(m_error);
}

bool ScriptControl::addCode(const QString &code)
{
    const bool ok = guarded([&] { return m_jscript ? m_js->addCode(code) : m_vb->addCode(code); });
    afterCall(ok);
    return ok;
}

Variant ScriptControl::eval(const QString &expression, bool *ok)
{
    // A local flag, because ok may be null while afterCall needs the outcome.
    bool good = false;
    Variant r = guarded([&] { return m_jscript ? m_js->eval(expression, &good) : m_vb->eval(expression, &good); });
    afterCall(good);
    if (ok) *ok = good;
    return r;
}

Variant ScriptControl::run(const QString &procedure, const QList<Variant> &args, bool *ok)
{
    bool good = false;
    Variant r = guarded([&] {
        return m_jscript ? m_js->run(procedure, args, &good) : m_vb->run(procedure, args, &good);
    });
    afterCall(good);
    if (ok) *ok = good;
    return r;
}

QList<ProcedureInfo> ScriptControl::procedures() const
{
    return m_jscript ? m_js->procedures() : m_vb->procedures();
}

} // namespace script

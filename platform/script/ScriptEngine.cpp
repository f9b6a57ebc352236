/*
 * Compiles VBScript text and runs it against a ScriptRuntime that holds the globals, units and
 * named objects. addCode and eval parse, compile and then call the result inside guarded; run
 * looks up a compiled procedure and calls it the same way. guarded sets the deadline for the
 * outermost call and turns exceptions into a ScriptError, which report stores. m_nesting ties
 * these together: it marks the outermost call, holds back the error handler for nested ones and
 * blocks reset while code runs. The unit number links an error to its source line through
 * unitLines.
 */
#include "platform/script/ScriptEngine.h"

#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptParser.h"
#include "platform/script/ScriptRuntime.h"

#include <QDateTime>

#include <new>

namespace script {

namespace {
const QString compileSource = QStringLiteral("Microsoft VBScript compilation error");
const QString runtimeSource = QStringLiteral("Microsoft VBScript runtime error");
constexpr int EvalUnit = 0;   // the text of the last Eval, kept for its messages only
}

ScriptEngine::ScriptEngine() : ScriptEngine(ScriptLibrary::standard()) {}

ScriptEngine::ScriptEngine(const ScriptLibrary &library) : m_library(library)
{
    reset();
}

ScriptEngine::~ScriptEngine()
{
    teardown();
}

void ScriptEngine::teardown()
{
    if (!m_rt) return;
    // Script variables go first, while the code of their classes and the named objects
    // still exist (Class_Terminate runs and may use them); then everything else.
    for (const GlobalEntry &g : std::as_const(m_rt->globalNames))
        if (g.kind == GlobalEntry::Variable || g.kind == GlobalEntry::Constant) *g.slot = Variant();
    // The named objects and remaining slots go in this second pass, after the script variables
    // that may still use them.
    for (Variant &g : m_rt->globals) g = Variant();
    m_rt->detachObjects();
    m_rt.reset();
}

void ScriptEngine::reset()
{
    if (m_nesting > 0) return;   // never under running code
    teardown();
    m_rt = std::make_unique<ScriptRuntime>(m_library);
    m_rt->engine = this;
    // Takes index 0, so the first unit that addCode adds after a reset gets index 1.
    m_rt->unitLines.push_back({});   // EvalUnit
    GlobalEntry err;
    err.kind = GlobalEntry::NamedObject;
    err.slot = m_rt->newGlobal();
    *err.slot = Variant(m_rt->errObject);
    // Keys are lower case because lookups pass lowered names, which makes names case-insensitive.
    m_rt->globalNames.insert(QStringLiteral("err"), err);
    m_error.clear();
    m_timedOut = false;
}

void ScriptEngine::addObject(const QString &name, const automation::ObjectRef &object, bool membersAsGlobals)
{
    GlobalEntry e;
    e.kind = GlobalEntry::NamedObject;
    e.slot = m_rt->newGlobal();
    *e.slot = Variant(object);
    m_rt->globalNames.insert(name.toLower(), e);
    m_rt->namedObjects.push_back({name, e.slot, membersAsGlobals});
}

int ScriptEngine::addUnitLines(const QString &code)
{
    m_rt->unitLines.push_back(code.split(QChar(u'\n')));
    return int(m_rt->unitLines.size()) - 1;
}

void ScriptEngine::report(const ScriptError &e)
{
    m_error = e;
    // Errors of nested calls (Eval, Execute) go on to the code that made them.
    if (m_onError && m_nesting == 0) m_onError(m_error);
}

void ScriptEngine::compileError(const ScriptException &e, const QString &code, int unit)
{
    ScriptError err;
    err.unit = unit;
    err.number = e.number;
    err.source = compileSource;
    err.description = e.description;
    err.line = e.line;
    err.column = e.column;
    const QStringList lines = code.split(QChar(u'\n'));
    if (e.line >= 1 && e.line <= lines.size()) err.text = lines[e.line - 1].trimmed();
    report(err);
}

// Runs body and returns whether it ended without an exception. A success does not clear m_error,
// so callers go by the returned flag and not by error().
template<typename F>
bool ScriptEngine::guarded(F &&body, int unit)
{
    const bool outer = m_nesting == 0;
    // Only the outermost call clears an old stop request and sets the deadline; nested calls share
    // the time that is left.
    if (outer) {
        m_timedOut = false;
        m_rt->clearStop();
        m_rt->setDeadline(m_timeoutMsecs > 0 ? QDateTime::currentMSecsSinceEpoch() + m_timeoutMsecs : 0);
    }
    ++m_nesting;
    auto fail = [&](const AutomationError &e, SourcePos pos, int u) {
        // Lowered before report, which calls the handler only at 0: a failure at depth 1 reaches
        // it, while one in a nested call at depth 2 is just stored.
        --m_nesting;
        ScriptError err;
        err.number = e.number();
        err.source = e.source().isEmpty() ? runtimeSource : e.source();
        err.description = e.description();
        err.line = pos.line;
        err.column = pos.column;
        err.unit = u;
        if (u >= 0 && u < int(m_rt->unitLines.size()) && pos.line >= 1 && pos.line <= m_rt->unitLines[u].size())
            err.text = m_rt->unitLines[u][pos.line - 1].trimmed();
        report(err);
        return false;
    };
    // The order of the handlers matters: a ScriptRuntimeError is also an AutomationError and would
    // lose its position and unit if it were caught as one.
    try {
        body();
    } catch (const ScriptRuntimeError &e) {
        return fail(e, e.pos, e.unit);
    } catch (const AutomationError &e) {
        return fail(e, SourcePos{}, unit);
    } catch (const std::bad_alloc &) {
        return fail(AutomationError(automation::Errors::OutOfMemory), SourcePos{}, unit);
    } catch (const std::exception &e) {
        // Not an error of the script's own kind (a host object failed otherwise): reported
        // as the internal error, the running code ends.
        return fail(AutomationError(51, QString::fromLocal8Bit(e.what())), SourcePos{}, unit);
    } catch (const ScriptInterrupted &) {
        --m_nesting;
        if (!outer) throw;   // the outermost call ends too
        m_timedOut = true;
        if (m_onTimeout) m_onTimeout();
        return false;
    }
    --m_nesting;
    return true;
}

bool ScriptEngine::addCode(const QString &code)
{
    const int unit = addUnitLines(code);
    std::unique_ptr<Procedure> top;
    try {
        Program prog = ScriptParser::parseProgram(code);
        top = ScriptCompiler::compileProgram(*m_rt, prog, unit);
    } catch (const ScriptException &e) {
        compileError(e, code, unit);
        return false;
    }
    // The pointer is taken first because the move empties top; the Procedure itself stays where it
    // is, owned by the runtime while it runs.
    Procedure *p = top.get();
    m_rt->units.push_back(std::move(top));
    return guarded([&] { m_rt->call(*p, nullptr, nullptr, 0); }, unit);
}

bool ScriptEngine::executeStatement(const QString &code)
{
    return addCode(code);
}

automation::Variant ScriptEngine::eval(const QString &expression, bool *ok)
{
    if (ok) *ok = false;
    m_rt->unitLines[EvalUnit] = expression.split(QChar(u'\n'));
    std::unique_ptr<Procedure> p;
    try {
        ExprP e = ScriptParser::parseExpression(expression);
        p = ScriptCompiler::compileExpression(*m_rt, *e, EvalUnit);
    } catch (const ScriptException &e) {
        compileError(e, expression, EvalUnit);
        return {};
    }
    Variant result;
    const bool good = guarded([&] { result = m_rt->call(*p, nullptr, nullptr, 0); }, EvalUnit);
    if (ok) *ok = good;
    return result;
}

automation::Variant ScriptEngine::run(const QString &procedure, QList<automation::Variant> &args, bool *ok)
{
    if (ok) *ok = false;
    const GlobalEntry *g = m_rt->findGlobal(procedure.toLower());
    Variant result;
    if (!g || g->kind != GlobalEntry::Procedure) {
        report(ScriptError{35, runtimeSource, scriptErrorDescription(35), {}, 0, 0});
        return result;
    }
    std::vector<Variant *> ptrs;
    // Points into the caller's list, which is how by-reference parameters write back; args must
    // keep its size until the call is done.
    for (Variant &a : args) ptrs.push_back(&a);
    Procedure *p = g->procedure;
    const bool good = guarded([&] { result = m_rt->call(*p, nullptr, ptrs.data(), int(ptrs.size())); }, p->unit);
    if (ok) *ok = good;
    return result;
}

automation::Variant ScriptEngine::run(const QString &procedure, const QList<automation::Variant> &args, bool *ok)
{
    // The non-const copy selects the other overload and keeps write-backs away from the caller's
    // list.
    QList<automation::Variant> copy = args;
    return run(procedure, copy, ok);
}

bool ScriptEngine::hasProcedure(const QString &name) const
{
    const GlobalEntry *g = m_rt->findGlobal(name.toLower());
    return g && g->kind == GlobalEntry::Procedure;
}

QList<ProcedureInfo> ScriptEngine::procedures() const
{
    QList<ProcedureInfo> out;
    for (const Procedure *p : m_rt->procedureOrder) out.append({p->name, p->argumentCount(), p->returnsValue()});
    return out;
}

automation::Variant ScriptEngine::globalValue(const QString &name) const
{
    const GlobalEntry *g = m_rt->findGlobal(name.toLower());
    // The kind is not checked, so a named object such as Err is returned too; an entry without a
    // slot gives Empty.
    return g && g->slot ? *g->slot : Variant();
}

void ScriptEngine::stop()
{
    // Only leaves a request; the call in progress ends through the ScriptInterrupted branch of
    // guarded, which sets m_timedOut.
    m_rt->requestStop();
}

automation::ObjectRef ScriptEngine::errObject() const
{
    return m_rt->errObject;
}

} // namespace script

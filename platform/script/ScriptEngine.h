#pragma once

#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptLibrary.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace script {

class ScriptRuntime;

// One procedure of the loaded code, in source order.
struct ProcedureInfo {
    QString name;
    int argumentCount = 0;
    bool hasReturnValue = false;   // Function (true) or Sub (false)
};

// Our VBScript interpreter. Code is added in units (addCode: compiled whole, then its
// top-level statements run); named objects are reachable by their name and, when asked,
// by their members' names alone. A failing call returns false / Empty and leaves the
// error in error(); the error handler, when set, is called first.
//
// Everything runs on the calling thread. stop() may be called from any thread (or from a
// timer inside the script's own calls); the running code then ends at its next loop pass
// or call, and the call returns with timedOut() true.
class ScriptEngine
{
public:
    ScriptEngine();
    explicit ScriptEngine(const ScriptLibrary &library);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // Drops all code, variables and named objects.
    void reset();

    // Adds a named object ("Host"); with membersAsGlobals its members may be used without
    // the name ("Send x" for "Host.Send x").
    void addObject(const QString &name, const automation::ObjectRef &object, bool membersAsGlobals = false);
    // Compiles code (nothing runs when it fails to compile), then runs its top-level statements.
    bool addCode(const QString &code);
    // The value of one expression, seeing the loaded code's globals and procedures.
    automation::Variant eval(const QString &expression, bool *ok = nullptr);
    // Runs a statement list as top-level code (":!" commands, Execute).
    bool executeStatement(const QString &code);
    // Runs a global procedure by name (without regard to case). By-reference parameters
    // write back into args.
    automation::Variant run(const QString &procedure, QList<automation::Variant> &args, bool *ok = nullptr);
    automation::Variant run(const QString &procedure, const QList<automation::Variant> &args = {}, bool *ok = nullptr);
    bool hasProcedure(const QString &name) const;
    QList<ProcedureInfo> procedures() const;

    // A global variable's value (Empty when there is none).
    automation::Variant globalValue(const QString &name) const;

    const ScriptError &error() const { return m_error; }
    void clearError() { m_error.clear(); }
    void setErrorHandler(std::function<void(const ScriptError &)> handler) { m_onError = std::move(handler); }

    // Time limit for each call into the engine, in milliseconds (0 or less: none).
    void setTimeout(int msecs) { m_timeoutMsecs = msecs; }
    int timeout() const { return m_timeoutMsecs; }
    void setTimeoutHandler(std::function<void()> handler) { m_onTimeout = std::move(handler); }
    // Stops the running code (thread-safe).
    void stop();
    bool timedOut() const { return m_timedOut; }

    // The functions and constants scripts see; add before compiling code that uses them.
    ScriptLibrary &library() { return m_library; }

    // The Err object of the running code.
    automation::ObjectRef errObject() const;
    // The state of the generator behind Rnd and Randomize: each engine starts from the same one.
    std::uint32_t &randomSeed() { return m_randomSeed; }

private:
    template<typename F> bool guarded(F &&body, int unit);
    void teardown();
    void report(const ScriptError &e);
    void compileError(const ScriptException &e, const QString &code, int unit);
    int addUnitLines(const QString &code);

    ScriptLibrary m_library;
    std::unique_ptr<ScriptRuntime> m_rt;
    ScriptError m_error;
    std::function<void(const ScriptError &)> m_onError;
    std::function<void()> m_onTimeout;
    int m_timeoutMsecs = 0;
    bool m_timedOut = false;
    int m_nesting = 0;
    std::uint32_t m_randomSeed = 0x50000;
};

} // namespace script

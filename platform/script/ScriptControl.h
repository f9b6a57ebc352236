#pragma once

#include "platform/automation/DispatchObject.h"
#include "platform/automation/Variant.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptError.h"
#include "platform/script/UserWait.h"

#include <QObject>

#include <memory>

namespace script {

class JScriptEngine;

// The script control the program's features use: one engine of the chosen language
// ("VBScript" or "JScript"), named objects, code, expressions and procedures by name.
// Failures raise the error signal (the control's Error event) and return false / Empty;
// a script that runs longer than timeout() (10 s by default; the time a box or dialog of
// the script waits for the user does not count) is stopped and raises timedOut.
//
// Re-entry: a call made while a script of this control runs (a host object calling back
// into the control) runs in the same engine, under the running call's time limit; reset()
// and setLanguage() are refused while a script runs, so the engine is never torn down
// under running code.
class ScriptControl : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMsecs = 10000;

    explicit ScriptControl(QObject *parent = nullptr);
    ~ScriptControl() override;

    QString language() const;
    // "VBScript" or "JScript" (without regard to case); resets the engine. False for any
    // other language or while a script runs, and false with an error raised (429) when the
    // JScript engine cannot be loaded; the language then stays as it was.
    bool setLanguage(const QString &language);
    bool allowUI() const { return m_allowUI; }
    void setAllowUI(bool allow) { m_allowUI = allow; }
    // In the safe subset, scripts may not create objects that reach the file system.
    bool useSafeSubset() const { return m_safeSubset; }
    void setUseSafeSubset(bool safe) { m_safeSubset = safe; }
    // Milliseconds; 0 or less: no limit.
    int timeout() const { return m_timeoutMsecs; }
    void setTimeout(int msecs) { m_timeoutMsecs = msecs; }

    // Drops all code, variables and named objects; false (and nothing done) while a script runs.
    bool reset();
    void addObject(const QString &name, const automation::ObjectRef &object, bool addMembers = false);
    // Compiles code, then runs its top-level statements.
    bool addCode(const QString &code);
    automation::Variant eval(const QString &expression, bool *ok = nullptr);
    // Runs a procedure by name (without regard to case).
    automation::Variant run(const QString &procedure, const QList<automation::Variant> &args = {}, bool *ok = nullptr);
    QList<ProcedureInfo> procedures() const;

    // The last error (number 0: none).
    const ScriptError &error() const { return m_error; }
    bool isRunning() const { return m_running > 0; }

signals:
    void errorOccurred(const script::ScriptError &error);
    void timedOut();

private:
    template<typename F> auto guarded(F &&body) -> decltype(body());
    void afterCall(bool ok);
    void configureVBScript();
    automation::ObjectRef createObject(const QString &progId) const;

    bool m_jscript = false;
    bool m_allowUI = true;
    bool m_safeSubset = false;
    int m_timeoutMsecs = DefaultTimeoutMsecs;
    int m_running = 0;
    std::unique_ptr<ScriptEngine> m_vb;
    std::unique_ptr<JScriptEngine> m_js;
    ScriptClock m_clock;
    ScriptError m_error;
};

} // namespace script

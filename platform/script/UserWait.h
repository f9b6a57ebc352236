#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace script {

// Marks a wait for the user (a message box, an input box, a dialog a script opened): while
// one lives, the time limits of running scripts stand still. Make one around every modal
// wait a script causes. The count is the process's: it is built as a shared library of its
// own (platform_script_userwait), which a class library links without the interpreter.
class UserWait
{
public:
    UserWait();
    ~UserWait();
    UserWait(const UserWait &) = delete;
    UserWait &operator=(const UserWait &) = delete;

    // True while some UserWait lives.
    static bool active();
    // How many waits have begun since the process started: a caller that compares two
    // readings learns whether a wait happened in between.
    static quint64 begun();
};

// The running time of a script against its limit, not counting waits for the user.
// start() begins a run: a watchdog thread calls onExpired (once, from that thread) when the
// limit is used up before finish(). onExpired must be thread-safe (ScriptEngine::stop,
// QJSEngine::setInterrupted).
class ScriptClock
{
public:
    ScriptClock() = default;
    ~ScriptClock();
    ScriptClock(const ScriptClock &) = delete;
    ScriptClock &operator=(const ScriptClock &) = delete;

    void start(int limitMsecs, std::function<void()> onExpired);
    void finish();
    // Milliseconds of running time left (waits for the user excluded); <= 0 when expired.
    qint64 remaining() const;

private:
    friend class UserWait;
    qint64 remainingLocked(qint64 now) const;
    void watch();

    qint64 m_deadline = 0;     // steady-clock msecs
    qint64 m_pausedAt = -1;    // -1: running
    bool m_running = false;
    std::function<void()> m_onExpired;
    std::thread m_watchdog;
    std::condition_variable_any m_wake;
};

} // namespace script

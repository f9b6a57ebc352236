#pragma once

#include <exception>

class QObject;

// Where a step runs: the caller's file, function and line, filled in by the compiler's
// builtins as default arguments (std::source_location is not there for every compiler
// the tree is built with).
struct StepPlace {
    const char *file;
    const char *function;
    int line;
};

// Writes a step's failure to the debug log: the step (the function that ran it, and its
// place) and the failure's text, once per step and window, so that a failing step that
// runs again and again leaves one line. Nothing is written, and nothing is remembered,
// while the debug log is off.
void reportFailedStep(const QObject &window, const StepPlace &step, const char *what) noexcept;

// A step of a session window that may fail without stopping what follows it and without
// showing the user anything. The parts run through it every step whose failure the user is
// not told of: the window's sequences (load, activation, teardown, unload, layout, binding,
// settings applied to the controls and menus), the calls through a port after which a part
// goes on whatever became of them (an echo shown, the status pictures updated, bytes
// handed to the link, a command of the internal-command table), the events of the
// controls and timers the parts handle, and the calls a dialog of the window (log options,
// pass-through, SSH login) makes into it. A step whose failure its
// caller must hear of does not run through it: the connection's opening steps, which its
// error path reports, and a command that raises to the menu or script that asked (clearing
// above the selected line). Any exception is caught; the failure goes to the debug log
// (above); window is the window (or the dialog) whose step it is.
template<typename F>
void sessionStep(const QObject &window, F &&step, const char *file = __builtin_FILE(),
                 const char *function = __builtin_FUNCTION(), int line = __builtin_LINE()) noexcept
{
    const StepPlace where{file, function, line};
    try {
        step();
    } catch (const std::exception &e) {
        reportFailedStep(window, where, e.what());
    } catch (...) {
        reportFailedStep(window, where, nullptr);
    }
}

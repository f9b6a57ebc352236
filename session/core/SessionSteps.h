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

// The window's sequences (load, activation, teardown, unload, layout, binding) go on with
// their next step when one fails, and show the user nothing: each step runs through this.
// The failure goes to the debug log (above); window is the window whose sequence it is.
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

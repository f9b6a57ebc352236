#pragma once

#include <exception>
#include <source_location>

class QObject;

// Writes a step's failure to the debug log: the step (the function that ran it, and its
// place) and the failure's text, once per step and window, so that a failing step that
// runs again and again leaves one line. Nothing is written, and nothing is remembered,
// while the debug log is off.
void reportFailedStep(const QObject &window, const std::source_location &step, const char *what) noexcept;

// The window's sequences (load, activation, teardown, unload, layout, binding) go on with
// their next step when one fails, and show the user nothing: each step runs through this.
// The failure goes to the debug log (above); window is the window whose sequence it is.
template<typename F>
void sessionStep(const QObject &window, F &&step,
                 const std::source_location &where = std::source_location::current()) noexcept
{
    try {
        step();
    } catch (const std::exception &e) {
        reportFailedStep(window, where, e.what());
    } catch (...) {
        reportFailedStep(window, where, nullptr);
    }
}

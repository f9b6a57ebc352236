#pragma once

// The window's sequences (load, activation, teardown, unload, layout, binding) go on with
// their next step when one fails, and report nothing: each step runs through this.
template<typename F>
void sessionStep(F &&step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

#pragma once

// Sequences of the documents (an activation, an unload, an open, a close of all) go on
// with their next step when one fails, and report nothing: each step runs through this.
template<typename F>
void documentStep(F &&step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

#pragma once

// Runs one step of a handler that passes failures over and goes on with the next.
template <typename F> void passOver(F &&f)
{
    try {
        f();
    } catch (...) {
    }
}

#pragma once

// Bounds of time that tests set on the program (how long to wait for a flood to arrive, how
// late a timer of the user interface may fire) are written for a normal build. Built under
// the address sanitizer (scripts/sanitize) the same code runs a few times slower; these
// helpers widen such bounds by that factor there and leave them as written otherwise.
// Bounds of resident memory are not widened: a test that sets them is marked LEAN_HEAP
// (cmake/Zelmor.cmake), and in the sanitizer run the checker then keeps only a small
// quarantine of freed memory, so that resident memory again means what the program holds.

#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
#define ZELMOR_TEST_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELMOR_TEST_INSTRUMENTED 1
#endif
#endif

namespace instrumented {

#ifdef ZELMOR_TEST_INSTRUMENTED
inline constexpr bool kActive = true;
// The same factor as the sanitizer run's ctest time-outs (cmake/Zelmor.cmake).
inline constexpr qint64 kSlowdown = 3;
#else
inline constexpr bool kActive = false;
inline constexpr qint64 kSlowdown = 1;
#endif

// A bound of time in milliseconds, as the build at hand runs.
constexpr qint64 ms(qint64 normalBuildMs)
{
    return normalBuildMs * kSlowdown;
}

} // namespace instrumented

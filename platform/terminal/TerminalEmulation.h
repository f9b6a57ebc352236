#pragma once

// The emulation kinds a session can choose for its terminal view, by their stored codes.
enum class TerminalEmulation {
    None = 0,  // escape sequences are not obeyed; its own keys are VT100's
    VT100 = 1,
    Linux = 2, // Linux console: VT102 screen, palette sequences; its own keys the console's
    Ansi = 3,  // ANSI screens: VT100 model; its own keys those of the ansi type
};

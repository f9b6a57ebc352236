#pragma once

// The emulation kinds a session can choose for its terminal view, by their stored codes.
enum class TerminalEmulation {
    None = 0,  // escape sequences are not obeyed; keys send VT100 sequences
    VT100 = 1,
    Linux = 2, // Linux console: VT102 screen, console keys and palette sequences
    Ansi = 3,  // ANSI screens: VT100 model and keys
};

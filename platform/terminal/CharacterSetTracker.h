#pragma once

#include <cstddef>

// Follows a byte stream as the screen model reads it, only far enough to tell whether,
// between two bytes, the model is outside any escape sequence and prints ASCII bytes as
// themselves (no line-drawing or national set shifted in, no single shift pending). Where
// it cannot be sure (a restored cursor state, a soft reset) it says no. It also follows the
// modes that decide where printed text goes (autowrap on, insert and new-line modes off).
class CharacterSetTracker
{
public:
    void update(const char *bytes, size_t len);
    bool printsPlainAscii() const;
    // Text wraps at the right margin, overwrites, and LF keeps the column, as after a reset.
    bool placesTextPlainly() const { return m_modes == kResetModes; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, Csi, Osc, String, StringEscape };
    struct Sets
    {
        bool ascii[4] = {true, true, true, true};
        int gl = 0; // -1: not known
    };

    void escapeFinal(unsigned char c);
    void csiFinal(unsigned char c);
    void restore();
    void setModes(bool set);

    // Mode bits: known to be as after a reset only when all three are set.
    static constexpr unsigned kAutowrap = 1, kNoInsert = 2, kNoNewLine = 4;
    static constexpr unsigned kResetModes = kAutowrap | kNoInsert | kNoNewLine;

    State m_state = State::Ground;
    State m_stringKind = State::String;
    Sets m_sets;
    Sets m_saved;
    unsigned char m_intermediate = 0;
    int m_intermediates = 0;
    bool m_singleShift = false;
    unsigned char m_csiMarker = 0;       // '<'..'?' before the parameters
    unsigned char m_csiIntermediate = 0; // last byte 0x20..0x2f
    unsigned m_modes = kResetModes;
    // The parameters of the sequence read so far (the first few), -1 for an empty one.
    int m_params[8] = {};
    int m_paramCount = 0;
};

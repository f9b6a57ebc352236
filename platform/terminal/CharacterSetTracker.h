#pragma once

#include <cstddef>
#include <string>

// Follows a byte stream as the screen model reads it, only far enough to tell whether,
// between two bytes, the model is outside any escape sequence and prints ASCII bytes as
// themselves (no line-drawing or national set shifted in, no single shift pending). Where
// it cannot be sure (a soft reset) it says no. It also follows the modes that decide where
// printed text goes (autowrap on, insert and new-line modes off).
//
// A few sequences need more than the screen model does with them; the tracker stops just
// after the byte that completes one and names it (event()), so that the reader can act at
// exactly that point of the stream.
class CharacterSetTracker
{
public:
    enum class Event {
        None,
        RestoreCursor,     // ESC 8 or CSI u: the character sets go back with the cursor
        Reset,             // ESC c
        ColumnMode,        // CSI ? 3 h / l: eventParameter() 1 for 132 columns, 0 for 80
        RequestParameters, // CSI x: eventParameter() 0 or 1, the kind of request
        GraphicsBlank,     // 0x5f printed from the line-drawing set, where it is a blank
    };

    // Follows bytes up to and including the first one that completes an event, and
    // returns how many it took (len when none did).
    size_t update(const char *bytes, size_t len);
    Event takeEvent()
    {
        const Event e = m_event;
        m_event = Event::None;
        return e;
    }
    int eventParameter() const { return m_eventParameter; }
    // After RestoreCursor: the designations and shift that bring the model's character
    // sets back to those saved with the cursor, which the tracker now takes as present.
    std::string restoredSets();

    bool printsPlainAscii() const;
    // Text wraps at the right margin, overwrites, and LF keeps the column, as after a reset.
    bool placesTextPlainly() const { return m_modes == kResetModes; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, Csi, Osc, String, StringEscape };
    // What each of G0..G3 holds, by the final byte of its designation ('B' ASCII, '0' line
    // drawing, 'A' UK; 0 not known), and which of them is shifted in (-1: not known).
    struct Sets
    {
        char set[4] = {'B', 'B', 'B', 'B'};
        int gl = 0;
    };

    void escapeFinal(unsigned char c);
    void designate(unsigned char c);
    void csiFinal(unsigned char c);
    void setModes(bool set);
    void setsChanged();

    // Mode bits: known to be as after a reset only when all three are set.
    static constexpr unsigned kAutowrap = 1, kNoInsert = 2, kNoNewLine = 4;
    static constexpr unsigned kResetModes = kAutowrap | kNoInsert | kNoNewLine;

    State m_state = State::Ground;
    State m_stringKind = State::String;
    Sets m_sets;
    Sets m_saved;
    unsigned char m_intermediate = 0;
    int m_intermediates = 0;
    int m_singleShift = 0;               // 2 or 3 while a single shift is pending
    bool m_blankUnderscore = false;      // the next printed 0x5f comes from line drawing
    unsigned char m_csiMarker = 0;       // '<'..'?' before the parameters
    unsigned char m_csiIntermediate = 0; // last byte 0x20..0x2f
    unsigned m_modes = kResetModes;
    // The parameters of the sequence read so far (the first few), -1 for an empty one.
    int m_params[8] = {};
    int m_paramCount = 0;
    Event m_event = Event::None;
    int m_eventParameter = 0;
};

#pragma once

#include <cstddef>
#include <string>

// Stands between the terminal view and the screen model (libvterm 0.1.4) and hands the model
// only what its parser can hold. It follows the parser's state byte by byte, across writes,
// exactly as the parser does (the bytes 0x80 and up as one kind: a character of ours reaches
// the model as two or three of them, which the parser treats alike), and changes the stream
// only where the parser would overrun or misread:
// - a control sequence keeps its first 16 parameters as the model gets them (the parser has
//   room for no more): the separators (';' or ':') past the 15th and what follows them are
//   dropped, the rest of the sequence is taken, as later versions of the library take it;
// - a parameter keeps at most five significant digits (its value stays below 100000), so it
//   never overflows nor reads as another kind of parameter;
// - the ESC of a string's terminator (OSC, DCS) reaches the model only together with the byte
//   after it, with no NUL, DEL, BEL or other control between them (the parser reckons the
//   string's length from that pair, and otherwise reads before the string or past the write).
//   NUL, DEL and BEL there are dropped; another control goes just before the ESC, where the
//   parser acts on it as it would after it;
// - a direct colour in the ITU form, with the colour space after the 2 (`38:2::R:G:B`, or
//   `38:2:id:R:G:B`, as terminfo's direct-colour entries write it; 48 and 58 alike), reaches
//   the model without the colour space, as `38:2:R:G:B`, the one colon form it takes (it
//   would read the colour space as red). Which form came shows only at the sixth
//   sub-parameter, so what follows the 2 is held until then, or until the colour ends;
//   controls met meanwhile go ahead of it (the parser acts on them where they stand).
//   `38:2:R:G:B`, `38:5:n` and the forms with semicolons are taken as they come, but for an
//   underline colour: the model knows none and would read the numbers of `58;2;R;G;B` and
//   `58;5;n` as renditions (5 blinks, 0 resets), so these reach it in the colon form, which it
//   passes over (the separator after 58 is held until the parameter after it shows the form).
// Introducers, intermediates and strings are bounded by the parser itself (it truncates them).
//
// Besides, it notes where margins may have been set, and stops just after a sequence that puts the cursor back where it was saved (ESC 8,
// CSI ? 1048 l, CSI ? 1049 l), so that the caller can bring back onto the screen a cursor saved
// on a larger one.
class ModelInputGuard
{
public:
    // What to give the model for the first `taken` bytes of the input.
    struct Piece
    {
        const char *data;
        size_t size;
        size_t taken;
        bool cursorRestored; // the piece ends with a cursor restore
    };

    // Bytes from the input: its first bytes up to and including the end of a cursor restore,
    // or all of it. The piece's data is the input itself where nothing changed, otherwise
    // this guard's own, valid until the next call.
    Piece take(const char *in, size_t len);

    // Whether the model may have been given margins (a scroll region) since forgetMargins().
    bool marginsMayBeSet() const { return m_marginsSet; }
    void forgetMargins() { m_marginsSet = false; }

    // At most this many parameters reach the model; at most this value is one's.
    static constexpr int MaxParameters = 16;
    static constexpr int MaxValue = 99999;

private:
    enum class State { Normal, Escape, CsiLeader, CsiArgs, CsiIntermediate, String, StringEscape };

    State m_state = State::Normal;
    int m_escIntermediates = 0;
    int m_leaderLength = 0;
    char m_leader = 0;
    int m_separators = 0;   // separators passed in this sequence
    bool m_dropping = false; // past the last parameter the model takes
    int m_value = 0;         // of the parameter being read, as the model has it
    bool m_hasDigit = false;
    int m_firstValue = -1;   // of the first parameter (-1: none)
    int m_subParameter = 0;  // place of the parameter being read after the last ';'
    int m_groupFirst = -1;   // value of the parameter before the first ':' after the last ';'
    // Bytes held in m_held: those after a direct colour's 2, or the separator after 58 and
    // the parameter after it.
    enum class Hold { None, DirectColour, UnderlineColour };
    Hold m_hold = Hold::None;
    std::string m_held;
    int m_colonsDue = 0;     // semicolons that reach the model as colons
    int m_csiIntermediates = 0;
    bool m_marginsSet = false;
    std::string m_out;
};

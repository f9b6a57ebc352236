#pragma once

#include <QByteArray>

// Removes escape sequences from a byte stream that arrives in pieces, for a view that
// shows text without obeying the sequences. Control characters (CR, LF, BS, HT, BEL...)
// pass. In palette-only mode it removes just the console palette sequences (ESC ] P
// with seven hex digits, ESC ] R), which carry no terminator.
class EscapeSequenceFilter
{
public:
    enum class Mode { StripAll, PaletteOnly };

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void reset() { m_state = State::Text; m_pending.clear(); }
    // Bytes held back so far (the start of what might have been a palette sequence);
    // the filter starts afresh.
    QByteArray takeHeld()
    {
        QByteArray held = m_mode == Mode::PaletteOnly ? m_pending : QByteArray();
        reset();
        return held;
    }

    QByteArray filter(const QByteArray &in);

private:
    enum class State { Text, Escape, Csi, String, StringEscape, Charset, Osc, Palette };
    Mode m_mode = Mode::StripAll;
    State m_state = State::Text;
    int m_paletteLeft = 0;
    QByteArray m_pending; // bytes held back in palette-only mode until the sequence is known
};

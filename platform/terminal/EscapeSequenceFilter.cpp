/*
 * Takes escape sequences out of a byte stream one byte at a time, keeping the parser state in
 * members so that a sequence split between two calls is still recognised. The loop holds two state
 * machines: palette-only mode keeps bytes back until it is clear whether a palette sequence has
 * begun, while the other mode drops sequence bytes as they come. When stripping, `ESC [ 3` in one
 * call and `1 m h i` in the next yield just `hi`.
 */
#include "platform/terminal/EscapeSequenceFilter.h"

namespace {
bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

QByteArray EscapeSequenceFilter::filter(const QByteArray &in)
{
    // The shortcut holds only in the Text state: inside an open sequence, bytes without an ESC may
    // still belong to it.
    if (m_state == State::Text && !in.contains('\x1b'))
        return in;
    QByteArray out;
    out.reserve(in.size());
    for (const char c : in) {
        if (m_mode == Mode::PaletteOnly) {
            switch (m_state) {
            case State::Text:
                if (c == '\x1b') {
                    m_pending = QByteArray(1, c);
                    m_state = State::Escape;
                } else {
                    out += c;
                }
                break;
            case State::Escape:
                m_pending += c;
                m_state = c == ']' ? State::Osc : State::Text;
                if (m_state == State::Text) {
                    out += m_pending;
                    m_pending.clear();
                }
                break;
            case State::Osc:
                if (c == 'P') {
                    m_state = State::Palette;
                    // The seventh digit brings this to 0 and is swallowed too; the byte after it
                    // is text again.
                    m_paletteLeft = 7;
                } else if (c == 'R') {
                    m_state = State::Text;
                } else {
                    out += m_pending;
                    out += c;
                    m_state = State::Text;
                }
                if (m_state != State::Osc)
                    m_pending.clear();
                break;
            case State::Palette:
                if (!isHex(c)) { // not a palette sequence after all: drop what we held
                    m_state = State::Text;
                    out += c;
                } else if (--m_paletteLeft == 0) {
                    m_state = State::Text;
                }
                break;
            // Changing the mode does not reset the state, so a state of the other mode can turn up
            // here; the byte passes and text resumes.
            default:
                m_state = State::Text;
                out += c;
                break;
            }
            continue;
        }

        switch (m_state) {
        case State::Text:
            if (c == '\x1b')
                m_state = State::Escape;
            else
                out += c;
            break;
        case State::Escape:
            if (c == '[')
                m_state = State::Csi;
            else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
                m_state = State::String;
            else if (c == '(' || c == ')' || c == '*' || c == '+' || c == '#' || c == '%'
                     || c == ' ')
                m_state = State::Charset;
            else if (c == '\x1b')
                m_state = State::Escape;
            else
                m_state = State::Text;
            break;
        // Where plain char is signed, bytes from 0x80 up are negative. The control test therefore
        // goes through uchar, or those bytes would be let out as controls.
        case State::Csi:
            if (c >= 0x40 && c <= 0x7e)
                m_state = State::Text;
            else if (c == '\x1b')
                m_state = State::Escape;
            else if (uchar(c) < 0x20)
                out += c; // controls inside a sequence still act
            break;
        case State::String:
            if (c == '\a')
                m_state = State::Text;
            else if (c == '\x1b')
                m_state = State::StringEscape;
            break;
        // The byte after the ESC is dropped either way; only a backslash closes the string.
        case State::StringEscape:
            m_state = c == '\\' ? State::Text : State::String;
            break;
        case State::Charset:
            m_state = State::Text;
            break;
        default:
            m_state = State::Text;
            break;
        }
    }
    return out;
}

/*
 * Runs a byte stream through a state machine for escape, control and string sequences. update()
 * hands finished sequences to escapeFinal(), designate() or csiFinal(), which change the recorded
 * sets and modes or post an event that makes update() return early. State is kept between calls,
 * so a sequence may be split across buffers. After an early return the caller takes the event,
 * acts on it and feeds the remaining bytes; for RestoreCursor, restoredSets() brings the recorded
 * sets back.
 */
#include "platform/terminal/CharacterSetTracker.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Take a posted event before calling again: one left in place would stop the next call after a
// sequence that posts nothing. A return of len does not rule out an event, since the last byte may
// have completed one.
size_t CharacterSetTracker::update(const char *bytes, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // ESC abandons an unfinished sequence and starts another. Inside a string it may be the
        // first half of the terminator, so the string states handle it in the switch.
        if (c == 0x1b && m_state != State::Osc && m_state != State::String
            && m_state != State::StringEscape) {
            m_state = State::Escape;
            continue;
        }
        // Control characters not handled here match no branch of the escape and CSI states, so a
        // line feed between the digits 3 and 1 still leaves the parameter 31.
        if (m_state != State::Ground && c < 0x20) {
            if (c == 0x18 || c == 0x1a) { // CAN, SUB: sequence cancelled
                m_state = State::Ground;
                continue;
            }
            // Shifts inside a control sequence act as they would outside it.
            if ((c == 0x0e || c == 0x0f) && m_state != State::Osc && m_state != State::String
                && m_state != State::StringEscape) {
                m_sets.gl = c == 0x0e ? 1 : 0;
                setsChanged();
                continue;
            }
        }
        switch (m_state) {
        case State::Ground:
            if (c >= 0x20 && c < 0x7f) {
                if (m_singleShift || (c == 0x5f && m_blankUnderscore)) {
                    // Read before setsChanged() recomputes the flag. Clearing the single shift
                    // makes it last for one printed character.
                    const bool blank = c == 0x5f && m_blankUnderscore;
                    m_singleShift = 0;
                    setsChanged();
                    if (blank) {
                        m_event = Event::GraphicsBlank;
                        return i + 1;
                    }
                }
            } else if (c == 0x0e) {
                m_sets.gl = 1; // shift out
                setsChanged();
            } else if (c == 0x0f) {
                m_sets.gl = 0; // shift in
                setsChanged();
            }
            break;
        case State::Escape:
            if (c >= 0x80) {
                // not a sequence byte: what the model makes of it is not followed
            } else if (c >= 0x20 && c <= 0x2f) {
                m_intermediate = c;
                m_intermediates = 1;
                m_state = State::EscapeIntermediate;
            } else if (c >= 0x30) {
                escapeFinal(c);
                if (m_event != Event::None)
                    return i + 1;
            }
            break;
        case State::EscapeIntermediate:
            if (c >= 0x20 && c <= 0x2f) {
                ++m_intermediates;
            } else if (c == '[' || c == ']' || c == 'P') {
                escapeFinal(c); // the model starts these strings after an intermediate too
            } else if (c >= 0x30 && c < 0x80) {
                m_state = State::Ground;
                designate(c);
            }
            break;
        case State::Csi:
            if (c >= 0x40 && c <= 0x7e) {
                m_state = State::Ground;
                csiFinal(c);
                if (m_event != Event::None)
                    return i + 1;
            } else if (c >= '0' && c <= '9') {
                int &v = m_params[m_paramCount - 1];
                // An empty parameter starts at -1, so 132 grows as 1, 13, 132. The cap keeps a
                // long run of digits from overflowing.
                v = std::min((v < 0 ? 0 : v * 10) + (c - '0'), 100000);
            } else if (c == ';' || c == ':') {
                if (m_paramCount < int(std::size(m_params)))
                    m_params[m_paramCount++] = -1;
            } else if (c >= 0x3c && c <= 0x3f) {
                m_csiMarker = c;
            } else if (c >= 0x20 && c <= 0x2f) {
                m_csiIntermediate = c;
            }
            break;
        case State::Osc:
        case State::String:
            if (c == 0x07 && m_state == State::Osc) {
                m_state = State::Ground;
            } else if (c == 0x1b) {
                // BEL ends an Osc but not a String, so the kind is kept for resuming when no
                // backslash follows the ESC.
                m_stringKind = m_state;
                m_state = State::StringEscape;
            }
            break;
        case State::StringEscape:
            // A repeated ESC stays in this state, since it too can begin the terminator.
            if (c != 0x1b)
                m_state = c == '\\' ? State::Ground : m_stringKind;
            break;
        }
    }
    return len;
}

void CharacterSetTracker::escapeFinal(unsigned char c)
{
    m_state = State::Ground;
    switch (c) {
    case '[':
        m_state = State::Csi;
        m_csiMarker = 0;
        m_csiIntermediate = 0;
        m_params[0] = -1;
        m_paramCount = 1;
        break;
    case ']':
        m_state = State::Osc;
        break;
    case 'P': case 'X': case '^': case '_':
        m_state = State::String;
        break;
    case '7':
        m_saved = m_sets;
        break;
    case '8':
        // m_sets stays as it is until the caller asks for restoredSets().
        m_event = Event::RestoreCursor;
        break;
    case 'c':
        m_sets = Sets();
        m_saved = Sets();
        m_singleShift = 0;
        m_modes = kResetModes;
        setsChanged();
        m_event = Event::Reset;
        break;
    case 'N': case 'O':
        m_singleShift = c == 'N' ? 2 : 3;
        setsChanged();
        break;
    case 'n':
        m_sets.gl = 2;
        setsChanged();
        break;
    case 'o':
        m_sets.gl = 3;
        setsChanged();
        break;
    default:
        break;
    }
}

// The model takes a 94-character set for G0..G3 when it knows the set (ASCII, line drawing,
// UK) and keeps the one it had otherwise; what a 96-character designation does to it is not
// followed.
void CharacterSetTracker::designate(unsigned char c)
{
    // A designation with two or more intermediates changes nothing recorded.
    if (m_intermediates != 1)
        return;
    if (const char *slot = std::strchr("()*+", m_intermediate); slot && m_intermediate) {
        if (c == 'B' || c == '0' || c == 'A')
            m_sets.set[slot - "()*+"] = char(c);
    } else if (const char *slot96 = std::strchr("-./", m_intermediate); slot96 && m_intermediate) {
        m_sets.set[1 + (slot96 - "-./")] = 0;
    }
    setsChanged();
}

void CharacterSetTracker::csiFinal(unsigned char c)
{
    const bool plain = !m_csiMarker && !m_csiIntermediate;
    if (m_csiIntermediate == '!' && c == 'p') { // soft reset: sets and modes not known
        m_sets.gl = -1;
        m_modes = 0;
        setsChanged();
    } else if (!m_csiIntermediate && (c == 'h' || c == 'l')) {
        setModes(c == 'h');
        // The 3 may stand anywhere in the list: CSI ? 7 ; 3 h first records autowrap, then posts
        // ColumnMode with parameter 1.
        if (m_csiMarker == '?' && std::find(m_params, m_params + m_paramCount, 3) != m_params + m_paramCount) {
            m_event = Event::ColumnMode;
            m_eventParameter = c == 'h';
        }
    } else if (m_csiMarker == '?' && c == 'r') { // private modes restored: autowrap not known
        setModes(false);
    } else if (plain && c == 's') {
        m_saved = m_sets;
    } else if (plain && c == 'u') {
        m_event = Event::RestoreCursor;
    } else if (plain && c == 'x' && m_paramCount == 1 && m_params[0] <= 1) {
        m_event = Event::RequestParameters;
        // An omitted parameter is -1 and is reported as request 0.
        m_eventParameter = std::max(0, m_params[0]);
    }
}

// Two of the bits mean that a mode is off, so they move against set: CSI 4 h takes m_modes from 7
// to 5, and CSI 4 l brings it back to 7.
void CharacterSetTracker::setModes(bool set)
{
    for (int i = 0; i < m_paramCount; ++i) {
        const int mode = m_params[i];
        if (m_csiMarker == '?' && mode == 7)
            m_modes = set ? m_modes | kAutowrap : m_modes & ~kAutowrap;
        else if (!m_csiMarker && mode == 4)
            m_modes = set ? m_modes & ~kNoInsert : m_modes | kNoInsert;
        else if (!m_csiMarker && mode == 20)
            m_modes = set ? m_modes & ~kNoNewLine : m_modes | kNoNewLine;
    }
}

// Builds the bytes for the model and updates m_sets in step, so they need not pass through
// update(). With line drawing saved in G0 and ASCII elsewhere, the result is ESC ( 0, ESC ) B, ESC
// * B, ESC + B and a shift in.
std::string CharacterSetTracker::restoredSets()
{
    static const char slots[] = "()*+";
    std::string out;
    for (int g = 0; g < 4; ++g) {
        if (!m_saved.set[g])
            continue; // not known when saved: the model keeps what it has
        out += '\x1b';
        out += slots[g];
        out += m_saved.set[g];
        m_sets.set[g] = m_saved.set[g];
    }
    static const char *const shifts[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
    // An unknown saved shift is -1, which must not index the table; the current shift then stays.
    if (m_saved.gl >= 0) {
        out += shifts[m_saved.gl];
        m_sets.gl = m_saved.gl;
    }
    setsChanged();
    return out;
}

// Must follow every change to m_sets or m_singleShift, because update() reads only the cached
// flag. A pending single shift outranks the locked one, and a gl of -1 gives false.
void CharacterSetTracker::setsChanged()
{
    const int g = m_singleShift ? m_singleShift : m_sets.gl;
    m_blankUnderscore = g >= 0 && m_sets.set[g] == '0';
}

bool CharacterSetTracker::printsPlainAscii() const
{
    return m_state == State::Ground && !m_singleShift && m_sets.gl >= 0 && m_sets.set[m_sets.gl] == 'B';
}

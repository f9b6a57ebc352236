#include "platform/terminal/CharacterSetTracker.h"

#include <algorithm>
#include <iterator>

void CharacterSetTracker::update(const char *bytes, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b && m_state != State::Osc && m_state != State::String
            && m_state != State::StringEscape) {
            m_state = State::Escape;
            continue;
        }
        switch (m_state) {
        case State::Ground:
            if (c == 0x0e)
                m_sets.gl = 1; // shift out
            else if (c == 0x0f)
                m_sets.gl = 0; // shift in
            else if (c >= 0x20 && c < 0x7f)
                m_singleShift = false;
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
            }
            break;
        case State::EscapeIntermediate:
            if (c >= 0x20 && c <= 0x2f) {
                ++m_intermediates;
            } else if (c >= 0x30 && c < 0x80) {
                m_state = State::Ground;
                const char *sets = "()*+-./";
                for (int k = 0; sets[k]; ++k) {
                    if (m_intermediate == static_cast<unsigned char>(sets[k])) {
                        const int g = k < 4 ? k : k - 3;
                        m_sets.ascii[g] = c == 'B' && m_intermediates == 1 && k < 4;
                    }
                }
            }
            break;
        case State::Csi:
            if (c >= 0x40 && c <= 0x7e) {
                m_state = State::Ground;
                csiFinal(c);
            } else if (c >= '0' && c <= '9') {
                int &v = m_params[m_paramCount - 1];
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
                m_stringKind = m_state;
                m_state = State::StringEscape;
            }
            break;
        case State::StringEscape:
            if (c != 0x1b)
                m_state = c == '\\' ? State::Ground : m_stringKind;
            break;
        }
    }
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
        restore();
        break;
    case 'c':
        m_sets = Sets();
        m_saved = Sets();
        m_singleShift = false;
        m_modes = kResetModes;
        break;
    case 'N': case 'O':
        m_singleShift = true;
        break;
    case 'n':
        m_sets.gl = 2;
        break;
    case 'o':
        m_sets.gl = 3;
        break;
    default:
        break;
    }
}

void CharacterSetTracker::csiFinal(unsigned char c)
{
    if (m_csiIntermediate == '!' && c == 'p') { // soft reset: sets and modes not known
        m_sets.gl = -1;
        m_modes = 0;
    } else if (!m_csiIntermediate && (c == 'h' || c == 'l')) {
        setModes(c == 'h');
    } else if (m_csiMarker == '?' && c == 'r') { // private modes restored: autowrap not known
        setModes(false);
    } else if (!m_csiMarker && !m_csiIntermediate && c == 's') {
        m_saved = m_sets;
    } else if (!m_csiMarker && !m_csiIntermediate && c == 'u') {
        restore();
    }
}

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

// Whether or not the model restores the character sets with the cursor, only what both
// the saved and the present state print as ASCII is taken as plain.
void CharacterSetTracker::restore()
{
    for (int s = 0; s < 4; ++s)
        m_sets.ascii[s] = m_sets.ascii[s] && m_saved.ascii[s];
    if (m_sets.gl != m_saved.gl)
        m_sets.gl = -1;
}

bool CharacterSetTracker::printsPlainAscii() const
{
    return m_state == State::Ground && !m_singleShift && m_sets.gl >= 0
        && m_sets.ascii[m_sets.gl];
}

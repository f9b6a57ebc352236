#include "platform/terminal/ModelInputGuard.h"

#include <cstring>

ModelInputGuard::Piece ModelInputGuard::take(const char *in, size_t len)
{
    // Nothing is copied until something changes: then the bytes before the change are.
    bool copying = false;
    size_t from = 0; // the first byte of the input not copied yet, while copying
    const auto copyTo = [&](size_t i) {
        if (!copying) {
            copying = true;
            m_out.clear();
        }
        m_out.append(in + from, i - from);
        from = i;
    };
    const auto drop = [&](size_t i) {
        copyTo(i);
        from = i + 1;
    };
    // The held ESC of a string goes out just before byte i.
    const auto heldEscapeBefore = [&](size_t i) {
        copyTo(i);
        m_out += '\x1b';
    };
    // Byte i joins the held part of a colour.
    const auto hold = [&](size_t i) {
        copyTo(i);
        m_held += in[i];
        from = i + 1;
    };
    // The held part of a colour goes out just before byte i.
    const auto release = [&](size_t i) {
        copyTo(i);
        m_out += m_held;
        m_held.clear();
        m_hold = Hold::None;
    };

    bool restored = false;
    size_t i = 0;
    for (; i < len && !restored; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (m_state == State::Normal) {
            // Text and controls leave the parser where it is: only an ESC starts anything.
            const void *escape = std::memchr(in + i, 0x1b, len - i);
            if (!escape) {
                i = len;
                break;
            }
            i = size_t(static_cast<const char *>(escape) - in);
            m_state = State::Escape;
            m_escIntermediates = 0;
            continue;
        }
        // What the parser does with these whatever its state.
        if (c == 0x00 || c == 0x7f) { // ignored
            if (m_state == State::StringEscape)
                drop(i);
            continue;
        }
        if (m_hold != Hold::None && (c == 0x18 || c == 0x1a || c == 0x1b))
            release(i); // the sequence ends here as it came
        if (c == 0x18 || c == 0x1a) { // CAN, SUB: the sequence is cancelled
            if (m_state == State::StringEscape)
                heldEscapeBefore(i);
            m_state = State::Normal;
            continue;
        }
        if (c == 0x1b) {
            if (m_state == State::String) {
                drop(i); // held until the byte after it is known
                m_state = State::StringEscape;
                continue;
            }
            if (m_state == State::StringEscape)
                heldEscapeBefore(i); // the string is left; this ESC starts a sequence
            m_state = State::Escape;
            m_escIntermediates = 0;
            continue;
        }
        if (c < 0x20) {
            if (c == 0x07 && m_state == State::String)
                m_state = State::Normal; // BEL ends the string
            else if (c == 0x07 && m_state == State::StringEscape)
                drop(i);
            // Any other control acts and the sequence goes on; after a string's ESC it goes
            // out before that ESC, which is still held.
            continue;
        }

        switch (m_state) {
        case State::StringEscape:
            heldEscapeBefore(i);
            if (c == '\\') { // the string's terminator
                m_state = State::Normal;
                break;
            }
            // Another byte leaves the string, and the ESC starts a sequence.
            m_state = State::Escape;
            m_escIntermediates = 0;
            [[fallthrough]];
        case State::Escape:
            if (c == '[') {
                m_state = State::CsiLeader;
                m_leaderLength = 0;
            } else if (c == ']' || c == 'P') {
                m_state = State::String;
            } else if (c >= 0x20 && c <= 0x2f) {
                ++m_escIntermediates;
            } else if (c >= 0x30 && c < 0x7f) {
                restored = c == '8' && m_escIntermediates == 0;
                m_state = State::Normal;
            }
            // 0x80 and up: not a byte of the sequence, which goes on.
            break;
        case State::CsiLeader:
            if (c >= 0x3c && c <= 0x3f) {
                if (m_leaderLength++ == 0)
                    m_leader = char(c);
                break;
            }
            m_separators = 0;
            m_subParameter = 0;
            m_colonsDue = 0;
            m_dropping = false;
            m_value = 0;
            m_hasDigit = false;
            m_firstValue = -1;
            m_state = State::CsiArgs;
            [[fallthrough]];
        case State::CsiArgs:
            if (c >= '0' && c <= '9') {
                const int value = m_value * 10 + (c - '0');
                const bool holding = m_hold != Hold::None;
                if (m_dropping || value > MaxValue || (holding && m_hasDigit && value == 0)) {
                    drop(i); // (held, one leading zero stands for them all)
                } else {
                    m_value = value;
                    m_hasDigit = true;
                    if (holding)
                        hold(i);
                }
                break;
            }
            if (c == ';' || c == ':') {
                const int value = m_hasDigit ? m_value : -1;
                if (m_separators == 0 && !m_dropping)
                    m_firstValue = value;
                // An underline colour with semicolons (58;2;R;G;B or 58;5;n): the model knows no
                // underline colour and would read the numbers after 58 as renditions; in the
                // colon form it passes over them. Which it is shows at the parameter after 58.
                if (m_hold == Hold::UnderlineColour) {
                    if (c == ';' && !m_dropping && (value == 2 || value == 5)) {
                        m_held[0] = ':';
                        m_colonsDue = value == 2 ? 3 : 1;
                    }
                    release(i);
                }
                bool holdAfter = false; // what follows this separator
                bool holdThis = false;
                bool colon = false;     // this separator reaches the model as ':'
                if (c == ';') {
                    if (m_hold == Hold::DirectColour)
                        release(i);
                    if (!m_dropping && m_colonsDue > 0) {
                        --m_colonsDue;
                        colon = true;
                    } else if (!m_dropping && m_subParameter == 0 && value == 58 && m_leaderLength == 0) {
                        holdThis = true;
                    }
                    m_subParameter = 0;
                } else if (!m_dropping) {
                    // A direct colour: 38, 48 or 58, 2, then red, green and blue, or (the ITU
                    // form) a colour space, red, green, blue and maybe more. What follows the
                    // 2 is held until a sixth sub-parameter shows the colour space, which the
                    // model does not take: it is left out.
                    if (m_subParameter == 0) {
                        m_groupFirst = value;
                    } else if (m_subParameter == 1) {
                        holdAfter = m_leaderLength == 0 && value == 2
                                    && (m_groupFirst == 38 || m_groupFirst == 48 || m_groupFirst == 58);
                    } else if (m_subParameter == 4 && m_hold == Hold::DirectColour) {
                        m_held.erase(0, m_held.find(':') + 1);
                        --m_separators;
                        release(i);
                    }
                    ++m_subParameter;
                }
                if (m_dropping || m_separators == MaxParameters - 1) {
                    m_dropping = true;
                    m_colonsDue = 0;
                    drop(i);
                    break;
                }
                ++m_separators;
                m_value = 0;
                m_hasDigit = false;
                if (m_hold != Hold::None) {
                    hold(i);
                } else if (holdThis) {
                    hold(i);
                    m_hold = Hold::UnderlineColour;
                } else if (colon) {
                    copyTo(i);
                    m_out += ':';
                    from = i + 1;
                }
                if (holdAfter)
                    m_hold = Hold::DirectColour;
                break;
            }
            if (m_hold != Hold::None)
                release(i);
            if (m_separators == 0)
                m_firstValue = m_hasDigit ? m_value : -1;
            m_csiIntermediates = 0;
            m_state = State::CsiIntermediate;
            [[fallthrough]];
        case State::CsiIntermediate:
            if (c >= 0x20 && c <= 0x2f) {
                ++m_csiIntermediates;
                break;
            }
            if (c >= 0x40 && c <= 0x7e) {
                restored = c == 'l' && m_leaderLength == 1 && m_leader == '?' && m_csiIntermediates == 0
                           && (m_firstValue == 1048 || m_firstValue == 1049);
                if ((c == 'r' || c == 's') && m_leaderLength == 0 && m_csiIntermediates == 0)
                    m_marginsSet = true;
            }
            m_state = State::Normal; // done, or not a valid sequence
            break;
        case State::String:
        case State::Normal:
            break;
        }
    }

    const size_t taken = i;
    if (!copying)
        return {in, taken, taken, restored};
    m_out.append(in + from, taken - from);
    return {m_out.data(), m_out.size(), taken, restored};
}

#include "session/display/EscapeStripper.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

bool isFinal(uchar b)
{
    return b >= 0x40 && b <= 0x7E;
}

// The letters that follow ESC "O" in the keypad's application codes.
bool isKeypadLetter(char c)
{
    return c != '\0' && std::strchr("pqrstuvwxymloM", c) != nullptr;
}

} // namespace

void EscapeStripper::begin()
{
    m_held = QByteArray(1, kEsc);
    m_kept.clear();
    m_state = Escape;
}

// The sequence is over (finished or cut short): it goes, the controls inside it stay.
void EscapeStripper::finish(QByteArray &out)
{
    out += m_kept;
    m_held.clear();
    m_kept.clear();
    m_state = Ground;
}

void EscapeStripper::step(char c, QByteArray &out)
{
    const auto b = static_cast<uchar>(c);
    switch (m_state) {
    case Ground:
        if (c == kEsc)
            begin();
        else
            out += c;
        return;
    case Escape:
        if (c == kEsc) {
            begin();
        } else if (b < 0x20 || b >= 0x7F) {
            m_held.clear();
            m_state = Ground;
            out += c;
        } else {
            m_held += c;
            if (b <= 0x2F)
                m_state = Intermediate;
            else if (c == '[')
                m_state = Csi;
            else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
                m_state = String;
            else if (c == 'O')
                m_state = Keypad;
            else
                finish(out);
        }
        return;
    case Intermediate:
    case Csi: {
        // Bytes that continue the sequence: intermediates, and inside a CSI its parameters.
        const uchar last = m_state == Csi ? 0x3F : 0x2F;
        if (c == kEsc) {
            finish(out);
            begin();
        } else if (b < 0x20) {
            m_held += c;
            m_kept += c;
        } else if (b <= last) {
            m_held += c;
        } else if (m_state == Csi ? isFinal(b) : b <= 0x7E) {
            finish(out);
        } else {
            finish(out);
            out += c;
        }
        return;
    }
    case String:
        if (c == kBel) {
            finish(out);
        } else {
            m_held += c;
            if (c == kEsc)
                m_state = StringEscape;
        }
        return;
    case StringEscape:
        if (c == '\\') {
            finish(out);
        } else {
            // The string ends unterminated; its ESC starts the next sequence.
            begin();
            step(c, out);
        }
        return;
    case Keypad:
        if (isKeypadLetter(c)) {
            finish(out);
        } else {
            // ESC "O" goes as any ESC and letter does; the byte after it is read anew.
            m_held.clear();
            m_state = Ground;
            step(c, out);
        }
        return;
    }
}

QByteArray EscapeStripper::feed(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    const char *p = text.constData();
    const char *const end = p + text.size();
    while (p < end) {
        if (m_state == Ground) {
            const auto *esc = static_cast<const char *>(std::memchr(p, kEsc, end - p));
            if (!esc) {
                out.append(p, end - p);
                break;
            }
            out.append(p, esc - p);
            begin();
            p = esc + 1;
            continue;
        }
        if (m_state == String) {
            // The body of a string runs to BEL or ESC: take it in one piece.
            const char *stop = std::find_if(p, end, [](char c) { return c == kBel || c == kEsc; });
            m_held.append(p, stop - p);
            p = stop;
            if (p == end)
                break;
        }
        step(*p++, out);
    }
    return out;
}

QByteArray EscapeStripper::takeHeld()
{
    QByteArray held = std::move(m_held);
    m_held.clear();
    m_kept.clear();
    m_state = Ground;
    return held;
}

QByteArray EscapeStripper::strip(const QByteArray &text)
{
    EscapeStripper stripper;
    QByteArray out = stripper.feed(text);
    out += stripper.takeHeld();
    return out;
}

std::optional<qint32> EscapeStripper::scanForFinal(qint32 start, const QByteArray &data)
{
    for (qsizetype i = std::max<qint32>(start, 1); i <= data.size(); ++i) {
        if (isFinal(static_cast<uchar>(data[i - 1])))
            return static_cast<qint32>(i);
    }
    return std::nullopt;
}

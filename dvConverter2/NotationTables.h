#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace dvConverter2 {

// One notation: the text of each of `Count` byte values in a slot of `Width` characters,
// with its length. Entry b reads as a view of its slot.
template <int Width, int Count = 256>
struct Notation {
    char text[Count][Width];
    quint8 length[Count];

    constexpr QByteArrayView operator[](int b) const { return {text[b], length[b]}; }
};

// The six notation tables, indexed by byte value, fixed when the program is built.
struct NotationTables {
    Notation<2> hex;          // upper case, no leading zeros
    Notation<3> decimal;
    Notation<3> octal;
    Notation<8> binary;       // always 8 digits
    Notation<1> character;    // the byte itself; empty for 0
    Notation<8, 32> controlName; // names of 0..31 only

    static const NotationTables &instance();
};

// Field padding: n = width - text length (prefix and suffix never count).
// ZeroFill: prefix, n zeros, text, suffix.  PadLeft: n spaces, prefix, text, suffix.
// PadRight: prefix, text, suffix, n spaces.
void ZeroFill(QByteArray &out, const QByteArray &prefix, const QByteArray &text,
              const QByteArray &suffix, int width);
void PadLeft(QByteArray &out, const QByteArray &prefix, const QByteArray &text,
             const QByteArray &suffix, int width);
void PadRight(QByteArray &out, const QByteArray &prefix, const QByteArray &text,
              const QByteArray &suffix, int width);

// The line break that follows byte i of data unless line feeds are excluded:
// LF gives CR LF after a CR and LF alone otherwise; a CR not followed by LF gives CR.
inline void appendLineBreak(QByteArray &out, const char *data, qsizetype n, qsizetype i)
{
    const char b = data[i];
    if (b == '\n') {
        if (i > 0 && data[i - 1] == '\r')
            out.append("\r\n", 2);
        else
            out.append('\n');
    } else if (b == '\r' && (i + 1 == n || data[i + 1] != '\n')) {
        out.append('\r');
    }
}

// A group's bytes read as one unsigned number, first byte most significant, written in
// radix 10 or 8.
QByteArray groupNumberText(quint64 value, int radix);

} // namespace dvConverter2

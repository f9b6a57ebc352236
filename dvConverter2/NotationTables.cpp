/*
 * Builds the byte notation tables at compile time, so that the engines look texts up instead of
 * formatting each byte. The padding functions append straight to the caller's output and never
 * shorten a text wider than its field. Numbers made of whole groups have no table and are
 * formatted when needed.
 */
#include "dvConverter2/NotationTables.h"

namespace dvConverter2 {

namespace {

// The longest name, DC3/XOFF, fills its slot of 8 characters completely; no terminator is stored,
// so readers must rely on the length.
constexpr const char *kControlNames[32] = {
    "Null", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BELL",
    "BS", "TAB", "LF", "VT", "FF", "CR", "SO", "SI",
    "DLE", "DC1/XON", "DC2", "DC3/XOFF", "DC4/DCL", "NAK", "SYN", "ETB",
    "CNCL", "EM", "SUB", "ESC", "FS", "GS", "RS", "DEL",
};

// Writes v in the radix, most significant digit first, with at least minDigits digits.
template <int Width>
constexpr void setNumber(Notation<Width> &table, int v, int radix, int minDigits)
{
    char digits[Width] = {};
    int n = 0;
    // Digits come out least significant first and are reversed below. The minDigits test lets 0
    // produce a digit and pads the rest: 5 in binary gives 101, then five zeros, and ends as
    // 00000101.
    for (int rest = v; rest > 0 || n < minDigits; rest /= radix)
        digits[n++] = "0123456789ABCDEF"[rest % radix];
    for (int k = 0; k < n; ++k)
        table.text[v][k] = digits[n - 1 - k];
    table.length[v] = quint8(n);
}

constexpr NotationTables buildTables()
{
    NotationTables t {};
    for (int v = 0; v < 256; ++v) {
        setNumber(t.hex, v, 16, 1);
        setNumber(t.decimal, v, 10, 1);
        setNumber(t.octal, v, 8, 1);
        setNumber(t.binary, v, 2, 8);
        t.character.text[v][0] = char(v);
        t.character.length[v] = v != 0;
    }
    for (int v = 0; v < 32; ++v) {
        int n = 0;
        for (const char *c = kControlNames[v]; *c; ++c)
            t.controlName.text[v][n++] = *c;
        t.controlName.length[v] = quint8(n);
    }
    return t;
}

constexpr NotationTables kTables = buildTables();

} // namespace

const NotationTables &NotationTables::instance()
{
    return kTables;
}

void ZeroFill(QByteArray &out, const QByteArray &prefix, const QByteArray &text,
              const QByteArray &suffix, int width)
{
    out += prefix;
    const qsizetype n = width - text.size();
    if (n > 0)
        out.append(n, '0');
    out += text;
    out += suffix;
}

void PadLeft(QByteArray &out, const QByteArray &prefix, const QByteArray &text,
             const QByteArray &suffix, int width)
{
    // With the prefix &O, the text 7 at width 4 gives three spaces and then &O7.
    const qsizetype n = width - text.size();
    if (n > 0)
        out.append(n, ' ');
    out += prefix;
    out += text;
    out += suffix;
}

void PadRight(QByteArray &out, const QByteArray &prefix, const QByteArray &text,
              const QByteArray &suffix, int width)
{
    out += prefix;
    out += text;
    out += suffix;
    const qsizetype n = width - text.size();
    if (n > 0)
        out.append(n, ' ');
}

QByteArray groupNumberText(quint64 value, int radix)
{
    return QByteArray::number(value, radix);
}

} // namespace dvConverter2

#include "dvConverter2/NotationTables.h"

namespace dvConverter2 {

namespace {

const char *const kControlNames[32] = {
    "Null", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BELL",
    "BS", "TAB", "LF", "VT", "FF", "CR", "SO", "SI",
    "DLE", "DC1/XON", "DC2", "DC3/XOFF", "DC4/DCL", "NAK", "SYN", "ETB",
    "CNCL", "EM", "SUB", "ESC", "FS", "GS", "RS", "DEL",
};

} // namespace

NotationTables::NotationTables()
{
    for (int v = 0; v < 256; ++v) {
        hex[v] = QByteArray::number(v, 16).toUpper();
        decimal[v] = QByteArray::number(v, 10);
        octal[v] = QByteArray::number(v, 8);
        QByteArray bits(8, '0');
        for (int bit = 0; bit < 8; ++bit)
            if (v & (0x80 >> bit))
                bits[bit] = '1';
        binary[v] = bits;
        if (v != 0)
            character[v] = QByteArray(1, char(v));
        if (v < 32)
            controlName[v] = kControlNames[v];
    }
}

const NotationTables &NotationTables::instance()
{
    static const NotationTables tables;
    return tables;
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

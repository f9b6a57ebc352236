/*
 * Writes bytes out as text in three ways. AnalyzeBytes and FormatBytes share one path: forEachRow
 * feeds each byte to Columns, and at the end of a row the collected columns are padded, written as
 * a table line or into a copy of the format string, and cleared for the next row. ConvertCustom
 * has no rows; it picks the notation of each byte from the caller's table. Empty data gives empty
 * output in all three.
 */
#include "dvConverter2/ByteEngines.h"
#include "dvConverter2/NotationTables.h"

namespace dvConverter2 {

namespace {

// One row's worth of the five columns, for the analysis and the format string.
struct Columns {
    // Has room for eight bytes; a ninth would push the first one out at the top.
    quint64 number = 0;
    QByteArray hex, binary, character;

    // Adds a byte: control codes by name in the name frame, other bytes as themselves in
    // the character frame.
    void add(const NotationTables &t, int b, const QByteArray &namePrefix,
             const QByteArray &nameSuffix, const QByteArray &charPrefix,
             const QByteArray &charSuffix)
    {
        // Earlier bytes move up one place: 13 and 10 give 13 * 256 + 10 = 3338, which is 6412 in
        // octal.
        number = number * 256 + quint64(b);
        // The table has no leading zeros, so one is added to keep two digits a byte; without it 13
        // and 10 would run together as DA instead of 0D0A.
        if (t.hex[b].size() < 2)
            hex += '0';
        hex += t.hex[b];
        binary += t.binary[b];
        // Each byte brings its own prefix and suffix here, while AnalyzeBytes frames the other
        // columns once a row.
        if (b < 32) {
            character += namePrefix;
            character += t.controlName[b];
            character += nameSuffix;
        } else {
            character += charPrefix;
            character += t.character[b];
            character += charSuffix;
        }
    }

    void clear()
    {
        number = 0;
        hex.clear();
        binary.clear();
        character.clear();
    }
};

// Walks the data row by row: a row ends at every byte without groups, else at every g-th
// byte and at the last byte. rowDone(first, last) is called with 1-based positions.
template <typename AddByte, typename RowDone>
void forEachRow(const QByteArray &data, int groupBytes, AddByte addByte, RowDone rowDone)
{
    const qsizetype n = data.size();
    const int g = engineGroupSize(groupBytes);
    qsizetype first = 1;
    for (qsizetype p = 1; p <= n; ++p) {
        // The cast keeps bytes from 128 up positive where char is signed; the value later serves
        // as a table index.
        addByte(quint8(data[p - 1]));
        // Five bytes in groups of two give the rows 1-2, 3-4 and 5-5. The group size must be at
        // least 1, because p % g divides by it.
        if (g == 1 || p % g == 0 || p == n) {
            rowDone(first, p, g);
            first = p + 1;
        }
    }
}

QByteArray counterText(qsizetype first, qsizetype last, int g)
{
    if (g < 2)
        return QByteArray::number(last);
    return QByteArray::number(first) + '-' + QByteArray::number(last);
}

// Decimal and octal columns: the byte's value alone, or the group's bytes as one number.
QByteArray numberColumn(const Columns &c, int radix)
{
    return groupNumberText(c.number, radix);
}

} // namespace

QByteArray AnalyzeBytes(const AnalysisOptions &o, const QByteArray &data)
{
    const NotationTables &t = NotationTables::instance();
    // A negative tabSpaces means five spaces; 0 puts nothing between the columns.
    const QByteArray separator(o.tabSpaces < 0 ? 5 : o.tabSpaces, ' ');
    QByteArray out;
    out.reserve(data.size() * (48 + separator.size() * 5));
    Columns c;
    forEachRow(
        data, o.groupBytes,
        [&](int b) {
            c.add(t, b, o.controlCodePrefix, o.controlCodeSuffix, o.asciiPrefix, o.asciiSuffix);
        },
        [&](qsizetype first, qsizetype last, int g) {
            if (o.byteCounter) {
                PadRight(out, o.byteCounterPrefix, counterText(first, last, g),
                         o.byteCounterSuffix, 3);
                out += separator;
            }
            PadLeft(out, o.decimalPrefix, numberColumn(c, 10), o.decimalSuffix, 4);
            out += separator;
            ZeroFill(out, o.hexPrefix, c.hex, o.hexSuffix, 2);
            out += separator;
            PadLeft(out, o.octalPrefix, numberColumn(c, 8), o.octalSuffix, 4);
            out += separator;
            PadLeft(out, o.binaryPrefix, c.binary, o.binarySuffix, 8);
            out += separator;
            out += c.character;
            out += "\r\n";
            c.clear();
        });
    return out;
}

namespace {

// Replaces the first occurrence of the lower-case token, or failing that of the
// upper-case one, in row.
void replaceToken(QByteArray &row, const char *lower, const char *upper,
                  const QByteArray &replacement)
{
    qsizetype at = row.indexOf(lower);
    // The upper-case token is tried only when there is no lower-case one: in "'D' 'd'" the 'd' is
    // filled and the 'D' stays as text.
    if (at < 0 && upper)
        at = row.indexOf(upper);
    if (at >= 0)
        row.replace(at, 3, replacement);
}

QByteArray padded(void (*pad)(QByteArray &, const QByteArray &, const QByteArray &,
                              const QByteArray &, int),
                  const QByteArray &text, int width)
{
    static const QByteArray none;
    QByteArray s;
    pad(s, none, text, none, width);
    return s;
}

} // namespace

QByteArray FormatBytes(const FormatOptions &o, const QByteArray &data)
{
    const NotationTables &t = NotationTables::instance();
    QByteArray out;
    out.reserve(data.size() * (o.format.size() + 16));
    Columns c;
    forEachRow(
        data, o.groupBytes,
        [&](int b) {
            static const QByteArray none;
            c.add(t, b, o.controlCodePrefix, o.controlCodeSuffix, none, none);
        },
        [&](qsizetype first, qsizetype last, int g) {
            // Each row starts from a fresh copy of the format: "'d'='h'" gives " 65=41" for the
            // byte 65.
            QByteArray row = o.format;
            replaceToken(row, "'#'", nullptr, padded(PadRight, counterText(first, last, g), 4));
            replaceToken(row, "'d'", "'D'", padded(PadLeft, numberColumn(c, 10), 3));
            replaceToken(row, "'h'", "'H'", padded(ZeroFill, c.hex, 2));
            replaceToken(row, "'o'", "'O'", padded(PadLeft, numberColumn(c, 8), 4));
            replaceToken(row, "'b'", "'B'", padded(PadLeft, c.binary, 8));
            // The character column goes in last because it can hold arbitrary data: a group of
            // three bytes spelling 'd' would otherwise be taken for a token by a later search.
            replaceToken(row, "'a'", "'A'", padded(PadRight, c.character, 5));
            out += row;
            if (o.includeCRforEachByte)
                out += "\r\n";
            c.clear();
        });
    return out;
}

QByteArray ConvertCustom(const CustomTable &table, const CustomOptions &o, const QByteArray &data)
{
    const NotationTables &t = NotationTables::instance();
    const qsizetype n = data.size();
    const char *in = data.constData();
    QByteArray out;
    out.reserve(n * 6);
    for (qsizetype i = 0; i < n; ++i) {
        const int b = quint8(in[i]);
        const typCustomDataType &e = table[b];
        switch (e.Format) {
        case 0:
            out += o.decimalPrefix;
            out += t.decimal[b];
            out += o.decimalSuffix;
            break;
        case 1:
            out += o.hexPrefix;
            // The value 10 gives 0A with forceLeadingZeros and A without.
            if (o.forceLeadingZeros && b < 16)
                out += '0';
            out += t.hex[b];
            out += o.hexSuffix;
            break;
        case 2:
            out += o.octalPrefix;
            out += t.octal[b];
            out += o.octalSuffix;
            break;
        case 3:
            out += o.binaryPrefix;
            out += t.binary[b];
            out += o.binarySuffix;
            break;
        case 4:
            out += o.asciiPrefix;
            out += t.character[b];
            out += o.asciiSuffix;
            break;
        case 5:
            out += o.customPrefix;
            out += e.CData;
            out += o.customSuffix;
            break;
        default:
            continue; // left out: no text, no delimiter, no line break
        }
        // The delimiter follows the last item too, and comes before any line break.
        out += o.delimiter;
        // A CR LF pair gives a single break, written after the LF: the CR adds nothing when an LF
        // follows it.
        if (!o.excludeAsciiLF && (b == '\r' || b == '\n'))
            appendLineBreak(out, in, n, i);
    }
    return out;
}

} // namespace dvConverter2

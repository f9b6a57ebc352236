/*
 * Checks the conversion engines against worked examples and against slower ways of getting the
 * same bytes. Options and data go into a free function such as ConvertBytes, and the text that
 * comes out is compared through show(), which makes control bytes readable. The object tests then
 * look at what Convert adds: its property set, its result signal and its custom table. For large
 * and vectorised input the expected text comes from referenceConvert() or from the plain steps.
 * The vector tests switch a setting that outlasts the call, so they note the earlier choice first
 * and put it back at the end.
 */
#include "dvConverter2/Convert.h"
#include "dvConverter2/Interpret.h"
#include "dvConverter2/VectorSteps.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace dvConverter2;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Percent-encodes everything but the listed signs and the unreserved characters. "%" itself is
// encoded too, so two different results cannot look equal.
std::string show(const QByteArray &b)
{
    return b.toPercentEncoding(" <>[],:;'|-").toStdString();
}

} // namespace

TEST(PerByteEngine, WorkedExamples)
{
    struct Case {
        const char *name;
        ByteEngineOptions o;
        QByteArray data;
        QByteArray expected;
    };
    const QByteArray abcrlf("AB\r\n");
    auto opts = [](int code, QByteArray delim = ",") {
        ByteEngineOptions o;
        o.code = code;
        o.delimiter = delim;
        return o;
    };
    // Takes the options by value, lets f change the copy and returns it, which keeps each table
    // row a single expression.
    auto with = [](ByteEngineOptions o, auto f) { f(o); return o; };
    // A line end is repeated after the token and delimiter of its last byte: "\r\n" gives
    // "D,A,\r\n", a lone "\r" gives "D,\r". Decimal and octal groups are one big-endian number,
    // 0x41 0x42 being 16706, and four bytes of 0xFF need the full unsigned 32 bits. In groups the
    // prefix comes from the first byte and the suffix from the last, hence "<CRLF>" and, as 0x41
    // has no prefix there, "41CR>". A short last group is closed like a full one.
    const Case cases[] = {
        {"hex", opts(1), abcrlf, "41,42,D,A,\r\n"},
        {"dec", opts(2), abcrlf, "65,66,13,10,\r\n"},
        {"oct", opts(3), abcrlf, "101,102,15,12,\r\n"},
        {"bin", opts(4), abcrlf, "01000001,01000010,00001101,00001010,\r\n"},
        {"asciicc", opts(5), abcrlf, "A,B,<CR>,<LF>,\r\n"},
        {"hexcc", opts(6), abcrlf, "41,42,<CR>,<LF>,\r\n"},
        {"mix", opts(7), abcrlf, "A,B,D,A,\r\n"},
        {"mixcc", opts(8), abcrlf, "A,B,<CR>,<LF>,\r\n"},
        {"hex zeros", with(opts(1), [](auto &o) { o.forceLeadingZeros = true; }), abcrlf,
         "41,42,0D,0A,\r\n"},
        {"dec zeros", with(opts(2, " "), [](auto &o) { o.forceLeadingZeros = true; }),
         bytes({5, 0x41}), "05 65 "},
        {"lone cr", opts(1), "A\rB", "41,D,\r42,"},
        {"mix hex frame",
         with(opts(7), [](auto &o) { o.hexPrefix = "<"; o.hexSuffix = ">"; }),
         bytes({0x41, 0xC8, 0x7F}), "A,<C8>,\x7f,"},
        {"hex groups",
         with(opts(1), [](auto &o) { o.groupBytes = 2; o.prefix = "["; o.suffix = "]"; }),
         bytes({0x41, 0x42, 1}), "[4142],[1],"},
        {"dec groups", with(opts(2), [](auto &o) { o.groupBytes = 2; }), bytes({0x41, 0x42, 1}),
         "16706,1,"},
        {"oct groups", with(opts(3), [](auto &o) { o.groupBytes = 2; }), bytes({0x41, 0x42, 1}),
         "40502,1,"},
        {"dec groups of 4", with(opts(2), [](auto &o) { o.groupBytes = 4; }),
         bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "16777216,4294967295,"},
        {"dec groups line break", with(opts(2), [](auto &o) { o.groupBytes = 2; }), "A\r\nB",
         "16653,\r\n2626,"},
        {"hexcc groups", with(opts(6), [](auto &o) { o.groupBytes = 2; }),
         bytes({13, 10, 0x41, 13}), "<CRLF>,\r\n41CR>,\r"},
        {"asciicc names", opts(5, ""), bytes({0x41, 0, 0x1F, 0x7F}), "A<Null><DEL>\x7f"},
        {"empty", opts(1), "", ""},
        {"null in mixes", opts(8), bytes({0}), "<Null>,"},
        {"null as hex", opts(7), bytes({0}), "0,"},
        {"127", opts(6), bytes({0x7F}), "7F,"},
        {"high bytes", opts(5), bytes({0xE9}), "\xe9,"},
        {"high bytes mix", opts(8), bytes({0xE9}), "E9,"},
        {"zeros never shorten",
         with(opts(2), [](auto &o) { o.forceLeadingZeros = true; }), bytes({255}), "255,"},
        {"exclude lf", with(opts(1), [](auto &o) { o.excludeAsciiLF = true; }), abcrlf,
         "41,42,D,A,"},
        {"lf cr", opts(1), "\n\r", "A,\nD,\r"},
        {"groups of 3", with(opts(1), [](auto &o) { o.groupBytes = 3; o.suffix = "]"; }),
         "ABCDE", "414243],4445],"},
        {"long frames take the slow path",
         with(opts(1), [](auto &o) { o.prefix = QByteArray(20, 'p'); }), "A",
         QByteArray(20, 'p') + "41,"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(ConvertBytes(c.o, c.data)), show(c.expected)) << c.name;
}

TEST(PerByteEngine, EveryByteValueHasItsToken)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    ByteEngineOptions o;
    o.code = cmAscii2Hex;
    o.delimiter = " ";
    o.forceLeadingZeros = true;
    // Without this the line ends repeated after 0A and 0D would stick to the next token once the
    // text is split at spaces.
    o.excludeAsciiLF = true;
    // The last token has a delimiter too; trimming it off keeps split() from returning a 257th,
    // empty piece.
    const QList<QByteArray> tokens = ConvertBytes(o, all).trimmed().split(' ');
    ASSERT_EQ(tokens.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(tokens[i], QByteArray::number(i, 16).rightJustified(2, '0').toUpper());
}

TEST(RowEngines, WorkedExamples)
{
    AnalysisOptions a;
    a.tabSpaces = 2;
    a.byteCounter = true;
    a.byteCounterPrefix = "Byte:";
    a.hexSuffix = "h";
    // Each byte gets a row of counter, decimal, hexadecimal, octal, binary and character, with
    // tabSpaces blanks between the columns on top of their own padding.
    EXPECT_EQ(show(AnalyzeBytes(a, "A\r")),
              show("Byte:1      65  41h   101  01000001  A\r\n"
                   "Byte:2      13  0Dh    15  00001101  <CR>\r\n"));

    AnalysisOptions g;
    g.tabSpaces = 1;
    g.byteCounter = true;
    g.groupBytes = 2;
    // With groups the counter becomes a range. Three bytes in pairs leave one over, so the second
    // row counts from 3 to 3 and its columns hold a single byte.
    EXPECT_EQ(show(AnalyzeBytes(g, bytes({0x41, 0x42, 1}))),
              show("1-2 16706 4142 40502 0100000101000010 AB\r\n"
                   "3-3    1 01    1 00000001 <SOH>\r\n"));

    AnalysisOptions plain;
    // With the default spacing the columns touch: "  65", "41", " 101", "01000001" and "A".
    EXPECT_EQ(show(AnalyzeBytes(plain, "A")), show("  6541 10101000001A\r\n"));

    AnalysisOptions wide;
    // A tabSpaces of -1 puts five blanks between these columns. The numbers are the widest a group
    // of four can give, 10 decimal and 11 octal digits.
    wide.tabSpaces = -1;
    wide.groupBytes = 4;
    wide.asciiPrefix = "(";
    wide.asciiSuffix = ")";
    const QByteArray row = AnalyzeBytes(wide, bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(row.startsWith("4294967295     FFFFFFFF     37777777777     ")) << show(row);
    // The character frame goes around each byte of the group, not around the group as a whole.
    EXPECT_TRUE(row.endsWith("(\xff)(\xff)(\xff)(\xff)\r\n")) << show(row);
    EXPECT_EQ(show(AnalyzeBytes(wide, bytes({0}))).find("<Null>") != std::string::npos, true);

    FormatOptions f;
    f.format = "'#': 'd' 'h' 'o' 'b' 'a'|";
    f.includeCRforEachByte = true;
    // Text outside the quoted marks is copied as it stands. The marks are padded to fixed widths,
    // so the closing bar stays in one column for "A" and for "<CR>".
    EXPECT_EQ(show(FormatBytes(f, "A\r")),
              show("1   :  65 41  101 01000001 A    |\r\n"
                   "2   :  13 0D   15 00001101 <CR> |\r\n"));
    FormatOptions twice;
    twice.format = "'d' 'd' 'D'";
    // A mark is replaced at its first place only, and the upper-case form counts as the same mark:
    // the second 'd' and the 'D' stay as text.
    EXPECT_EQ(show(FormatBytes(twice, "A")), show(" 65 'd' 'D'"));
    FormatOptions upper;
    upper.format = "'D'-'H'";
    // Upper-case marks work as well when they come first. Without includeCRforEachByte the rows
    // follow each other directly.
    EXPECT_EQ(show(FormatBytes(upper, "AB")), show(" 65-41 66-42"));
    FormatOptions none;
    none.format = "row;";
    // A format without marks is still written once per byte, three times for "abc".
    EXPECT_EQ(FormatBytes(none, "abc"), "row;row;row;");

    for (const QByteArray &empty : {AnalyzeBytes(a, {}), FormatBytes(f, {})})
        EXPECT_TRUE(empty.isEmpty());
}

TEST(CustomEngine, TableChoosesTheNotation)
{
    CustomTable table;
    table[0x41].Format = 4;
    table[0x42].Format = 1;
    // A Format of 9 drops the byte altogether: neither text nor delimiter appears for 7 in the
    // result below.
    table[0x07].Format = 9;
    table[13] = {5, "[CR]"};
    table[10] = {5, "[LF]"};
    table[0x05].Format = 0;
    CustomOptions o;
    o.delimiter = " ";
    o.hexPrefix = "0x";
    o.forceLeadingZeros = true;
    // The table picks the notation byte by byte: 0x41 as a character, 0x42 as prefixed
    // hexadecimal, 13 and 10 as their own texts. The real line end follows the delimiter of the
    // "\n", and 5 stays "5" although leading zeros are asked for.
    EXPECT_EQ(show(ConvertCustom(table, o, bytes({0x41, 0x42, 7, 13, 10, 5}))),
              show("A 0x42 [CR] [LF] \r\n5 "));

    CustomTable decimal;
    CustomOptions comma;
    comma.delimiter = ",";
    EXPECT_EQ(show(ConvertCustom(decimal, comma, "A\rB")), show("65,13,\r66,"));
    comma.excludeAsciiLF = true;
    // With line ends excluded, 13 and 10 are still written as numbers; what goes away is the raw
    // "\r" after "13,".
    EXPECT_EQ(show(ConvertCustom(decimal, comma, "A\rB\n")), show("65,13,66,10,"));
    EXPECT_TRUE(ConvertCustom(decimal, comma, {}).isEmpty());
}

TEST(Interpreter, WorkedExamples)
{
    struct Case {
        QByteArray input;
        QByteArray delimiter;
        QByteArray expected;
    };
    // Numbers keep their low byte, so 321 gives 65, "A", and 256 gives zero, written as %NULL%. A
    // lower-case 0x marks hexadecimal, while "0X41" is read as decimal 41, the byte 0x29. Inside
    // quotes a doubled quote stands for one and the delimiter is plain text; an unclosed quote
    // runs to the end. Blank pieces between delimiters give nothing.
    const Case cases[] = {
        {"'Hi',13,10", ",", "Hi\r\n"},
        {"'It''s',13", ",", "It's\r"},
        {"0x41,42h,101o,O17,$7e,&H41", ",", "AB" "A\x0f~A"},
        {"FFh,1Bh,377o", ",", "\xff\x1b\xff"},
        {"65 66", " ", "AB"},
        {"65, 66", ", ", "AB"},
        {"1,101b", ",", "\x01\x05"},
        {"101b,1", ",", "\xf2\x01"},
        {"0,7", ",", "%NULL%\x07"},
        {"0x41 0x42", ",", "B"},
        {"12x3", ",", "\xb3"},
        {"'abc", ",", "abc"},
        {"", ",", ""},
        {"321", ",", "A"},
        {"256,512", ",", "%NULL%%NULL%"},
        {"0X41", ",", "\x29"},
        {"h", ",", "%NULL%"},
        {" , ,, ", ",", ""},
        {"'a, b'", ",", "a, b"},
        {"'A',65", "", "A"},
        {"65'A'", ",", "A%NULL%"},
    };
    // One object takes all the rows, so anything it carried over from one input would show in a
    // later result.
    Interpret interpret;
    for (const Case &c : cases)
        EXPECT_EQ(show(interpret.InterpretMultiFormat(c.input, c.delimiter)), show(c.expected))
            << c.input.toStdString();
}

TEST(ConvertObject, OptionsPropertiesAndEvents)
{
    Convert c;
    QSignalSpy results(&c, &Convert::ConversionResult);
    EXPECT_EQ(c.Ascii2Hex("AB"), "4142");
    EXPECT_EQ(c.Ascii2Hex("AB", ","), "41,42,");
    EXPECT_EQ(c.Ascii2Hex({}), "");
    // An empty input is announced as well, with an empty result, which makes three signals for
    // three calls.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0][0].toInt(), int(cmAscii2Hex));
    EXPECT_EQ(results[2][1].toByteArray(), QByteArray());

    // The property set never leaks into the option methods.
    c.Delimiter = ";";
    c.ControlCodePrefix = "{";
    EXPECT_EQ(c.Ascii2AsciiCC("\x01"), "<SOH>");
    // convert() takes the properties: the "{" replaces the default prefix, the default suffix ">"
    // stays and the ";" is added. The option method just above ignored all of them.
    EXPECT_EQ(c.convert("\x01", cmAscii2AsciiCC), "{SOH>;");

    EXPECT_FALSE(c.setGroupBytes(0));
    EXPECT_FALSE(c.setGroupBytes(5));
    EXPECT_EQ(c.groupBytes(), 1);
    EXPECT_TRUE(c.setGroupBytes(3));
    EXPECT_EQ(c.groupBytes(), 3);

    // Clearing the spy makes entry 0 below belong to the next call. A conversion number that
    // yields nothing is still announced, under that number.
    results.clear();
    EXPECT_EQ(c.convert("AB", 12), "");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toInt(), 12);
}

TEST(ConvertObject, CustomTableFillsFromRecordCounts)
{
    Convert c;
    QList<typCustomDataType> records(257);
    for (int i = 0; i < 257; ++i)
        records[i] = {qint16(i % 6), "x" + QByteArray::number(i)};
    // A list of n records fills n - 1 entries, so 257 are needed for the whole table. Record 5 has
    // Format 5 and keeps "x5"; record 4 loses its text.
    c.setCustomDataType(records);
    EXPECT_EQ(c.customDataType()[255].Format, 255 % 6);
    EXPECT_EQ(c.customDataType()[5].CData, "x5");
    EXPECT_EQ(c.customDataType()[4].CData, ""); // text kept only for Format 5

    // With 256 records the last one filled is entry 254. Entry 255 goes back to its default
    // instead of keeping the value from the call before.
    c.setCustomDataType(records.mid(0, 256));
    EXPECT_EQ(c.customDataType()[254].Format, 254 % 6);
    EXPECT_EQ(c.customDataType()[255], typCustomDataType());

    // One record fills nothing, and the whole table is reset.
    c.setCustomDataType(records.mid(0, 1));
    for (const typCustomDataType &e : c.customDataType())
        EXPECT_EQ(e, typCustomDataType());

    // Ascii2Custom reads its own records and leaves the object's table alone.
    QList<typCustomDataType> hex(257, typCustomDataType {1, {}});
    CustomOptions o;
    o.delimiter = " ";
    EXPECT_EQ(c.Ascii2Custom("AB", hex, o), "41 42 ");
    EXPECT_EQ(c.customDataType()[0x41], typCustomDataType());
}

TEST(ConvertObject, BlocksOf64KiBAndMoreConvertWhole)
{
    Convert c;
    const QByteArray big(70000, 'A');
    EXPECT_EQ(c.Ascii2Hex(big).size(), 140000);
    Interpret i;
    // The first quote opens the text and the last one closes it; the 69998 between them are
    // doubled quotes, which makes 34999.
    EXPECT_EQ(i.InterpretMultiFormat(QByteArray(70000, '\''), ",").size(), 34999);
}

namespace {

// The per-byte steps written out plainly, byte by byte, as the oracle of the fast paths.
QByteArray referenceConvert(const ByteEngineOptions &o, const QByteArray &data)
{
    // Each byte value alone through the engine gives prefix + token + suffix; without the
    // frames, the token.
    QByteArray prefix[256], token[256], suffix[256];
    for (int v = 0; v < 256; ++v) {
        // One byte at a time, with no groups, delimiter or line end, the engine's output is
        // nothing but prefix, token and suffix. A second call with empty frames gives the bare
        // token, whose place in the first output separates the two frames: "<41>" and "41" give
        // "<" and ">".
        ByteEngineOptions single = o;
        single.groupBytes = 1;
        single.excludeAsciiLF = true;
        single.delimiter.clear();
        const QByteArray framed = ConvertBytes(single, QByteArray(1, char(v)));
        single.prefix = single.suffix = single.hexPrefix = single.hexSuffix = {};
        single.controlCodePrefix = single.controlCodeSuffix = {};
        token[v] = ConvertBytes(single, QByteArray(1, char(v)));
        // Finds the first match, so the options tried here must not have a prefix that contains
        // the token's own text.
        const qsizetype at = framed.indexOf(token[v]);
        prefix[v] = framed.left(at);
        suffix[v] = framed.mid(at + token[v].size());
    }
    QByteArray out;
    const int g = o.groupBytes < 2 ? 1 : o.groupBytes;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const int v = quint8(data[i]);
        const bool first = g == 1 || i % g == 0;
        // The end of the data closes a group that is not full, so its suffix and delimiter are
        // written too.
        const bool last = g == 1 || (i + 1) % g == 0 || i + 1 == data.size();
        if (first)
            out += prefix[v];
        out += token[v];
        if (last)
            out += suffix[v] + o.delimiter;
        const char b = data[i];
        // A "\r\n" pair is written once, at its "\n"; the "\r" before it writes nothing. A "\r"
        // with something else after it, or at the end of the data, writes itself. This happens per
        // byte, so a line end can fall inside a group.
        if (!o.excludeAsciiLF && b == '\n')
            out += (i > 0 && data[i - 1] == '\r') ? "\r\n" : "\n";
        else if (!o.excludeAsciiLF && b == '\r' && (i + 1 == data.size() || data[i + 1] != '\n'))
            out += '\r';
    }
    return out;
}

} // namespace

TEST(PerByteEngine, LargeBlocksMatchTheByteByByteSteps)
{
    // The three extra bytes leave one byte over for groups of two and of three, so the short last
    // group is tested in both.
    QByteArray data((1 << 20) + 3, Qt::Uninitialized);
    // A fixed seed gives the same bytes in every run. The top byte of x is used because the low
    // bits of such a generator repeat after short periods.
    quint32 x = 12345;
    for (char &c : data) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    // Line ends at the edges of pairs and runs of them, and where large blocks are cut in
    // pieces of 256 Ki groups.
    for (int at : {0, 1, 2, 1001, 1002, 5000, 5001, 5002, (1 << 18) - 1, 1 << 18, (1 << 19) - 1,
                   1 << 19, (3 << 18) - 1, 3 << 18, int(data.size()) - 2, int(data.size()) - 1})
        data[at] = (at % 2) ? '\n' : '\r';
    // The reference joins the tokens of single bytes, which fits hexadecimal and text. It could
    // not stand in for decimal or octal groups, which are one number.
    for (int code : {cmAscii2Hex, cmAscii2AsciiCC, cmAscii2HexCC, cmAscii2AsciiHexMixCC}) {
        for (int g : {1, 2, 3}) {
            ByteEngineOptions o;
            o.code = code;
            o.groupBytes = g;
            o.excludeAsciiLF = g == 2;
            o.delimiter = g == 1 ? "," : "";
            o.hexPrefix = "<";
            o.hexSuffix = ">";
            // A short piece comes first and is compared as readable text, so that a plain mistake
            // is reported with its bytes before the large comparison runs.
            const QByteArray small = data.left(4099);
            ASSERT_EQ(show(ConvertBytes(o, small)), show(referenceConvert(o, small))) << code << g;
            const QByteArray fast = ConvertBytes(o, data);
            const QByteArray slow = referenceConvert(o, data);
            ASSERT_EQ(fast.size(), slow.size()) << code << g;
            // Compared as a truth value, because a failed EXPECT_EQ would print both megabyte-long
            // results.
            EXPECT_TRUE(fast == slow) << code << g;
        }
    }
}

namespace {

// What the vector steps are held against: random bytes, many below 16, with line ends none,
// sparse, dense and at both ends of the data, read from unaligned places.
struct VectorInputs {
    QByteArray noise, sparse, dense, edges;

    VectorInputs()
        : noise(4096 + 64, Qt::Uninitialized)
    {
        quint32 x = 99;
        for (char &c : noise) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
            // Two clear bits in x choose about one byte in four.
            if ((x & 0x3000) == 0)
                c = char(c & 0x0F); // bytes below 16 lose their high digit
        }
        sparse = dense = noise;
        for (qsizetype i = 0; i < noise.size(); ++i) {
            if (i % 97 == 5 || i % 89 == 0)
                sparse[i] = (i % 2) ? '\n' : '\r';
            // Each run of seven bytes starts with "\r\n\n": a pair and then a lone "\n".
            if (i % 7 < 3)
                dense[i] = "\r\n\n"[i % 7];
        }
        // 1 + 158 + 1 bytes make 160, the greatest length tried, so there the "\r" is the very
        // last byte read.
        edges = QByteArray("\n") + noise.mid(1, 158) + "\r";
    }
};

QByteArray convertWith(VectorSteps steps, const ByteEngineOptions &o, const QByteArray &data)
{
    // The choice stays in force after the call, so each caller puts the earlier one back when it
    // is done.
    setVectorSteps(steps);
    return ConvertBytes(o, data);
}

} // namespace

// Hexadecimal through each of the processor's vector steps: the same text as the plain steps
// for frames of every size a step takes whole (and pieces too long for the plain steps' slots),
// at every length up to three steps past the bytes the plain steps keep for the end.
TEST(PerByteEngine, VectorStepsWriteWhatThePlainStepsWrite)
{
    const QList<VectorSteps> available = availableVectorSteps();
    // The plain steps come first in the list; skipping that entry with mid(1) leaves the real
    // vector steps.
    ASSERT_EQ(available.value(0), VectorSteps::None);
    if (available.size() == 1)
        GTEST_SKIP() << "this processor has no vector steps";
    struct Frame {
        QByteArray prefix, suffix, delimiter;
    };
    // In the fifth frame a group of four takes 13 + 8 + 1 + 10 = 32 bytes, which is why two of
    // them make 64.
    const Frame frames[] = {
        {"", "", ""},
        {"", "", " "},
        {"0x", "h", ", "},
        {"[", "]", "\r\n"},
        {QByteArray(13, 'p'), "s", QByteArray(10, 'd')}, // two groups of 4 fill a step's 64 bytes
        {QByteArray(14, 'p'), "", ""},                   // pieces too long for the slots
    };
    const VectorInputs in;
    const struct {
        const QByteArray *bytes;
        int offset;
    } inputs[] = {{&in.noise, 0}, {&in.sparse, 3}, {&in.dense, 1}, {&in.edges, 0}};

    const VectorSteps was = setVectorSteps(VectorSteps::None);
    for (const VectorSteps steps : available.mid(1)) {
        for (const Frame &f : frames) {
            for (int g = 1; g <= 4; ++g) {
                // Bit 0 forces leading zeros and bit 1 excludes line ends, so 0 to 3 covers the
                // four combinations.
                for (int flags = 0; flags < 4; ++flags) {
                    ByteEngineOptions o;
                    o.code = cmAscii2Hex;
                    o.groupBytes = g;
                    o.prefix = f.prefix;
                    o.suffix = f.suffix;
                    o.delimiter = f.delimiter;
                    o.forceLeadingZeros = flags & 1;
                    o.excludeAsciiLF = flags & 2;
                    for (const auto &input : inputs) {
                        for (qsizetype length = 0; length <= 160; ++length) {
                            // Refers to the bytes in place; a copy would move them to an address
                            // of its own and lose the unaligned start. The inputs outlive the
                            // loop, as this requires.
                            const QByteArray data = QByteArray::fromRawData(
                                input.bytes->constData() + input.offset, length);
                            const QByteArray vector = convertWith(steps, o, data);
                            const QByteArray plain = convertWith(VectorSteps::None, o, data);
                            ASSERT_TRUE(vector == plain)
                                << show(vector) << "\n" << show(plain) << "\nsteps " << int(steps)
                                << " g " << g << " flags " << flags << " prefix "
                                << f.prefix.size() << " offset " << input.offset << " length "
                                << length;
                        }
                    }
                }
            }
        }
    }
    setVectorSteps(was);
}

// Megabytes: the plain steps join pairs through their table, the output takes large pages.
TEST(PerByteEngine, VectorStepsWriteWhatThePlainStepsWriteInLargeBlocks)
{
    const QList<VectorSteps> available = availableVectorSteps();
    if (available.size() == 1)
        GTEST_SKIP() << "this processor has no vector steps";
    const VectorInputs in;
    QByteArray big;
    // 1024 pieces of 4160 bytes make 4259840. As 4160 is not a multiple of 3, the seams between
    // pieces fall at different places within groups of three.
    for (int k = 0; k < 1024; ++k)
        big += (k % 3 ? in.noise : in.sparse);
    const VectorSteps was = setVectorSteps(VectorSteps::None);
    for (const VectorSteps steps : available.mid(1)) {
        for (int g : {1, 2, 3}) {
            ByteEngineOptions o;
            o.code = cmAscii2Hex;
            o.groupBytes = g;
            o.delimiter = " ";
            const QByteArray vector = convertWith(steps, o, big);
            const QByteArray plain = convertWith(VectorSteps::None, o, big);
            ASSERT_EQ(vector.size(), plain.size()) << int(steps) << " g " << g;
            EXPECT_TRUE(vector == plain) << int(steps) << " g " << g;
        }
    }
    setVectorSteps(was);
}

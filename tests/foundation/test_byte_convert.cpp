/*
 * Checks the conversion of small numbers and characters between five notations. The method names
 * the notation that is read, and its second argument the one that is written: 0 character, 1
 * hexadecimal, 2 decimal, 3 octal, 4 binary. A conversion that fails gives an empty text, while an
 * unknown code gives an Empty Variant, so callers can tell the two apart.
 */
#include "foundation/ByteConvert.h"

#include <gtest/gtest.h>

using automation::Variant;

namespace {

// Latin-1 keeps one byte as one character, so "\xff" becomes the character with code 255.
Variant text(const char *t)
{
    return Variant(QString::fromLatin1(t));
}

Variant emptyText()
{
    return Variant(QString());
}

} // namespace

TEST(ByteConvert, DecimalIntoEveryNotation)
{
    const ByteConvert bc;
    EXPECT_EQ(bc.convDecimal(text("65"), 0), text("A"));
    EXPECT_EQ(bc.convDecimal(text("65"), 1), text("41"));
    EXPECT_EQ(bc.convDecimal(text("65"), 2), text("65")); // unchanged
    EXPECT_EQ(bc.convDecimal(text("65"), 3), text("101"));
    EXPECT_EQ(bc.convDecimal(text("65"), 4), text("1000001"));
    EXPECT_EQ(bc.convDecimal(text("0"), 4), text("0"));
    EXPECT_EQ(bc.convDecimal(text("255"), 4), text("11111111"));
    EXPECT_EQ(bc.convDecimal(text("255"), 1), text("FF"));
    EXPECT_EQ(bc.convDecimal(text("8"), 3), text("10"));
    EXPECT_EQ(bc.convDecimal(text("233"), 0), Variant(QString(QChar(0xE9))));
    // A numeric Variant works as well as text. The binary result has no leading zeros.
    EXPECT_EQ(bc.convDecimal(Variant(std::int32_t(5)), 4), text("101"));
    // Fractions round half to even.
    EXPECT_EQ(bc.convDecimal(text("64.5"), 1), text("40"));
    // 65.5 goes up to 66, which is 42 in hexadecimal, while 64.5 above goes down to 64.
    EXPECT_EQ(bc.convDecimal(text("65.5"), 1), text("42"));
    EXPECT_EQ(bc.convDecimal(text("6.5"), 4), text("110"));
    // Binary takes the leading number; no number gives 0.
    EXPECT_EQ(bc.convDecimal(text("12abc"), 4), text("1100"));
    EXPECT_EQ(bc.convDecimal(text("abc"), 4), text("0"));
}

TEST(ByteConvert, FailuresGiveTheEmptyTextAndUnknownCodesEmpty)
{
    const ByteConvert bc;
    // The same text gives "0" in binary, so the result for text without a number depends on the
    // target.
    EXPECT_EQ(bc.convDecimal(text("abc"), 1), emptyText());   // no number
    EXPECT_EQ(bc.convDecimal(text("256"), 0), emptyText());   // no such character
    EXPECT_EQ(bc.convDecimal(text("-1"), 0), emptyText());
    EXPECT_EQ(bc.convDecimal(text("32768"), 4), emptyText()); // beyond 16 bits
    EXPECT_EQ(bc.convDecimal(text("1E20"), 1), emptyText());  // overflow
    EXPECT_EQ(bc.convAscii(text(""), 1), emptyText());
    // Octal 100000 is 8 to the fifth power, one more than 16 bits with a sign can hold.
    EXPECT_EQ(bc.convOctal(text("100000"), 2), emptyText());  // 32768
    EXPECT_EQ(bc.convHexadecimal(text("8000"), 4), emptyText());
    // Hexadecimal 100 is 256, one past the last character code.
    EXPECT_EQ(bc.convHexadecimal(text("100"), 0), emptyText());
    // The known codes end at 4, so 5 is the first one beyond them.
    for (int code : {7, -1, 5}) {
        EXPECT_TRUE(bc.convAscii(text("A"), code).isEmpty());
        EXPECT_TRUE(bc.convDecimal(text("65"), code).isEmpty());
        EXPECT_TRUE(bc.convHexadecimal(text("41"), code).isEmpty());
        EXPECT_TRUE(bc.convOctal(text("101"), code).isEmpty());
        EXPECT_TRUE(bc.convBinary(text("1"), code).isEmpty());
    }
}

TEST(ByteConvert, ParsesOfTheOtherNotations)
{
    const ByteConvert bc;
    EXPECT_EQ(bc.convAscii(text("A"), 2), Variant(std::int16_t(65)));
    // Only the first character counts.
    EXPECT_EQ(bc.convAscii(text("Az"), 1), text("41"));
    EXPECT_EQ(bc.convAscii(text("\xff"), 4), text("11111111"));
    EXPECT_EQ(bc.convAscii(text("q"), 0), text("q"));

    // The &H prefix is dropped in either case, but only at the start: "1&H2" below gives 0.
    EXPECT_EQ(bc.convHexadecimal(text("&hff"), 2), Variant(std::int32_t(255)));
    EXPECT_EQ(bc.convHexadecimal(text("  FF  "), 2), Variant(std::int32_t(255)));
    EXPECT_EQ(bc.convHexadecimal(text("1&H2"), 2), Variant(std::int32_t(0)));
    EXPECT_EQ(bc.convHexadecimal(text("FFFFFFFFF"), 2), Variant(std::int32_t(0))); // too long: 0
    EXPECT_EQ(bc.convHexadecimal(text("7FFFFFFF"), 2), Variant(std::int32_t(0x7FFFFFFF)));
    // 4 * 16 + 0 = 64.
    EXPECT_EQ(bc.convHexadecimal(text("4G"), 2), Variant(std::int32_t(64)));       // G counts 0
    EXPECT_EQ(bc.convHexadecimal(text("41"), 0), text("A"));
    EXPECT_EQ(bc.convHexadecimal(text("ff"), 3), text("377"));
    // Asking for the notation already given returns the text as it stands, without turning it into
    // capitals.
    EXPECT_EQ(bc.convHexadecimal(text("ff"), 1), text("ff"));

    // The digit 9 isn't refused but counts as nine: 1 * 8 + 9 = 17.
    EXPECT_EQ(bc.convOctal(text("19"), 2), Variant(std::int16_t(17)));
    EXPECT_EQ(bc.convOctal(text(" 101 "), 0), text("A"));
    EXPECT_EQ(bc.convOctal(text("377"), 1), text("FF"));
    EXPECT_EQ(bc.convOctal(text("7"), 4), text("111"));

    // Ten ones would be 1023; the result is that of eight.
    EXPECT_EQ(bc.convBinary(text("1111111111"), 2), Variant(std::int16_t(255)));
    EXPECT_EQ(bc.convBinary(text("1000001"), 0), text("A"));
    // Reads like 101: the letter counts as 0 and the 9 as 1.
    EXPECT_EQ(bc.convBinary(text("1a9"), 2), Variant(std::int16_t(5)));
    EXPECT_EQ(bc.convBinary(text("110"), 3), text("6"));
}

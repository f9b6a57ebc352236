/*
 * Checks how Variants turn into whole numbers, reals, Booleans, text and dates, and which error
 * number comes back when a value can't be converted. Most tests walk a local table: SCOPED_TRACE
 * puts the row's name or text into a failure message, and a flag or sentinel in the row decides
 * whether the result is compared or the raised error is caught through errorOf. The tests share no
 * state.
 */
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"

#include "tests/platform/automation/AutomationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace automation;
using namespace automation::test;

namespace {



struct IntCase
{
    const char *name;
    Variant input;
    int expected; // value, or the error number when error is set
    // expected is a plain int in both uses, so this flag is what tells an error number from a
    // converted value.
    bool error = false;
};

} // namespace

TEST(Conversions, CIntRoundsHalfToEvenAndChecksRange)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding: 32767.4 fits as 32767, while 32767.5 becomes 32768 and overflows. Four hex digits
    // are read as a 16-bit pattern, which makes &HFFFF -1. Currency counts ten-thousandths, so
    // Currency{25000} is 2.5 and rounds to 2.
    const IntCase cases[] = {
        {"2.5", s("2.5"), 2},
        {"3.5", s("3.5"), 4},
        {"-2.5", Variant(-2.5), -2},
        {"-3.5", Variant(-3.5), -4},
        {"2.51", Variant(2.51), 3},
        {"blanks around", s("  12  "), 12},
        {"thousands", s("1,234"), 1234},
        {"exponent", s("1.5E2"), 150},
        {"D exponent", s("2D1"), 20},
        {"hex", s("&HFF"), 255},
        {"hex 16-bit", s("&HFFFF"), -1},
        {"octal", s("&O17"), 15},
        {"True", Variant(true), -1},
        {"Empty", Variant(), 0},
        {"Currency", Variant(Currency{25000}), 2},
        {"32767.4", Variant(32767.4), 32767},
        {"32767.5", Variant(32767.5), Errors::Overflow, true},
        {"40000", s("40000"), Errors::Overflow, true},
        {"-32769", Variant(-32769), Errors::Overflow, true},
        {"abc", s("abc"), Errors::TypeMismatch, true},
        {"empty text", s(""), Errors::TypeMismatch, true},
        {"10pt", s("10pt"), Errors::TypeMismatch, true},
        {"True text", s("True"), Errors::TypeMismatch, true},
        {"Null", Variant::null(), Errors::InvalidUseOfNull, true},
        {"array", Variant(VariantArray{1}), Errors::TypeMismatch, true},
        {"Nothing", Variant::nothing(), Errors::ObjectVariableNotSet, true},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            // errorOf gives 0 when nothing is raised, so a conversion that succeeds unexpectedly
            // fails this check too.
            EXPECT_EQ(errorOf([&] { CInt(c.input); }), c.expected);
        } else {
            EXPECT_EQ(CInt(c.input), c.expected);
        }
    }
}

TEST(Conversions, WidthsOfTheOtherWholeNumberTypes)
{
    EXPECT_EQ(CLng(s("40000")), 40000);
    EXPECT_EQ(CLng(s("&HFFFFFFFF")), -1);
    EXPECT_EQ(CLng(Variant(Currency{-25000})), -2);
    EXPECT_EQ(CLng(Variant(Currency{35000})), 4);
    // The tie rounds to the even 2147483648, one more than a Long can hold.
    EXPECT_EQ(errorOf([] { CLng(Variant(2147483647.5)); }), Errors::Overflow);
    // 255.4 rounds down into the range; 255.5 below rounds to 256 and overflows.
    EXPECT_EQ(CByte(Variant(255.4)), 255);
    EXPECT_EQ(errorOf([] { CByte(Variant(-1)); }), Errors::Overflow);
    EXPECT_EQ(errorOf([] { CByte(Variant(255.5)); }), Errors::Overflow);
    EXPECT_EQ(errorOf([] { CSng(Variant(1e39)); }), Errors::Overflow);
    // 1.23456 is 12345.6 ten-thousandths, which rounds to 12346.
    EXPECT_EQ(CCur(s("1.23456")).scaled, 12346);
    EXPECT_EQ(CCur(Variant(0.00005)).scaled, 0); // half to even at the fourth place
    EXPECT_EQ(CDbl(s("-.5")), -0.5);
    // Text too large for a Double counts as unreadable here, whereas leadingNumber raises Overflow
    // for the same text.
    EXPECT_EQ(errorOf([] { CDbl(s("1e999")); }), Errors::TypeMismatch);
    EXPECT_EQ(errorOf([] { CDbl(s("1e")); }), Errors::TypeMismatch);
}

TEST(Conversions, BooleansFromTextAndNumbers)
{
    // Text must be True or False in any case, or a number, where nonzero means true; blanks around
    // it are ignored. Abbreviations and empty text are refused, although an Empty Variant converts
    // to False.
    struct Case
    {
        const char *text;
        int expected; // 1 true, 0 false, -1 type mismatch
    } cases[] = {{"TRUE", 1}, {"true", 1}, {"false", 0}, {"False", 0}, {"0", 0}, {"-1", 1},
                 {"1", 1},    {"0.0", 0},  {" True ", 1}, {"", -1},     {"yes", -1}, {"T", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected < 0)
            EXPECT_EQ(errorOf([&] { CBool(s(c.text)); }), Errors::TypeMismatch);
        else
            EXPECT_EQ(CBool(s(c.text)), c.expected == 1);
    }
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_TRUE(CBool(Variant(0.1)));
    EXPECT_EQ(errorOf([] { CBool(Variant::null()); }), Errors::InvalidUseOfNull);
}

TEST(Conversions, TextFormsAsVBScriptPrintsThem)
{
    // A Double prints at most 15 significant digits: 1234567890123456 has 16, so it is rounded and
    // moves to exponent form. A date drops its time at midnight and drops its day when the day
    // number is 0, so 0.5 prints just noon. In a negative date the fraction still counts forward
    // from midnight: -1.25 is day -1, 12/29/1899, plus a quarter of a day, 6 AM.
    struct Case
    {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(), ""},
        {Variant(std::int16_t(-5)), "-5"},
        {Variant(0.1), "0.1"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1234567890123456.0), "1.23456789012346E+15"},
        {Variant(0.00001), "1E-05"},
        {Variant(0.0001), "0.0001"},
        {Variant(-0.0), "0"},
        {Variant(2.5f), "2.5"},
        {Variant(0.1f), "0.1"},
        {Variant(Currency{-12345}), "-1.2345"},
        {Variant(Currency{10000}), "1"},
        {Variant(Currency{15000}), "1.5"},
        {Variant::fromDate(0.5), "12:00:00 PM"},
        {Variant::fromDate(0), "12/30/1899"},
        {Variant::fromDate(dateFromParts(2024, 3, 5, 14, 7, 9)), "3/5/2024 2:07:09 PM"},
        {Variant::fromDate(dateFromParts(2024, 3, 5, 0, 0, 1)), "3/5/2024 12:00:01 AM"},
        {Variant::fromDate(-1.25), "12/29/1899 6:00:00 AM"},
        {Variant::fromError(5), "Error 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CStr(c.value), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(errorOf([] { CStr(Variant::null()); }), Errors::InvalidUseOfNull);
}

TEST(Conversions, DatesFromText)
{
    // Slashed dates are read month first; 13 can't be a month, so 13/1/2020 falls back to day
    // first. Two-digit years go to either century: 99 is 1999 and 05 is 2005. A time alone is a
    // fraction of day 0, so 6 pm is 18/24 = 0.75.
    struct Case
    {
        const char *text;
        double expected; // NaN: type mismatch
    } cases[] = {
        {"3/5/2024", dateFromParts(2024, 3, 5)},
        {"2024-03-05", dateFromParts(2024, 3, 5)},
        {"3/5/2024 2:07:09 PM", dateFromParts(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:07", dateFromParts(2024, 3, 5, 14, 7)},
        {"13/1/2020", dateFromParts(2020, 1, 13)},
        {"1/2/99", dateFromParts(1999, 1, 2)},
        {"1/2/05", dateFromParts(2005, 1, 2)},
        {"5 March 2024", dateFromParts(2024, 3, 5)},
        {"Mar 5, 2024", dateFromParts(2024, 3, 5)},
        {"12:00 AM", 0},
        {"6 pm", 0.75},
        {"2/30/2024", NAN},
        {"25:00", NAN},
        {"hello", NAN},
        {"", NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // NaN is unequal even to itself, so the sentinel has to be found with isnan instead of ==.
        if (std::isnan(c.expected))
            EXPECT_EQ(errorOf([&] { CDate(s(c.text)); }), Errors::TypeMismatch);
        else
            EXPECT_DOUBLE_EQ(CDate(s(c.text)), c.expected);
    }
    // A date's text form reads back as the same date.
    const double d = dateFromParts(1999, 12, 31, 23, 59, 59);
    EXPECT_DOUBLE_EQ(CDate(Variant(dateToString(d))), d);
    // A number outside the date range raises Overflow, unlike unreadable text, which is a
    // TypeMismatch.
    EXPECT_EQ(errorOf([] { CDate(Variant(1e7)); }), Errors::Overflow);
    // Month 14 of 2024 is February 2025, and day 0 is the day before its first: 31 January 2025.
    const DateParts p = dateToParts(dateFromParts(2024, 14, 0)); // DateSerial runs over
    EXPECT_EQ(p.year, 2025);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 31);
}

TEST(Conversions, LeadingNumber)
{
    // The longest numeric start of the text counts, and text without one gives 0 instead of an
    // error. Blanks are skipped even between digits, so "1 5" is 15, but a comma ends the number,
    // so "1,000" is 1 where CInt would accept thousands. An exponent without digits is dropped:
    // "1.5Ex" is 1.5. &HFFFF fits 16 bits and is -1; &H10000 doesn't and stays 65536.
    struct Case
    {
        const char *text;
        double expected;
    } cases[] = {
        {"10pt", 10},        {"12abc", 12},   {"abc", 0},      {"", 0},          {"1 5", 15},
        {" \t\n-3.5x", -3.5}, {"&HFF", 255},  {"&H1F", 31},    {"&HFFFF", -1},   {"&H10000", 65536},
        {"&O17", 15},        {"&Hxyz", 0},    {"1.5E2", 150},  {"1.5Ex", 1.5},   {"2D-1", 0.2},
        {"1.2.3", 1.2},      {".5", 0.5},     {"-", 0},        {"+7", 7},        {"True", 0},
        {"1,000", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.expected);
    }
    EXPECT_DOUBLE_EQ(leadingNumber(Variant(true)), 0); // its text form is "True"
    EXPECT_DOUBLE_EQ(leadingNumber(Variant(7.25)), 7.25);
    EXPECT_EQ(errorOf([] { leadingNumber(Variant::null()); }), Errors::InvalidUseOfNull);
    EXPECT_EQ(errorOf([] { leadingNumber(QStringLiteral("1e999")); }), Errors::Overflow);
}

TEST(Conversions, ChangeTypeKeepsTheTargetType)
{
    // The expected Variants are built with exact widths because equality covers the type as well
    // as the value.
    EXPECT_EQ(changeType(s("2.5"), VarType::Integer), Variant(std::int16_t(2)));
    EXPECT_EQ(changeType(Variant(), VarType::Long), Variant(std::int32_t(0)));
    EXPECT_EQ(changeType(Variant(std::int16_t(5)), VarType::String), s("5"));
    EXPECT_EQ(changeType(s("1/2/2000"), VarType::Date).type(), VarType::Date);
    EXPECT_EQ(errorOf([] { changeType(s("x"), VarType::Double); }), Errors::TypeMismatch);
}

TEST(Conversions, IsNumericAndIsDate)
{
    EXPECT_TRUE(IsNumeric(s(" 1,000.5 ")));
    EXPECT_TRUE(IsNumeric(s("&HFF")));
    // Empty is numeric because it converts to 0, while empty text is not.
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(Variant(true)));
    EXPECT_FALSE(IsNumeric(s("")));
    EXPECT_FALSE(IsNumeric(s("10pt")));
    EXPECT_FALSE(IsNumeric(Variant::null()));
    EXPECT_FALSE(IsNumeric(Variant::fromDate(1)));
    EXPECT_TRUE(IsDate(s("3/5/2024")));
    EXPECT_TRUE(IsDate(Variant::fromDate(1)));
    // 35 fits neither as day nor as month, so swapping the parts can't rescue it as it does for
    // 13/1/2020.
    EXPECT_FALSE(IsDate(s("3/35/2024")));
    EXPECT_FALSE(IsDate(Variant(1.0)));
}

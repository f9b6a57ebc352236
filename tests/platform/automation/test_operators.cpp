/*
 * Checks the script operators on pairs of Variants: arithmetic, concatenation, logic and
 * comparison. Binary operators share one signature, so a table row can hold the function, its
 * operands and the expected outcome, and runCases runs them all the same way. A result must match
 * in type as well as value, which makes the tables a record of how operand types decide the result
 * type. Comparison has its own table because it takes flags and answers a CompareResult.
 */
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Operators.h"

#include "tests/platform/automation/AutomationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace automation;
using namespace automation::test;

namespace {

// Fixes the type to Integer; a bare int literal would make a Long and fail the type comparison.
Variant i16(int v)
{
    return Variant(std::int16_t(v));
}
Variant i32(int v)
{
    return Variant(std::int32_t(v));
}

using Binary = Variant (*)(const Variant &, const Variant &);

struct Case
{
    const char *name;
    Binary op;
    Variant a, b;
    Variant expected; // compared by type and value
    // 0 means the row expects a value, which can't clash with a raised error because errorOf also
    // uses 0 for none.
    int error = 0;
};

// Each case gives its expected value (same type and value) or its error number.
template<std::size_t N>
void runCases(const Case (&cases)[N])
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            EXPECT_EQ(errorOf([&] { c.op(c.a, c.b); }), c.error);
        } else {
            const Variant r = c.op(c.a, c.b);
            // CStr raises an error for Null, so the failure message has to leave the value out in
            // that case.
            EXPECT_EQ(r, c.expected) << r.typeName().toStdString() << " " << (r.isNull() ? "" : CStr(r).toStdString());
        }
    }
}

} // namespace

// Whole-number results that don't fit grow instead of failing: 32767 + 1 becomes a Long, and the
// largest Long + 1 a Double. Nothing wider follows Double, so 1e308 * 10 overflows. Two strings
// are joined by add, but a string with a number is converted, so "1" + 2 is the Double 3. Single
// with Integer stays Single; with a Long it becomes Double. Null wins before the divisor is looked
// at, so Null / 0 is Null, while 0 / 0 raises Overflow instead of DivisionByZero.
TEST(Operators, ArithmeticTypesAndValues)
{
    const Case cases[] = {
        {"int + int", add, i16(1), i16(2), i16(3)},
        {"int overflow grows to Long", add, i16(32767), i16(1), i32(32768)},
        {"Long overflow grows to Double", add, i32(2147483647), i32(1), Variant(2147483648.0)},
        {"Byte + Byte grows", add, Variant(std::uint8_t(200)), Variant(std::uint8_t(100)), i16(300)},
        {"Boolean + Boolean", add, Variant(true), Variant(true), i16(-2)},
        {"Empty + Empty", add, Variant(), Variant(), i16(0)},
        {"string + string", add, s("1"), s("2"), s("12")},
        {"string + number", add, s("1"), i16(2), Variant(3.0)},
        {"Empty + string", add, Variant(), s("a"), s("a")},
        {"string + number, no number", add, s("a"), i16(2), Variant(), Errors::TypeMismatch},
        {"Single + Long", add, Variant(1.5f), i32(1), Variant(2.5)},
        {"Single + Integer", add, Variant(1.5f), i16(1), Variant(2.5f)},
        {"Currency + Double", add, Variant(Currency{15000}), Variant(0.25), Variant(Currency{17500})},
        {"Null + 1", add, Variant::null(), i16(1), Variant::null()},
        {"Date + 1", add, Variant::fromDate(10), i16(1), Variant::fromDate(11)},
        {"Date - Date", subtract, Variant::fromDate(10.5), Variant::fromDate(10), Variant(0.5)},
        {"Date - number", subtract, Variant::fromDate(10), Variant(0.5), Variant::fromDate(9.5)},
        {"int * int grows", multiply, i16(300), i16(300), i32(90000)},
        {"Currency * Currency", multiply, Variant(Currency{15000}), Variant(Currency{15000}), Variant(Currency{22500})},
        {"Double overflow", multiply, Variant(1e308), Variant(10.0), Variant(), Errors::Overflow},
        {"1 / 2", divide, i16(1), i16(2), Variant(0.5)},
        {"Single / Single", divide, Variant(1.0f), Variant(4.0f), Variant(0.25f)},
        {"1 / 0", divide, i16(1), i16(0), Variant(), Errors::DivisionByZero},
        {"0 / 0", divide, i16(0), i16(0), Variant(), Errors::Overflow},
        {"Null / 0", divide, Variant::null(), i16(0), Variant::null()},
        {"7 \\ 2", integerDivide, i16(7), i16(2), i16(3)},
        {"-7 \\ 2", integerDivide, i16(-7), i16(2), i16(-3)},
        {"7.5 \\ 2 (8 \\ 2)", integerDivide, Variant(7.5), i16(2), i32(4)},
        {"6.5 \\ 2 (6 \\ 2)", integerDivide, Variant(6.5), i16(2), i32(3)},
        {"-32768 \\ -1 grows", integerDivide, i16(-32768), i16(-1), i32(32768)},
        {"\\ 0", integerDivide, i16(1), i16(0), Variant(), Errors::DivisionByZero},
        {"\\ 0.4 rounds to 0", integerDivide, i16(1), Variant(0.4), Variant(), Errors::DivisionByZero},
        {"\\ beyond Long", integerDivide, Variant(3e9), i16(2), Variant(), Errors::Overflow},
        {"7 Mod 3", modulo, i16(7), i16(3), i16(1)},
        {"-7 Mod 3", modulo, i16(-7), i16(3), i16(-1)},
        {"7 Mod -3", modulo, i16(7), i16(-3), i16(1)},
        {"5.5 Mod 3 (6 Mod 3)", modulo, Variant(5.5), i16(3), i32(0)},
        {"Mod 0", modulo, i16(5), i16(0), Variant(), Errors::DivisionByZero},
        {"2 ^ 10", power, i16(2), i16(10), Variant(1024.0)},
        {"-8 ^ (1/3)", power, i16(-8), Variant(1.0 / 3), Variant(), Errors::InvalidProcedureCall},
        {"0 ^ -1", power, i16(0), i16(-1), Variant(), Errors::InvalidProcedureCall},
        {"-2 ^ 3", power, i16(-2), i16(3), Variant(-8.0)},
        {"& numbers", concatenate, i16(1), Variant(2.5), s("12.5")},
        {"& Null", concatenate, Variant::null(), s("a"), s("a")},
        {"Null & Null", concatenate, Variant::null(), Variant::null(), Variant::null()},
        {"& Boolean", concatenate, Variant(true), Variant(), s("True")},
    };
    runCases(cases);
}

TEST(Operators, Negation)
{
    // 32768 doesn't fit an Integer, so the result grows to Long. True is stored as -1, which is
    // why its negation below is 1.
    EXPECT_EQ(negate(i16(-32768)), i32(32768));
    EXPECT_EQ(negate(Variant()), i16(0));
    EXPECT_EQ(negate(Variant(true)), i16(1));
    EXPECT_EQ(negate(s("2")), Variant(-2.0));
    EXPECT_TRUE(negate(Variant::null()).isNull());
}

TEST(Operators, LogicalOperatorsWithNullAndBits)
{
    const Variant T(true), F(false), N = Variant::null();
    // True is -1 with all bits set and False is 0, so bitwise work serves both Booleans and
    // numbers: True And 3 is 3, and 12 And 10 is 1100 And 1010 = 1000, or 8. Null stands for
    // unknown and gives way when the other operand settles the answer: Null And False is False,
    // but Null And True stays Null. Imp is Not a Or b, so False Imp Null is True.
    const Case cases[] = {
        {"T And F", logicalAnd, T, F, F},
        {"N And F", logicalAnd, N, F, F},
        {"N And T", logicalAnd, N, T, N},
        {"N Or T", logicalOr, N, T, T},
        {"N Or F", logicalOr, N, F, N},
        {"N Xor T", logicalXor, N, T, N},
        {"N Imp T", logicalImp, N, T, T},
        {"N Imp F", logicalImp, N, F, N},
        {"F Imp N", logicalImp, F, N, T},
        {"T Imp N", logicalImp, T, N, N},
        {"T Eqv F", logicalEqv, T, F, F},
        {"12 And 10", logicalAnd, i16(12), i16(10), i16(8)},
        {"12 Or 3 Long", logicalOr, i32(12), i16(3), i32(15)},
        {"T And 3", logicalAnd, T, i16(3), i16(3)},
        {"5 Xor 1", logicalXor, i16(5), i16(1), i16(4)},
        {"2.5 And 3 rounds", logicalAnd, Variant(2.5), i16(3), i32(2)},
        {"\"True\" And T", logicalAnd, s("True"), T, T},
        {"\"x\" And T", logicalAnd, s("x"), T, Variant(), Errors::TypeMismatch},
    };
    runCases(cases);
    EXPECT_EQ(logicalNot(T), F);
    // Inverting all the bits of 0 gives -1, the numeric form of True.
    EXPECT_EQ(logicalNot(i16(0)), i16(-1));
    EXPECT_TRUE(logicalNot(N).isNull());
}

TEST(Operators, Comparison)
{
    // Without a constant flag, a number sorts below a string whatever the digits say, so 10 is
    // less than "2", and two strings compare as text, so "2" is above "10". Marking one side as a
    // constant makes the operands convert to a common kind first: "10" then equals 10. Empty
    // adapts to the other side, as 0 or as empty text.
    struct Cmp
    {
        const char *name;
        Variant a, b;
        CompareResult expected;
        // The default compares character codes, where "a" (97) is above "A" (65); CompareText
        // ignores case.
        int flags = CompareBinary;
    } cases[] = {
        {"numbers", i16(2), Variant(10.0), CompareResult::Less},
        {"strings are text", s("2"), s("10"), CompareResult::Greater},
        {"number below string", i16(10), s("2"), CompareResult::Less},
        {"string above number", s("2"), i16(10), CompareResult::Greater},
        {"numeric constant converts", s("10"), i16(10), CompareResult::Equal, CompareRightIsConstant},
        {"string constant converts", i16(10), s("10"), CompareResult::Equal, CompareRightIsConstant},
        {"Boolean constant reads True", s("true"), Variant(true), CompareResult::Equal, CompareRightIsConstant},
        {"numeric constant on the left", i16(3), s("2.5"), CompareResult::Greater, CompareLeftIsConstant},
        {"Empty as 0", Variant(), i16(0), CompareResult::Equal},
        {"Empty as empty text", Variant(), s(""), CompareResult::Equal},
        {"Empty below text", Variant(), s("a"), CompareResult::Less},
        {"Empty equals Empty", Variant(), Variant(), CompareResult::Equal},
        {"Null", Variant::null(), Variant::null(), CompareResult::Null},
        {"Null and number", i16(1), Variant::null(), CompareResult::Null},
        {"case counts", s("a"), s("A"), CompareResult::Greater},
        {"text compare", s("a"), s("A"), CompareResult::Equal, CompareText},
        {"Boolean is a number", Variant(true), i16(-1), CompareResult::Equal},
        {"Date and Double", Variant::fromDate(2), Variant(2.0), CompareResult::Equal},
        {"Currency exact", Variant(Currency{1}), Variant(Currency{2}), CompareResult::Less},
    };
    for (const Cmp &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compare(c.a, c.b, c.flags), c.expected);
    }
    // The constant forces "x" to be read as a number, which fails; without the flag a string is
    // simply ordered above a number.
    EXPECT_EQ(errorOf([] { compare(s("x"), i16(1), CompareRightIsConstant); }), Errors::TypeMismatch);
    EXPECT_EQ(errorOf([] { compare(Variant(VariantArray{1}), i16(1)); }), Errors::TypeMismatch);
    EXPECT_EQ(lessOrEqual(i16(1), i16(1)), Variant(true));
    EXPECT_EQ(notEqual(i16(1), i16(1)), Variant(false));
    // Comparison operators answer a Variant instead of a bool so that Null can come back as a
    // third outcome.
    EXPECT_TRUE(equal(Variant::null(), i16(1)).isNull());
}

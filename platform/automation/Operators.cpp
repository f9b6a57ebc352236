/*
 * Evaluates the VBScript arithmetic, logical, comparison and text operators on Variants.
 * Arithmetic reduces each operand to a kind and a number, derives the result kind from the pair,
 * and lets numberOfKind turn the raw double into the final type. Currency with Currency or a
 * lesser kind is the exception: it is added, subtracted and multiplied as scaled integers. Logical
 * operators take a parallel path, reducing operands to 32 bits and a kind, while the relational
 * operators all wrap one three-way comparison that can also answer Null. The arithmetic operators
 * must catch Null before they reduce their operands, because the reduction treats it as a type
 * mismatch.
 */
#include "platform/automation/Operators.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace automation {

namespace {

// The numeric kinds of the arithmetic operators, from least to most precise.
enum class Kind { Byte, Integer, Long, Single, Double, Currency, Date };

// Marked noreturn so that the switches and lambdas that end in it need no return value after the
// call.
[[noreturn]] void typeMismatch()
{
    raiseError(Errors::TypeMismatch);
}

// An operand made ready for arithmetic: its kind and its value (integers, Single and
// Double as a double, Currency as its scaled integer).
struct Operand
{
    // Declared from least to most precise because kinds are compared with <= and combined with
    // std::max; reordering the enum changes result types.
    Kind kind;
    double number = 0;
    // Set for Currency only. number is filled for Currency as well, since division, powers and
    // sums with a Date read it instead of scaled.
    std::int64_t scaled = 0;
};

// Null, Error, arrays and records end in the default case and raise a type mismatch. A string must
// parse as a number and then counts as Double, whatever its value, so "2" * 3 gives the Double 6.
Operand operand(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty: return {Kind::Integer, 0};
    // True is -1, so True + True is the Integer -2.
    case VarType::Boolean: return {Kind::Integer, v.boolValue() ? -1.0 : 0.0};
    case VarType::Byte: return {Kind::Byte, double(v.byteValue())};
    case VarType::Integer: return {Kind::Integer, double(v.integerValue())};
    case VarType::Long: return {Kind::Long, double(v.longValue())};
    case VarType::Single: return {Kind::Single, double(v.singleValue())};
    case VarType::Double: return {Kind::Double, v.doubleValue()};
    case VarType::Date: return {Kind::Date, v.dateValue()};
    case VarType::Currency:
        return {Kind::Currency, double(v.currencyValue().scaled) / Currency::Scale, v.currencyValue().scaled};
    case VarType::String: {
        const auto n = parseNumber(v.stringValue());
        if (!n)
            typeMismatch();
        return {Kind::Double, *n};
    }
    // The default value passes through the same switch, so it may be any type accepted here.
    case VarType::Object: return operand(defaultValue(v));
    default: typeMismatch();
    }
}

// The higher kind wins, except that Single with Long gives Double: a Single has 24 significant
// bits and cannot hold every Long, for example 16777217.
Kind resultKind(Kind a, Kind b)
{
    if ((a == Kind::Single && b == Kind::Long) || (a == Kind::Long && b == Kind::Single))
        return Kind::Double;
    return std::max(a, b);
}

// A double result in the smallest kind from k up that holds it (integers grow from Byte
// to Integer to Long to Double instead of overflowing).
Variant numberOfKind(Kind k, double value)
{
    // Each integer case falls through to the next wider one when the value is out of range: Byte
    // 200 + 100 gives 300, which fails the Byte test and becomes an Integer. A negative Byte
    // difference such as 5 - 10 takes the same way.
    switch (k) {
    case Kind::Byte:
        if (value >= 0 && value <= 255)
            return Variant(std::uint8_t(value));
        [[fallthrough]];
    case Kind::Integer:
        if (value >= -32768 && value <= 32767)
            return Variant(std::int16_t(value));
        [[fallthrough]];
    case Kind::Long:
        if (value >= -2147483648.0 && value <= 2147483647.0)
            return Variant(std::int32_t(value));
        // Calls itself rather than falling through, because the next case is Single, which would
        // lose digits. Long 2147483647 + 1 thus becomes the Double 2147483648.
        return numberOfKind(Kind::Double, value);
    case Kind::Single:
        if (std::isfinite(value) && std::fabs(value) <= double(FLT_MAX))
            return Variant(float(value));
        // A Single result beyond FLT_MAX grows to Double. An infinity or NaN also goes there and
        // raises the overflow error.
        return numberOfKind(Kind::Double, value);
    case Kind::Double:
        if (!std::isfinite(value))
            raiseError(Errors::Overflow);
        return Variant(value);
    case Kind::Currency:
        return Variant(CCur(Variant(value)));
    case Kind::Date:
        return Variant::fromDate(CDate(Variant(value)));
    }
    return Variant();
}

// Takes a value already multiplied by the scale, so 12500 means 1.25. Passing a plain number here
// would make it 10,000 times too small.
Variant currencyOf(std::int64_t scaled)
{
    return Variant(Currency{scaled});
}

// A Currency operand returns its original integer, not number, which has been through a double and
// may have lost digits above 2^53.
std::int64_t toScaled(const Operand &o)
{
    if (o.kind == Kind::Currency)
        return o.scaled;
    return CCur(Variant(o.number)).scaled;
}

enum class Arith { Add, Subtract, Multiply };

// Integer, Long and Double: the common case of script arithmetic, without the general
// promotion.
bool simpleNumber(const Variant &v, double &number, Kind &kind)
{
    switch (v.type()) {
    case VarType::Integer: number = v.integerValue(); kind = Kind::Integer; return true;
    case VarType::Long: number = v.longValue(); kind = Kind::Long; return true;
    case VarType::Double: number = v.doubleValue(); kind = Kind::Double; return true;
    default: return false;
    }
}

Variant arithmetic(const Variant &a, const Variant &b, Arith op)
{
    double x0, y0;
    Kind kx, ky;
    // std::max can stand in for resultKind here because Single, the one kind with a special rule,
    // is not accepted by simpleNumber. Integer 300 * 300 gives 90000, which numberOfKind returns
    // as a Long.
    if (simpleNumber(a, x0, kx) && simpleNumber(b, y0, ky)) {
        const double r = op == Arith::Add ? x0 + y0 : (op == Arith::Subtract ? x0 - y0 : x0 * y0);
        return numberOfKind(std::max(kx, ky), r);
    }
    if (a.isNull() || b.isNull())
        return Variant::null();
    const Operand x = operand(a);
    const Operand y = operand(b);
    Kind k = resultKind(x.kind, y.kind);
    // Date is the highest kind and would win every pairing. A product with a date and the
    // difference of two dates are plain numbers, so they drop to Double; number - Date stays a
    // Date.
    if (k == Kind::Date) {
        if (op == Arith::Multiply)
            k = Kind::Double;
        else if (op == Arith::Subtract && x.kind == Kind::Date && y.kind == Kind::Date)
            k = Kind::Double;
    }
    // Reached when at least one operand is Currency and neither is a Date. Both are brought to
    // scaled integers, so sums are exact and overflow is detected instead of wrapping.
    if (k == Kind::Currency) {
        const std::int64_t s = toScaled(x);
        const std::int64_t t = toScaled(y);
        std::int64_t r = 0;
        switch (op) {
        case Arith::Add:
            if (__builtin_add_overflow(s, t, &r))
                raiseError(Errors::Overflow);
            return currencyOf(r);
        case Arith::Subtract:
            if (__builtin_sub_overflow(s, t, &r))
                raiseError(Errors::Overflow);
            return currencyOf(r);
        case Arith::Multiply: {
            // The product carries the scale twice, so it is divided by it once, in 128 bits
            // because two 64-bit factors may not fit in 64. The remainder is rounded half to even:
            // 1.5 * 0.0001 is 15000 * 1, quotient 1 and remainder 5000, and the odd quotient goes
            // up to 2 (0.0002). For 0.5 * 0.0001 the quotient 0 is even and stays.
            const __int128 p = __int128(s) * t;
            __int128 q = p / Currency::Scale;
            const __int128 rem = p % Currency::Scale;
            if (rem > 5000 || (rem == 5000 && (q & 1)))
                ++q;
            else if (rem < -5000 || (rem == -5000 && (q & 1)))
                --q;
            // Checked after rounding, which can itself move the quotient by one past the limit.
            if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
                raiseError(Errors::Overflow);
            return currencyOf(std::int64_t(q));
        }
        }
    }
    double r = 0;
    switch (op) {
    case Arith::Add: r = x.number + y.number; break;
    case Arith::Subtract: r = x.number - y.number; break;
    case Arith::Multiply: r = x.number * y.number; break;
    }
    return numberOfKind(k, r);
}

// Empty counts as text here so that Empty + "a" joins. add() also asks for at least one real
// string, which leaves Empty + Empty to arithmetic as Integer 0.
bool isStringLike(const Variant &v)
{
    return v.isString() || v.isEmpty();
}

// Operands of "\" and Mod: whole numbers, rounded half to even.
struct WholeOperands
{
    Kind kind;
    std::int64_t a, b;
};

std::int64_t wholeOf(const Operand &o)
{
    // Converts from the scaled integer, so that digits lost in the double cannot tip the rounding.
    if (o.kind == Kind::Currency)
        return CLng(Variant(Currency{o.scaled}));
    return toInt32(o.number);
}

WholeOperands wholeOperands(const Variant &a, const Variant &b)
{
    const Operand x = operand(a);
    const Operand y = operand(b);
    const Kind k = (x.kind <= Kind::Integer && y.kind <= Kind::Integer) ? std::max(x.kind, y.kind) : Kind::Long;
    const WholeOperands w{k, wholeOf(x), wholeOf(y)};
    // Tested after rounding, so a divisor such as 0.4 becomes 0 and raises the error too.
    if (w.b == 0)
        raiseError(Errors::DivisionByZero);
    return w;
}

Variant wholeResult(Kind k, std::int64_t value)
{
    if (k == Kind::Long && (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()))
        raiseError(Errors::Overflow);
    return numberOfKind(k, double(value));
}

// Operands of the logical operators: Null, Boolean, or a whole number of a kind.
struct Logical
{
    bool null = false;
    bool boolean = false;
    Kind kind = Kind::Integer;
    // Sign-extended for Integer, zero-extended for Byte, and 0 or -1 for a Boolean. allBitsSet and
    // the narrowing in logicalResult depend on this.
    std::int32_t bits = 0;
};

Logical logical(const Variant &v)
{
    switch (v.type()) {
    case VarType::Null: return {true};
    case VarType::Boolean: return {false, true, Kind::Integer, v.boolValue() ? -1 : 0};
    case VarType::Empty: return {false, false, Kind::Integer, 0};
    case VarType::Byte: return {false, false, Kind::Byte, v.byteValue()};
    case VarType::Integer: return {false, false, Kind::Integer, v.integerValue()};
    case VarType::String: {
        // A Boolean word is a Boolean operand; any other text must be a number.
        if (const auto b = parseBooleanWord(v.stringValue()))
            return {false, true, Kind::Integer, *b ? -1 : 0};
        return {false, false, Kind::Long, CLng(v)};
    }
    case VarType::Object: return logical(defaultValue(v));
    // Fractional types are converted to Long along with Long itself, so the result of a logical
    // operator on them is a Long.
    default: return {false, false, Kind::Long, CLng(v)};
    }
}

Variant logicalResult(const Logical &x, const Logical &y, std::int32_t bits)
{
    // Boolean operands carry 0 or -1, and the bitwise operators keep it that way, so the test for
    // non-zero is exact.
    if (x.boolean && y.boolean)
        return Variant(bits != 0);
    // A Boolean beside a number counts as an Integer: True And 5 is -1 And 5, the Integer 5.
    const Kind k = std::max(x.boolean ? Kind::Integer : x.kind, y.boolean ? Kind::Integer : y.kind);
    // The cast drops the upper bits that a complement sets: for Bytes, 5 Eqv 5 gives -1, stored as
    // 255.
    if (k == Kind::Byte)
        return Variant(std::uint8_t(bits));
    if (k == Kind::Integer)
        return Variant(std::int16_t(bits));
    return Variant(bits);
}

// The value of an operand as the result of an operation with Null (its own type).
Variant keepType(const Logical &x)
{
    return logicalResult(x, x, x.bits);
}

bool allBitsSet(const Logical &x)
{
    // Byte bits are zero-extended and can never equal -1, so a full Byte is recognised by 0xFF
    // instead.
    if (x.boolean || x.kind != Kind::Byte)
        return x.bits == -1;
    return x.bits == 0xFF;
}

enum class Comparable { Number, String, Empty };

CompareResult ordering(double a, double b)
{
    return a < b ? CompareResult::Less : (a > b ? CompareResult::Greater : CompareResult::Equal);
}

CompareResult compareNumbers(const Variant &a, const Variant &b)
{
    // Compared as integers because two large amounts that differ in the last decimal can become
    // the same double.
    if (a.type() == VarType::Currency && b.type() == VarType::Currency) {
        const std::int64_t x = a.currencyValue().scaled, y = b.currencyValue().scaled;
        return x < y ? CompareResult::Less : (x > y ? CompareResult::Greater : CompareResult::Equal);
    }
    // A Single against a Double compares at Single precision: CSng(0.1) = 0.1.
    const bool single = a.type() == VarType::Single || b.type() == VarType::Single;
    if (single && (a.type() == VarType::Double || b.type() == VarType::Double))
        return ordering(float(CDbl(a)), float(CDbl(b)));
    return ordering(CDbl(a), CDbl(b));
}

CompareResult compareStrings(const QString &a, const QString &b, int flags)
{
    // QString::compare promises only the sign of its result, hence the mapping instead of a cast
    // to CompareResult.
    const int c = QString::compare(a, b, (flags & CompareText) ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? CompareResult::Less : (c > 0 ? CompareResult::Greater : CompareResult::Equal);
}

Variant fromCompare(CompareResult r, bool (*test)(CompareResult))
{
    // Must come before the test. notEqual, lessOrEqual and greaterOrEqual ask for "not this
    // result", so Null would pass as True.
    if (r == CompareResult::Null)
        return Variant::null();
    return Variant(test(r));
}

} // namespace

Variant add(const Variant &a, const Variant &b)
{
    // Default values are fetched before choosing between joining and adding, so an object whose
    // default value is text joins with a string.
    if (a.isObject() || b.isObject())
        return add(defaultValue(a), defaultValue(b));
    // "12" + "3" is "123", while "12" + 3 goes on to arithmetic and gives the Double 15. Null is
    // not string-like, so Null + "a" also goes on and gives Null.
    if (isStringLike(a) && isStringLike(b) && (a.isString() || b.isString()))
        return Variant(CStr(a) + CStr(b));
    return arithmetic(a, b, Arith::Add);
}

Variant subtract(const Variant &a, const Variant &b)
{
    return arithmetic(a, b, Arith::Subtract);
}

Variant multiply(const Variant &a, const Variant &b)
{
    return arithmetic(a, b, Arith::Multiply);
}

Variant divide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const Operand x = operand(a);
    const Operand y = operand(b);
    // 0 / 0 raises an overflow, and any other number over 0 a division by zero. An Empty divisor
    // counts as 0.
    if (y.number == 0)
        raiseError(x.number == 0 ? Errors::Overflow : Errors::DivisionByZero);
    // The quotient is Single when Single is the highest kind and no Long takes part, so Single 1 /
    // Integer 4 is a Single. Other pairs give Double, Currency and Date included.
    const bool single = std::max(x.kind, y.kind) == Kind::Single && x.kind != Kind::Long && y.kind != Kind::Long;
    return numberOfKind(single ? Kind::Single : Kind::Double, x.number / y.number);
}

Variant integerDivide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const WholeOperands w = wholeOperands(a, b);
    return wholeResult(w.kind, w.a / w.b);
}

Variant modulo(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const WholeOperands w = wholeOperands(a, b);
    return wholeResult(w.kind, w.a % w.b);
}

Variant power(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const double x = operand(a).number;
    const double y = operand(b).number;
    // std::pow would return NaN for the first case and infinity for the second, and both would
    // then be reported as overflow. Testing first gives them their own error; -8 ^ 2 passes
    // because the exponent is whole.
    if ((x < 0 && y != std::trunc(y)) || (x == 0 && y < 0))
        raiseError(Errors::InvalidProcedureCall);
    const double r = std::pow(x, y);
    if (!std::isfinite(r))
        raiseError(Errors::Overflow);
    return Variant(r);
}

Variant concatenate(const Variant &a, const Variant &b)
{
    if (a.isNull() && b.isNull())
        return Variant::null();
    // Null is kept away from CStr and contributes no text; a pair of Nulls has already returned.
    QString s = a.isNull() ? QString() : CStr(a);
    if (!b.isNull())
        s += CStr(b);
    return Variant(std::move(s));
}

Variant negate(const Variant &a)
{
    switch (a.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant(std::int16_t(0));
    case VarType::Currency: {
        const std::int64_t s = a.currencyValue().scaled;
        // The smallest 64-bit value has no positive counterpart, and negating it would be
        // undefined.
        if (s == std::numeric_limits<std::int64_t>::min())
            raiseError(Errors::Overflow);
        return currencyOf(-s);
    }
    case VarType::Date: return Variant::fromDate(-a.dateValue());
    case VarType::Object: return negate(defaultValue(a));
    default: {
        const Operand x = operand(a);
        // Byte starts from Integer so that the result type does not depend on the value: zero
        // would otherwise stay a Byte while 5 became the Integer -5. A Boolean arrives as Integer,
        // so -True is 1.
        return numberOfKind(x.kind == Kind::Byte ? Kind::Integer : x.kind, -x.number);
    }
    }
}

Variant logicalNot(const Variant &a)
{
    const Logical x = logical(a);
    if (x.null)
        return Variant::null();
    if (x.boolean)
        return Variant(x.bits == 0);
    // Inverts the low eight bits only: Not of Byte 5 is 250, while Not of Integer 5 is -6.
    if (x.kind == Kind::Byte)
        return Variant(std::uint8_t(~x.bits));
    return logicalResult(x, x, ~x.bits);
}

// And / Or with Null on one side: the other operand when it decides the result alone
// (False for And, True for Or), else Null.
Variant withNull(const Logical &x, const Logical &y, bool decides(const Logical &))
{
    // If both sides are Null this picks y, whose own null flag then yields Null.
    const Logical &other = x.null ? y : x;
    if (other.null || !decides(other))
        return Variant::null();
    return keepType(other);
}

Variant logicalAnd(const Variant &a, const Variant &b)
{
    const Logical x = logical(a);
    const Logical y = logical(b);
    // A zero decides And alone, and the result keeps its type: Null And 0 is the Integer 0, Null
    // And False is False.
    if (x.null || y.null)
        return withNull(x, y, [](const Logical &o) { return o.bits == 0; });
    return logicalResult(x, y, x.bits & y.bits);
}

Variant logicalOr(const Variant &a, const Variant &b)
{
    const Logical x = logical(a);
    const Logical y = logical(b);
    if (x.null || y.null)
        return withNull(x, y, allBitsSet);
    return logicalResult(x, y, x.bits | y.bits);
}

Variant logicalXor(const Variant &a, const Variant &b)
{
    const Logical x = logical(a);
    const Logical y = logical(b);
    if (x.null || y.null)
        return Variant::null();
    return logicalResult(x, y, x.bits ^ y.bits);
}

Variant logicalEqv(const Variant &a, const Variant &b)
{
    const Logical x = logical(a);
    const Logical y = logical(b);
    if (x.null || y.null)
        return Variant::null();
    // Sets each bit in which the operands agree: 5 Eqv 3 is the complement of 6, which is -7.
    const Variant r = logicalResult(x, y, ~(x.bits ^ y.bits));
    return r;
}

Variant logicalImp(const Variant &a, const Variant &b)
{
    const Logical x = logical(a);
    const Logical y = logical(b);
    if (x.null && y.null)
        return Variant::null();
    // x Imp y is (Not x) Or y, so an unknown left side does not matter once y has all its bits
    // set.
    if (x.null) // Null Imp True is True
        return allBitsSet(y) ? keepType(y) : Variant::null();
    if (y.null) { // False Imp Null is True
        if (x.bits != 0)
            return Variant::null();
        // Not of a zero x sets every bit, whatever y is. That is True for a Boolean, -1 for an
        // Integer and 255 for a Byte.
        return x.boolean ? Variant(true) : logicalResult(x, x, -1);
    }
    return logicalResult(x, y, ~x.bits | y.bits);
}

CompareResult compare(const Variant &a, const Variant &b, int flags)
{
    double x, y;
    Kind kx, ky;
    // A shortcut that changes no result: flags have no effect between two numbers.
    if (simpleNumber(a, x, kx) && simpleNumber(b, y, ky))
        return ordering(x, y);
    // Comes before the Null test because a default value may itself be Null.
    if (a.isObject() || b.isObject())
        return compare(defaultValue(a), defaultValue(b), flags);
    if (a.isNull() || b.isNull())
        return CompareResult::Null;
    auto classify = [](const Variant &v) {
        if (v.isEmpty())
            return Comparable::Empty;
        if (v.isString())
            return Comparable::String;
        if (v.isNumericType())
            return Comparable::Number;
        typeMismatch();
    };
    const Comparable ka = classify(a);
    const Comparable kb = classify(b);
    // Settled first, since below an Empty operand takes its type from the other side: it equals 0
    // against a number and "" against a string.
    if (ka == Comparable::Empty && kb == Comparable::Empty)
        return CompareResult::Equal;
    if (ka == Comparable::String && kb == Comparable::String)
        return compareStrings(a.stringValue(), b.stringValue(), flags);
    if (ka == Comparable::Empty)
        return kb == Comparable::String ? compareStrings(QString(), b.stringValue(), flags)
                                        : compareNumbers(Variant(std::int16_t(0)), b);
    if (kb == Comparable::Empty)
        return ka == Comparable::String ? compareStrings(a.stringValue(), QString(), flags)
                                        : compareNumbers(a, Variant(std::int16_t(0)));
    if (ka == Comparable::Number && kb == Comparable::Number)
        return compareNumbers(a, b);
    // A number and a string: a constant on one side decides the type of the comparison;
    // constants on both sides compare as they are.
    if ((flags & CompareLeftIsConstant) && (flags & CompareRightIsConstant))
        flags &= ~(CompareLeftIsConstant | CompareRightIsConstant);
    // Translates the left and right flags into "the number is constant" and "the string is
    // constant", so that one set of rules serves both orders.
    const bool numberIsLeft = ka == Comparable::Number;
    const bool numberConstant = (flags & (numberIsLeft ? CompareLeftIsConstant : CompareRightIsConstant)) != 0;
    const bool stringConstant = (flags & (numberIsLeft ? CompareRightIsConstant : CompareLeftIsConstant)) != 0;
    if (numberConstant) {
        // The string becomes a number; against a Boolean constant it may also read "True".
        const Variant &number = numberIsLeft ? a : b;
        const Variant &text = numberIsLeft ? b : a;
        const Variant converted = number.type() == VarType::Boolean ? Variant(CBool(text)) : Variant(CDbl(text));
        // The operands keep their original order; swapping them would turn Less into Greater. A
        // variable holding "10" against the constant 5 compares 10 with 5 and gives Greater.
        return numberIsLeft ? compareNumbers(number, converted) : compareNumbers(converted, number);
    }
    // Compared as text, so a variable holding 10 is less than the constant "9".
    if (stringConstant)
        return compareStrings(CStr(a), CStr(b), flags);
    // With no deciding constant the number is less than the string whatever they contain, so 5 and
    // "5" are not equal.
    return numberIsLeft ? CompareResult::Less : CompareResult::Greater;
}

Variant equal(const Variant &a, const Variant &b, int flags)
{
    return fromCompare(compare(a, b, flags), [](CompareResult r) { return r == CompareResult::Equal; });
}

Variant notEqual(const Variant &a, const Variant &b, int flags)
{
    return fromCompare(compare(a, b, flags), [](CompareResult r) { return r != CompareResult::Equal; });
}

Variant less(const Variant &a, const Variant &b, int flags)
{
    return fromCompare(compare(a, b, flags), [](CompareResult r) { return r == CompareResult::Less; });
}

Variant lessOrEqual(const Variant &a, const Variant &b, int flags)
{
    return fromCompare(compare(a, b, flags), [](CompareResult r) { return r != CompareResult::Greater; });
}

Variant greater(const Variant &a, const Variant &b, int flags)
{
    return fromCompare(compare(a, b, flags), [](CompareResult r) { return r == CompareResult::Greater; });
}

Variant greaterOrEqual(const Variant &a, const Variant &b, int flags)
{
    return fromCompare(compare(a, b, flags), [](CompareResult r) { return r != CompareResult::Less; });
}

bool sameObject(const Variant &a, const Variant &b)
{
    // Nothing is an Object value with a null reference and passes this test; Empty and Null raise
    // the error.
    if (!a.isObject() || !b.isObject())
        raiseError(Errors::ObjectRequired);
    return a.objectRef() == b.objectRef();
}

} // namespace automation

#pragma once

#include "platform/automation/Variant.h"

// The VBScript operators on Variants, once for every caller (the script engine above all).
//
// Null propagates: an arithmetic or comparison operator with a Null operand gives Null
// ("&" and the logical operators have their own rules below). Empty counts as 0 for
// numbers and "" for text. Objects take part through their default property.
//
// Result types follow the usual promotion Byte < Integer < Long < Single < Double <
// Currency, with Boolean as Integer; an Integer or Long result that overflows grows to Long
// or Double instead of failing. Date + number and Date - number give a Date, Date - Date
// a Double. "+" of two strings concatenates; a string with a number adds (the string is
// converted, error 13 if it is no number).
namespace automation {

Variant add(const Variant &a, const Variant &b);
Variant subtract(const Variant &a, const Variant &b);
Variant multiply(const Variant &a, const Variant &b);
// "/": Double (Single when both are Single); error 11 when dividing by zero.
Variant divide(const Variant &a, const Variant &b);
// "\": both operands rounded half to even to whole numbers, the quotient truncated;
// Integer when both fit Integer, else Long; error 11 by zero, 6 beyond Long.
Variant integerDivide(const Variant &a, const Variant &b);
// Mod: the same rounding; the remainder takes the dividend's sign.
Variant modulo(const Variant &a, const Variant &b);
// "^": Double; error 5 for a negative base with a fractional exponent or 0 ^ negative.
Variant power(const Variant &a, const Variant &b);
// "&": both operands as text; Null counts as "" unless both are Null (then Null).
Variant concatenate(const Variant &a, const Variant &b);
// Unary minus (-Integer -32768 grows to Long).
Variant negate(const Variant &a);

// Not, And, Or, Xor, Eqv, Imp: bitwise on whole numbers (Integer or Long), Boolean when
// both operands are Boolean. Null: "Null And False" is False, "Null Or True" is True,
// "Null Imp True" and "False Imp Null" are True, otherwise Null.
Variant logicalNot(const Variant &a);
Variant logicalAnd(const Variant &a, const Variant &b);
Variant logicalOr(const Variant &a, const Variant &b);
Variant logicalXor(const Variant &a, const Variant &b);
Variant logicalEqv(const Variant &a, const Variant &b);
Variant logicalImp(const Variant &a, const Variant &b);

enum class CompareResult { Less = -1, Equal = 0, Greater = 1, Null = 2 };

enum CompareFlag {
    CompareBinary = 0,
    // Strings compared without regard to case (StrComp and InStr with vbTextCompare).
    CompareText = 1,
    // The left (right) operand is a numeric constant of the source: a string on the other
    // side is converted to a number (error 13 when it is none; against a Boolean constant
    // also "True"/"False") instead of comparing the number as less than any string; a
    // string constant makes a number on the other side compare as its text.
    CompareLeftIsConstant = 2,
    CompareRightIsConstant = 4,
};

// Compares as the VBScript comparison operators do:
//   Null on either side                 -> Null
//   both numbers (Boolean, Date, ...)   -> numeric comparison
//   both strings                        -> string comparison (binary unless CompareText)
//   number and string                   -> the number is less (but see the constant flags)
//   Empty and number / string           -> Empty as 0 / ""; Empty and Empty are equal
// Objects compare through their default property; arrays raise 13.
CompareResult compare(const Variant &a, const Variant &b, int flags = CompareBinary);

// Helpers for the operators =, <>, <, <=, >, >=: Boolean, or Null.
Variant equal(const Variant &a, const Variant &b, int flags = CompareBinary);
Variant notEqual(const Variant &a, const Variant &b, int flags = CompareBinary);
Variant less(const Variant &a, const Variant &b, int flags = CompareBinary);
Variant lessOrEqual(const Variant &a, const Variant &b, int flags = CompareBinary);
Variant greater(const Variant &a, const Variant &b, int flags = CompareBinary);
Variant greaterOrEqual(const Variant &a, const Variant &b, int flags = CompareBinary);

// "Is": both Object values referring to the same object (Nothing Is Nothing is True);
// error 424 when either is no object.
bool sameObject(const Variant &a, const Variant &b);

} // namespace automation

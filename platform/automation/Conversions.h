#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The VB conversion rules, once for the whole program. Every function raises
// AutomationError: 13 type mismatch (text that is no number, an object without a default
// value, an array), 6 overflow (outside the target's range), 94 invalid use of Null.
// Objects are converted through their default property (error 438 when they have none,
// 91 for Nothing).
//
// Text forms are fixed (not taken from the machine's regional settings), in the form
// VBScript prints in US English:
//   numbers    "." as decimal point, up to 15 significant digits for Double and 7 for
//              Single, exponent form beyond that ("1.23456789012346E+15", "1E-05")
//   Booleans   "True" / "False"
//   dates      "M/D/YYYY h:mm:ss AM" (12-hour clock); a date without a time of day prints
//              the date alone, a time on day 0 (30 December 1899) the time alone
//   currency   up to 4 decimal places, no thousands separator
namespace automation {

// Round a number to the nearest whole number, a half to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value) noexcept;

bool CBool(const Variant &value);
std::uint8_t CByte(const Variant &value);
std::int16_t CInt(const Variant &value);
std::int32_t CLng(const Variant &value);
float CSng(const Variant &value);
double CDbl(const Variant &value);
Currency CCur(const Variant &value);
// Days since 30 December 1899.
double CDate(const Variant &value);
QString CStr(const Variant &value);

// The same conversions giving a Variant of the target type (for script builtins and
// property setters that store a coerced value). Empty stays Empty for none of them: CInt of
// Empty is Integer 0.
Variant changeType(const Variant &value, VarType target);

// Range-checked narrowing of a number: rounds half to even and raises 6 outside the range.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);
std::uint8_t toByte(double value);

// Text to number by the strict rule of CDbl: blanks around, an optional sign, digits
// with optional "," thousands separators, an optional "." and fraction, an optional
// exponent ("E" or "D", sign, digits), or "&H" hexadecimal / "&O" (or "&") octal digits.
// Returns nothing for any other text, the empty text included.
std::optional<double> parseNumber(QStringView text) noexcept;
// Text to Boolean by the rule of CBool: a Boolean word or a number (zero false). Returns
// nothing for any other text, the empty text included.
std::optional<bool> parseBoolean(QStringView text) noexcept;
// A Boolean word: "True"/"False" in any case, also in the date form "#TRUE#"/"#FALSE#",
// with blanks around. Returns nothing for any other text.
std::optional<bool> parseBooleanWord(QStringView text) noexcept;
// Text to date by the rule of CDate: "M/D/YYYY", "YYYY-MM-DD", "M/D" (this year) with an
// optional time "h:mm[:ss] [AM|PM]", or a time alone; a number is taken as days.
std::optional<double> parseDate(QStringView text) noexcept;

// The "leading number" rule (VB Val): blanks, tabs and line feeds anywhere are skipped;
// then an optional sign, digits, "." and fraction digits, an exponent ("E" or "D", sign,
// digits), or a whole number after "&H" (hexadecimal) or "&O" (octal); reading stops at
// the first character that cannot continue the number; no number gives 0. Hexadecimal and
// octal values that fit 16 bits are taken as 16-bit two's complement ("&HFFFF" -> -1),
// others as 32-bit. Raises 6 only for a number beyond the range of Double.
double leadingNumber(QStringView text);
double leadingNumber(const QString &text);
// The same applied to the text form of a value (CStr; Null raises 94).
double leadingNumber(const Variant &value);

// Text forms used by CStr, also for callers that hold the raw value.
QString numberToString(double value);
QString singleToString(float value);
QString currencyToString(Currency value);
QString dateToString(double days);

// A date from its parts (month and day may run over, as DateSerial allows) and back.
double dateFromParts(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
struct DateParts
{
    int year, month, day, hour, minute, second, dayOfWeek; // dayOfWeek 1 = Sunday
};
DateParts dateToParts(double days);

// IsNumeric and IsDate: whether CDbl / CDate would accept the value (Empty is numeric,
// Null is neither).
bool IsNumeric(const Variant &value);
bool IsDate(const Variant &value);

// The value of an object's default property (error 91 for Nothing, 438 without one);
// values that are no objects are returned unchanged.
Variant defaultValue(const Variant &value);

} // namespace automation

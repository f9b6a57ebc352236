/*
 * Converts Variant values between the automation types and reads and writes their text forms. The
 * conversions handle some types directly and send the rest through numberOf() as a double, which
 * integer targets then round half to even and check against their range. Objects are first reduced
 * by defaultValue(), which invokes default members until a plain value is left. The parse
 * functions report unusable text as nullopt, which the conversions turn into a type mismatch,
 * while results outside the target's range raise overflow. Dates are doubles: whole days since 30
 * December 1899, with the time of day as a fraction counted away from zero.
 */
#include "platform/automation/Conversions.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchObject.h"

#include <QDate>
#include <QRegularExpression>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>

namespace automation {

namespace {

constexpr double MinDate = -657434.0;          // 1 January 100
constexpr double MaxDate = 2958465.99999999;   // 31 December 9999, 23:59:59
const QDate &epoch()
{
    // Day 0 of the date values, which makes 1 January 1900 day 2.
    static const QDate date(1899, 12, 30);
    return date;
}

[[noreturn]] void typeMismatch()
{
    raiseError(Errors::TypeMismatch);
}

[[noreturn]] void overflow()
{
    raiseError(Errors::Overflow);
}

// Parses a decimal number from ASCII text without regard to the C locale.
std::optional<double> toDouble(const char *begin, const char *end)
{
    double value = 0;
    // from_chars() accepts no leading plus sign, so the callers drop it and pass on a minus alone.
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to 0; too big is an overflow.
        bool tiny = false;
        // The error code is the same in both directions, so the sign of the exponent decides:
        // "1e-400" gives 0, "1e400" raises overflow.
        for (const char *p = begin; p != end; ++p)
            if (*p == 'e' && p + 1 != end && p[1] == '-')
                tiny = true;
        if (tiny)
            return 0.0;
        overflow();
    }
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// Hexadecimal and octal values: those that fit 16 bits are 16-bit two's complement,
// the others 32-bit.
double radixValue(std::uint64_t value)
{
    // &H7FFF gives 32767 and &HFFFF gives -1, while &H10000 gives 65536 and &HFFFFFFFF gives -1
    // again. Callers have already refused values above 32 bits.
    if (value <= 0xFFFF)
        return double(std::int16_t(std::uint16_t(value)));
    return double(std::int32_t(std::uint32_t(value)));
}

int digitValue(QChar c, int radix)
{
    int v = -1;
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        v = u - '0';
    else if (u >= 'a' && u <= 'f')
        v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        v = u - 'A' + 10;
    // A digit too high for the radix, such as 8 in an octal number, is refused like a character
    // that is no digit.
    return v >= 0 && v < radix ? v : -1;
}

double numberOf(const Variant &value);

double numberOfObject(const Variant &value)
{
    // defaultValue() hands back no object, so this recursion into numberOf() ends after one more
    // step.
    return numberOf(defaultValue(value));
}

// Any value as a double, by the rule of CDbl.
double numberOf(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return 0;
    // raiseError() does not return, so Null cannot fall through into the Boolean case.
    case VarType::Null: raiseError(Errors::InvalidUseOfNull);
    // True counts as -1, the value with all bits set.
    case VarType::Boolean: return value.boolValue() ? -1 : 0;
    case VarType::Byte: return value.byteValue();
    case VarType::Integer: return value.integerValue();
    case VarType::Long: return value.longValue();
    case VarType::Single: return value.singleValue();
    case VarType::Double: return value.doubleValue();
    case VarType::Date: return value.dateValue();
    // Scaled amounts beyond 2^53 can lose digits in a double, which is why CLng() works on the
    // integer itself.
    case VarType::Currency: return double(value.currencyValue().scaled) / Currency::Scale;
    case VarType::String: {
        const auto n = parseNumber(value.stringValue());
        if (!n)
            typeMismatch();
        return *n;
    }
    case VarType::Object: return numberOfObject(value);
    default: typeMismatch();
    }
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

int monthFromName(QStringView word)
{
    static const char *const names[] = {"january", "february", "march", "april", "may", "june", "july",
                                        "august", "september", "october", "november", "december"};
    // Three letters are enough to tell the twelve names apart, so the first match is the right
    // one: "sept" gives 9, while "ma" gives 0 for no month.
    if (word.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QLatin1StringView name(names[i]);
        if (word.size() <= name.size() && name.startsWith(word, Qt::CaseInsensitive))
            return i + 1;
    }
    return 0;
}

int expandYear(int year, qsizetype digits)
{
    // Goes by the digits written, not by the value: "29" gives 2029 and "30" gives 1930, but
    // "0029" stays year 29, which parseDate() then refuses.
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// The day number of a calendar date, allowing month and day to run over.
std::optional<double> dayNumber(int year, int month, int day)
{
    // The year has to be adjusted first, while month still holds its unreduced value. Month 14 of
    // 2023 becomes February 2024 and month 0 becomes December 2022.
    year += (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    month = ((month - 1) % 12 + 12) % 12 + 1;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    // The day is added as a plain count because QDate would refuse 31 April; here that gives 1
    // May, and day 0 gives the last day of the month before.
    return double(epoch().daysTo(first)) + (day - 1);
}

// A day number and a time of day as one date value.
double combine(double days, double time)
{
    // The time moves the value away from zero: day -1 at 6:00 is -1.25, not -0.75.
    return days >= 0 ? days + time : days - time;
}

} // namespace

double roundHalfEven(double value) noexcept
{
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1;
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is
    // -3, which is odd, so the result is -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::int16_t toInt16(double value)
{
    const double r = roundHalfEven(value);
    // Written as a negated in-range test so that NaN, which fails every comparison, raises
    // overflow instead of reaching the cast. The test follows the rounding: 32767.4 fits, 32767.5
    // becomes 32768 and does not.
    if (!(r >= -32768.0 && r <= 32767.0))
        overflow();
    return std::int16_t(r);
}

std::int32_t toInt32(double value)
{
    const double r = roundHalfEven(value);
    // -2147483648.5 still fits, because it rounds to the even -2147483648.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        overflow();
    return std::int32_t(r);
}

std::uint8_t toByte(double value)
{
    const double r = roundHalfEven(value);
    // -0.5 rounds to 0 and fits; 255.5 rounds to 256 and overflows.
    if (!(r >= 0.0 && r <= 255.0))
        overflow();
    return std::uint8_t(r);
}

bool CBool(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return false;
    case VarType::Null: raiseError(Errors::InvalidUseOfNull);
    case VarType::Boolean: return value.boolValue();
    case VarType::Byte: return value.byteValue() != 0;
    case VarType::Integer: return value.integerValue() != 0;
    case VarType::Long: return value.longValue() != 0;
    // Tested on the scaled integer, so even the smallest amount, 0.0001, is True.
    case VarType::Currency: return value.currencyValue().scaled != 0;
    case VarType::String: {
        // The words are tried before numbers: "False" and "0" both give False, "-3" gives True and
        // "abc" is a type mismatch.
        const auto b = parseBoolean(value.stringValue());
        if (!b)
            typeMismatch();
        return *b;
    }
    case VarType::Object: return CBool(defaultValue(value));
    // No rounding happens here, so 0.1 is True. Types without a numeric value raise a type
    // mismatch inside numberOf().
    default: return numberOf(value) != 0;
    }
}

std::uint8_t CByte(const Variant &value)
{
    switch (value.type()) {
    case VarType::Byte: return value.byteValue();
    // 255 is the low byte of -1. Through numberOf() True would arrive as -1 and overflow.
    case VarType::Boolean: return value.boolValue() ? 255 : 0;
    default: return toByte(numberOf(value));
    }
}

std::int16_t CInt(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return 0;
    case VarType::Boolean: return value.boolValue() ? -1 : 0;
    case VarType::Byte: return value.byteValue();
    case VarType::Integer: return value.integerValue();
    default: return toInt16(numberOf(value));
    }
}

std::int32_t CLng(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return 0;
    case VarType::Boolean: return value.boolValue() ? -1 : 0;
    case VarType::Byte: return value.byteValue();
    case VarType::Integer: return value.integerValue();
    case VarType::Long: return value.longValue();
    case VarType::Currency: {
        // Whole units, half to even, on the exact scaled value.
        const std::int64_t s = value.currencyValue().scaled;
        std::int64_t q = s / Currency::Scale;
        const std::int64_t r = s % Currency::Scale;
        // Division truncates toward zero, so the remainder has the sign of the amount and each
        // direction needs its own step. 2.5 is stored as 25000: q is 2, r is 5000, q is even and
        // stays. 3.5 becomes 4, and -3.5 with q -3 and r -5000 becomes -4.
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        // A Currency reaches about 9.2e14 whole units, far more than 32 bits hold.
        if (q < std::numeric_limits<std::int32_t>::min() || q > std::numeric_limits<std::int32_t>::max())
            overflow();
        return std::int32_t(q);
    }
    default: return toInt32(numberOf(value));
    }
}

float CSng(const Variant &value)
{
    if (value.type() == VarType::Single)
        return value.singleValue();
    const double d = numberOf(value);
    // Tested on the double, since converting a value beyond the range of float is undefined.
    // Values too small for a float pass and can become 0.
    if (std::fabs(d) > double(FLT_MAX))
        overflow();
    return float(d);
}

double CDbl(const Variant &value)
{
    return numberOf(value);
}

Currency CCur(const Variant &value)
{
    switch (value.type()) {
    case VarType::Currency: return value.currencyValue();
    case VarType::Boolean: return Currency{value.boolValue() ? -Currency::Scale : 0};
    case VarType::Byte: return Currency{value.byteValue() * Currency::Scale};
    case VarType::Integer: return Currency{value.integerValue() * Currency::Scale};
    // Widened first, because a large Long times the scale does not fit 32 bits.
    case VarType::Long: return Currency{std::int64_t(value.longValue()) * Currency::Scale};
    default: {
        // Rounds at the fourth decimal place: 0.03125 scales to 312.5, goes to the even 312 and is
        // stored as 0.0312.
        const double scaled = roundHalfEven(numberOf(value) * double(Currency::Scale));
        // The upper bound is exclusive because the largest 64-bit integer has no exact double; the
        // nearest one is 2^63, which is already too big.
        if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
            overflow();
        return Currency{std::int64_t(scaled)};
    }
    }
}

double CDate(const Variant &value)
{
    double days = 0;
    switch (value.type()) {
    case VarType::Date: return value.dateValue();
    case VarType::String: {
        // A text that is no date may be a number of days: CDate("1") is 12/31/1899.
        auto d = parseDate(value.stringValue());
        // The order matters for text that is both: "1.5" is read as 5 January of the current year,
        // not as one and a half days.
        if (!d)
            d = parseNumber(value.stringValue());
        if (!d)
            typeMismatch();
        days = *d;
        break;
    }
    case VarType::Object: return CDate(defaultValue(value));
    default: days = numberOf(value); break;
    }
    // Numbers of other types arrive here as day counts too: True is day -1, 29 December 1899.
    if (!(days >= MinDate && days <= MaxDate))
        overflow();
    return days;
}

QString CStr(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: raiseError(Errors::InvalidUseOfNull);
    case VarType::Boolean: return value.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Byte: return QString::number(value.byteValue());
    case VarType::Integer: return QString::number(value.integerValue());
    case VarType::Long: return QString::number(value.longValue());
    // A Single needs its own seven-digit form; widened to a double, 0.1 would print as
    // 0.100000001490116.
    case VarType::Single: return singleToString(value.singleValue());
    case VarType::Double: return numberToString(value.doubleValue());
    case VarType::Currency: return currencyToString(value.currencyValue());
    case VarType::Date: return dateToString(value.dateValue());
    case VarType::String: return value.stringValue();
    case VarType::Error: return QStringLiteral("Error ") + QString::number(value.errorValue());
    case VarType::Object: return CStr(defaultValue(value));
    default: typeMismatch();
    }
}

Variant changeType(const Variant &value, VarType target)
{
    switch (target) {
    case VarType::Boolean: return Variant(CBool(value));
    case VarType::Byte: return Variant(CByte(value));
    case VarType::Integer: return Variant(CInt(value));
    case VarType::Long: return Variant(CLng(value));
    case VarType::Single: return Variant(CSng(value));
    case VarType::Double: return Variant(CDbl(value));
    case VarType::Currency: return Variant(CCur(value));
    // CDate() returns a plain double just as CDbl() does, so the Date type has to be named
    // explicitly.
    case VarType::Date: return Variant::fromDate(CDate(value));
    case VarType::String: return Variant(CStr(value));
    // Passes the value on as it is, without resolving an object to its default value.
    case VarType::Variant: return value;
    default: typeMismatch();
    }
}

std::optional<double> parseNumber(QStringView text) noexcept
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The helpers below report overflow by throwing, and this function is noexcept: an exception
    // that left it would end the program.
    try {
        if (text.size() >= 2 && text[0] == u'&') {
            // An ampersand followed directly by digits is octal as well: "&17" gives 15.
            int radix = 8;
            qsizetype i = 1;
            if (text[1] == u'h' || text[1] == u'H') {
                radix = 16;
                i = 2;
            } else if (text[1] == u'o' || text[1] == u'O') {
                i = 2;
            }
            if (i == text.size())
                return std::nullopt;
            std::uint64_t v = 0;
            for (; i < text.size(); ++i) {
                const int d = digitValue(text[i], radix);
                if (d < 0)
                    return std::nullopt;
                v = v * radix + d;
                // Checked after each digit, so v cannot wrap around in 64 bits however long the
                // text is.
                if (v > 0xFFFFFFFFu)
                    overflow();
            }
            return radixValue(v);
        }
        // Copy the ASCII number, leaving out thousands separators.
        char buf[400];
        qsizetype n = 0;
        qsizetype i = 0;
        if (text[i] == u'+' || text[i] == u'-') {
            if (text[i] == u'-')
                buf[n++] = '-';
            ++i;
        }
        bool digits = false;
        bool lastWasDigit = false;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= '0' && c <= '9') {
                digits = lastWasDigit = true;
            } else if (c == ',' && lastWasDigit) {
                // A comma needs a digit before it, but group sizes are not checked: "1,23" gives
                // 123, while "1,,2" stops at the second comma and is refused below.
                lastWasDigit = false;
                continue;
            } else {
                break;
            }
            // Digits stop 40 places short of the end, so the point, the exponent letter and its
            // sign can be appended without a check of their own.
            if (n >= qsizetype(sizeof buf) - 40)
                return std::nullopt;
            buf[n++] = char(c);
        }
        if (i < text.size() && text[i] == u',')
            return std::nullopt;
        if (i < text.size() && text[i] == u'.') {
            buf[n++] = '.';
            for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
                if (n >= qsizetype(sizeof buf) - 40)
                    return std::nullopt;
                buf[n++] = char(text[i].unicode());
                digits = true;
            }
        }
        // Turns away a lone sign or point, while ".5" and "5." both pass.
        if (!digits)
            return std::nullopt;
        // D marks an exponent as well as E, but from_chars() knows just e, so "1D3" is handed on
        // as "1e3" and gives 1000.
        if (i < text.size() && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
            buf[n++] = 'e';
            ++i;
            if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
                buf[n++] = char(text[i++].unicode());
            bool expDigits = false;
            for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
                if (n >= qsizetype(sizeof buf) - 1)
                    return std::nullopt;
                buf[n++] = char(text[i].unicode());
                expDigits = true;
            }
            if (!expDigits)
                return std::nullopt;
        }
        // Text left over, as in "12 km", makes the whole no number; leadingNumber() is the
        // tolerant reader.
        if (i != text.size())
            return std::nullopt;
        return toDouble(buf, buf + n);
    } catch (const AutomationError &) {
        // Beyond the range of every type: no number any conversion could take.
        return std::nullopt;
    }
}

std::optional<bool> parseBooleanWord(QStringView text) noexcept
{
    const QStringView t = text.trimmed();
    // The form between number signs is how VB's Write # statement puts Boolean values into files.
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"#true#", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.compare(u"#false#", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<bool> parseBoolean(QStringView text) noexcept
{
    if (const auto b = parseBooleanWord(text))
        return b;
    if (const auto n = parseNumber(text))
        return *n != 0;
    return std::nullopt;
}

// Reads as much of a number as the text begins with and ignores the rest; no number at all gives
// 0. Unlike parseNumber() it skips blanks even between digits and stops at a comma, so "1 2,5 km"
// gives 12.
double leadingNumber(QStringView text)
{
    // The characters that count, with blanks, tabs and line feeds left out.
    auto skip = [&](qsizetype &i) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n'))
            ++i;
    };
    qsizetype i = 0;
    skip(i);
    if (i < text.size() && text[i] == u'&') {
        qsizetype j = i + 1;
        skip(j);
        if (j < text.size() && (text[j] == u'h' || text[j] == u'H' || text[j] == u'o' || text[j] == u'O')) {
            const int radix = (text[j] == u'h' || text[j] == u'H') ? 16 : 8;
            std::uint64_t v = 0;
            for (++j, skip(j); j < text.size(); ++j, skip(j)) {
                const int d = digitValue(text[j], radix);
                // The first unsuitable character ends the value: "&H1G" gives 1, and "&H" alone
                // gives 0.
                if (d < 0)
                    break;
                v = v * radix + d;
                // Nothing here catches this, so the overflow reaches the caller, unlike in
                // parseNumber().
                if (v > 0xFFFFFFFFu)
                    overflow();
            }
            return radixValue(v);
        }
        // The radix letter is required here: "&17" gives 0, though parseNumber() reads it as
        // octal.
        return 0;
    }
    std::string buf;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            buf += '-';
        ++i;
        skip(i);
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i, skip(i)) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            buf += char(c);
            digits = true;
        } else if (c == '.' && !point) {
            buf += '.';
            point = true;
        } else {
            // A second point also ends the number, so "1.2.3" gives 1.2.
            break;
        }
    }
    if (!digits)
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        // Collected apart and added only once a digit has followed, so "2 dogs" gives 2 although
        // its d could begin an exponent.
        std::string exponent = "e";
        qsizetype j = i + 1;
        skip(j);
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            exponent += char(text[j].unicode());
            ++j;
            skip(j);
        }
        bool expDigits = false;
        for (; j < text.size() && text[j] >= u'0' && text[j] <= u'9'; ++j, skip(j)) {
            exponent += char(text[j].unicode());
            expDigits = true;
        }
        if (expDigits)
            buf += exponent;
    }
    // At least one digit has been stored by now, so buf is not empty and back() is valid.
    if (buf.back() == '.')
        buf.pop_back();
    const auto v = toDouble(buf.data(), buf.data() + buf.size());
    return v ? *v : 0;
}

double leadingNumber(const QString &text)
{
    return leadingNumber(QStringView(text));
}

double leadingNumber(const Variant &value)
{
    // Works on the text form, so True becomes "True" and gives 0, not -1; Null raises its error in
    // CStr().
    return leadingNumber(CStr(value));
}

// A number in the shortest form with up to `digits` significant digits, exponent as "E+15".
template<typename Number>
QString generalForm(Number value, int digits)
{
    // Catches negative zero as well, which would otherwise print as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // The general form drops trailing zeros and picks the exponent by size: with 15 digits,
    // 123456789012345 prints in full, but 1e15 becomes "1E+15" and 0.00001 becomes "1E-05".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0)
        s[e] = QLatin1Char('E');
    return s;
}

QString numberToString(double value)
{
    return generalForm(value, 15);
}

QString singleToString(float value)
{
    return generalForm(value, 7);
}

QString currencyToString(Currency value)
{
    const bool negative = value.scaled < 0;
    // Negated as unsigned, because the most negative scaled value has no positive counterpart in a
    // signed 64-bit integer.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(value.scaled) : std::uint64_t(value.scaled);
    QString s = QString::number(magnitude / Currency::Scale);
    std::uint64_t fraction = magnitude % Currency::Scale;
    if (fraction) {
        // The leading zeros must be restored before the trailing ones go: 1.05 leaves fraction
        // 500, which becomes "0500" and then "05".
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        s += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + s : s;
}

DateParts dateToParts(double days)
{
    // Truncates rather than floors because the time counts away from zero: -1.25 is day -1, 29
    // December 1899, at 6:00.
    double whole = std::trunc(days);
    double seconds = std::round(std::fabs(days - whole) * 86400.0);
    // Rounding can fill the day completely, which would show as 24:00:00; 1.999999 becomes day 2
    // at 0:00:00 instead.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = epoch().addDays(qint64(whole));
    const int s = int(seconds);
    // Qt counts Monday as 1 to Sunday as 7; the last term turns that into Sunday 1 to Saturday 7.
    return DateParts{date.year(), date.month(), date.day(), s / 3600, (s / 60) % 60, s % 60, date.dayOfWeek() % 7 + 1};
}

QString dateToString(double days)
{
    const DateParts p = dateToParts(days);
    const bool hasTime = p.hour || p.minute || p.second;
    // Day 0 stands for "no date", so 0.5 gives "12:00:00 PM" alone and 1.5 gives "12/31/1899
    // 12:00:00 PM". A plain 0 has no time either and is written as "12/30/1899".
    const bool hasDate = !(p.year == 1899 && p.month == 12 && p.day == 30);
    QString s;
    if (hasDate || !hasTime)
        s = QString::number(p.month) + QLatin1Char('/') + QString::number(p.day) + QLatin1Char('/')
            + QString::number(p.year);
    if (hasTime) {
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        // Hours 0 and 12 both show as 12: five past midnight is "12:05:00 AM".
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        s += QString::number(h12) + QLatin1Char(':') + twoDigits(p.minute) + QLatin1Char(':') + twoDigits(p.second)
             + (p.hour < 12 ? QLatin1String(" AM") : QLatin1String(" PM"));
    }
    return s;
}

double dateFromParts(int year, int month, int day, int hour, int minute, double second)
{
    // Month and day may run over, so what fails here is a year that QDate does not accept, such as
    // 0.
    const auto d = dayNumber(year, month, day);
    if (!d)
        overflow();
    // Times beyond a day (or negative) move the day, as TimeSerial does; days before day 0
    // keep their time of day as a positive fraction (-1.25 is 29 December 1899, 6:00).
    const double total = *d + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    if (total >= 0)
        return total;
    // Day -1 at 6:00 sums to -0.75; the floor is -1, the remaining 0.25 is subtracted from it, and
    // the result is -1.25.
    const double whole = std::floor(total);
    return whole - (total - whole);
}

std::optional<double> parseDate(QStringView text) noexcept
{
    // Matches a clock time with an optional AM or PM mark, or a bare hour that must have one. The
    // look-ahead keeps the "a" of "5 april" from being taken for AM.
    static const QRegularExpression timeRe(
        QStringLiteral("(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}(?:\\.\\d*)?))?\\s*(am|pm|a|p)?(?![a-z])"
                       "|(\\d{1,2})\\s*(am|pm|a|p)(?![a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    // The back reference demands the same separator twice, so "1/2-2020" is no date.
    static const QRegularExpression numericRe(
        QStringLiteral("^(\\d{1,4})\\s*([/.-])\\s*(\\d{1,2})(?:\\s*\\2\\s*(\\d{1,4}))?$"));
    static const QRegularExpression dayMonthRe(
        QStringLiteral("^(\\d{1,2})[\\s-]*([a-z]+)\\.?,?[\\s-]*(\\d{1,4})?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression monthDayRe(
        QStringLiteral("^([a-z]+)\\.?[\\s-]*(\\d{1,2})(?:\\s*,?\\s*(\\d{1,4}))?$"), QRegularExpression::CaseInsensitiveOption);

    QString s = text.trimmed().toString();
    if (s.isEmpty())
        return std::nullopt;

    double time = 0;
    bool hasTime = false;
    const QRegularExpressionMatch tm = timeRe.match(s);
    if (tm.hasMatch()) {
        int hour, minute = 0;
        double second = 0;
        QString meridian;
        if (tm.capturedLength(1)) {
            hour = tm.captured(1).toInt();
            minute = tm.captured(2).toInt();
            // Read in the C locale, so the decimal point works whatever the user's settings are.
            second = tm.capturedLength(3) ? QLocale::c().toDouble(tm.captured(3)) : 0;
            meridian = tm.captured(4).toLower();
        } else {
            hour = tm.captured(5).toInt();
            meridian = tm.captured(6).toLower();
        }
        if (!meridian.isEmpty()) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            // The remainder makes 12 AM hour 0 and 12 PM hour 12.
            hour = hour % 12 + (meridian.startsWith(QLatin1Char('p')) ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second >= 60)
            return std::nullopt;
        time = (hour * 3600 + minute * 60 + second) / 86400.0;
        hasTime = true;
        // The time is cut out wherever it stands, so "5 pm 1/2/2020" and "1/2/2020, 5 pm" both
        // leave a bare date; the second also leaves the comma removed below.
        s.remove(tm.capturedStart(), tm.capturedLength());
        s = s.trimmed();
        while (s.endsWith(QLatin1Char(',')))
            s.chop(1);
        s = s.trimmed();
    }
    // A time alone is a fraction of day 0: "18:00" gives 0.75.
    if (s.isEmpty())
        return hasTime ? std::optional<double>(time) : std::nullopt;

    // Stays in force when the text names no year, so the result for "3/4" depends on the day it is
    // read.
    int year = QDate::currentDate().year();
    int month = 0, day = 0;
    QRegularExpressionMatch m = numericRe.match(s);
    if (m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        // The width of the first number decides the order: "2020-3-4" and "3/4/2020" are both 4
        // March 2020. A year and month without a day are refused.
        if (a.size() > 2) { // year first: Y-M-D
            if (c.isEmpty())
                return std::nullopt;
            year = a.toInt();
            month = b.toInt();
            day = c.toInt();
        } else { // month first: M/D[/Y]
            month = a.toInt();
            day = b.toInt();
            if (!c.isEmpty())
                year = expandYear(c.toInt(), c.size());
            // A first number that can be no month is taken as the day: "13/5/2020" is 13 May.
            if (month > 12 && day <= 12)
                std::swap(month, day);
        }
    } else if ((m = dayMonthRe.match(s)).hasMatch()) {
        day = m.captured(1).toInt();
        // An unknown word gives month 0, which the validity check below refuses.
        month = monthFromName(m.captured(2));
        if (m.capturedLength(3))
            year = expandYear(m.captured(3).toInt(), m.capturedLength(3));
    } else if ((m = monthDayRe.match(s)).hasMatch()) {
        month = monthFromName(m.captured(1));
        day = m.captured(2).toInt();
        if (m.capturedLength(3))
            year = expandYear(m.captured(3).toInt(), m.capturedLength(3));
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // Unlike dateFromParts(), text gets no run-over: "4/31/2020" is refused. Years below 100 lie
    // before the first date a Date can hold.
    if (!date.isValid() || year < 100)
        return std::nullopt;
    return combine(double(epoch().daysTo(date)), time);
}

bool IsNumeric(const Variant &value)
{
    switch (value.type()) {
    case VarType::String: return parseNumber(value.stringValue()).has_value();
    case VarType::Object:
        try {
            // An empty reference or a failing default member means "not numeric"; the question
            // itself does not raise these errors.
            return IsNumeric(defaultValue(value));
        } catch (const AutomationError &) {
            return false;
        }
    // A Date is not numeric here, although CDbl() converts it.
    case VarType::Date: return false;
    default: return value.isNumericType();
    }
}

bool IsDate(const Variant &value)
{
    switch (value.type()) {
    case VarType::Date: return true;
    // Stricter than CDate(): "36526" is no date here, though CDate() accepts it as a number of
    // days.
    case VarType::String: return parseDate(value.stringValue()).has_value();
    case VarType::Object:
        try {
            return IsDate(defaultValue(value));
        } catch (const AutomationError &) {
            return false;
        }
    default: return false;
    }
}

Variant defaultValue(const Variant &value)
{
    if (!value.isObject())
        return value;
    Variant current = value;
    for (int depth = 0; current.isObject(); ++depth) {
        const ObjectRef &object = current.objectRef();
        if (!object)
            raiseError(Errors::ObjectVariableNotSet);
        // Up to 17 default members are followed. Without a limit, an object whose default value is
        // itself would loop forever.
        if (depth > 16)
            raiseError(Errors::NotSupported);
        // object refers into current, which therefore keeps it alive during the call and is
        // replaced only afterwards.
        Variant next = object->invoke(DispIdValue, InvokePropertyGet | InvokeMethod, {});
        current = std::move(next);
    }
    return current;
}

} // namespace automation

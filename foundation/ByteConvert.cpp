/*
 * Converts a value between character, hexadecimal, decimal, octal and binary notation. Each method
 * first settles the two cases that need no conversion: its own notation hands back the input, an
 * unknown code gives Empty. Otherwise it reads the input into an integer, and Rendering writes
 * that integer in the target notation. Errors raised on the way are turned into the empty text by
 * guarded(), so callers see a result rather than an AutomationError. No state is kept between
 * calls.
 */
#include "foundation/ByteConvert.h"

#include "foundation/BlankText.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"

#include <cmath>
#include <limits>

using automation::Variant;

namespace {

// The digits of value in base 2^bitsPerDigit, highest first, without leading zeros;
// negative values in two's complement over width bits.
QString digitsOf(std::int64_t value, int bitsPerDigit, int width)
{
    // Masking to width bits gives the two's complement: -1 over 16 bits is FFFF in hexadecimal and
    // 177777 in octal. The width must stay below 64, since the mask is built by shifting a 64-bit
    // one.
    static const char digits[] = "0123456789ABCDEF";
    std::uint64_t v = value < 0 ? std::uint64_t(value) & ((std::uint64_t(1) << width) - 1)
                                : std::uint64_t(value);
    // Room for the longest case, 64 digits in base 2.
    char buffer[64];
    int n = 0;
    const std::uint64_t mask = (std::uint64_t(1) << bitsPerDigit) - 1;
    // The body runs at least once, so the value 0 gives "0" and not an empty text. Digits come out
    // lowest first and are reversed below.
    do {
        buffer[n++] = digits[v & mask];
        v >>= bitsPerDigit;
    } while (v);
    QString text;
    text.reserve(n);
    while (n > 0)
        text += QLatin1Char(buffer[--n]);
    return text;
}

// Width of the two's complement of a negative number: 16 bits for 16-bit values.
int widthOf(const Variant &value)
{
    // Only negative values are affected: an Integer of -1 is shown as FFFF, while a Long or a text
    // of -1 is shown as FFFFFFFF.
    switch (value.type()) {
    case automation::VarType::Boolean:
    case automation::VarType::Byte:
    case automation::VarType::Integer:
        return 16;
    default:
        return 32;
    }
}

// What a value becomes in a notation other than the method's own.
class Rendering
{
public:
    Rendering(std::int64_t value, int width) : m_value(value), m_width(width) {}

    // Raises an error for a value that the notation cannot hold, so calls belong inside guarded().
    // asNumber is used for decimal only; it lets the caller choose the numeric type of the result.
    Variant to(std::int32_t notation, const Variant &asNumber) const
    {
        switch (notation) {
        case ByteNotationCharacter:
            if (m_value < 0 || m_value > 255)
                automation::raiseError(automation::Errors::InvalidProcedureCall);
            return Variant(QString(QChar(char16_t(m_value))));
        case ByteNotationHexadecimal:
            return Variant(digitsOf(m_value, 4, m_width));
        case ByteNotationDecimal:
            return asNumber;
        case ByteNotationOctal:
            return Variant(digitsOf(m_value, 3, m_width));
        case ByteNotationBinary:
            // A 16-bit integer is needed here.
            return Variant(digitsOf(automation::toInt16(double(m_value)), 1, 16));
        default:
            return Variant();
        }
    }

private:
    std::int64_t m_value;
    int m_width;
};

// Relies on the enumerators running without a gap from character (0) to binary (4).
bool knownNotation(std::int32_t notation)
{
    return notation >= ByteNotationCharacter && notation <= ByteNotationBinary;
}

// Runs one conversion; a failure gives the empty text.
template <class F>
Variant guarded(F &&convert)
{
    // Only AutomationError is absorbed; other exceptions pass through to the caller.
    try {
        return convert();
    } catch (const automation::AutomationError &) {
        return Variant(QString());
    }
}

// The face value of a digit; any other character counts 0.
int faceValue(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

// Sums digit * base^k from the right; raises overflow above limit.
std::int64_t placeValueSum(QStringView text, int base, std::int64_t limit, int (*digit)(QChar))
{
    // The limit is tested after each digit, so the sum is still small enough for a double to hold
    // exactly when it is converted. In base 16, "1F" gives 15 + 1 * 16 = 31; an empty text gives
    // 0.
    double sum = 0;
    double weight = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        sum += digit(text[i]) * weight;
        if (sum > double(limit))
            automation::raiseError(automation::Errors::Overflow);
        weight *= base;
    }
    return std::int64_t(sum);
}

int hexDigit(QChar c)
{
    // Knows upper-case letters only; convHexadecimal raises the text to upper case first.
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return faceValue(c);
}

int bitDigit(QChar c)
{
    return faceValue(c) > 0 ? 1 : 0;
}

} // namespace

Variant ByteConvert::convAscii(const Variant &sData, std::int32_t ConvertTo) const
{
    // The own notation is answered before any reading, so even an input that could not be
    // converted comes back as it is.
    if (ConvertTo == ByteNotationCharacter || !knownNotation(ConvertTo))
        return knownNotation(ConvertTo) ? sData : Variant();
    return guarded([&] {
        const QString text = automation::CStr(sData);
        // There is no first character to take, so the result is the empty text.
        if (text.isEmpty())
            automation::raiseError(automation::Errors::InvalidProcedureCall);
        const char16_t code = text.at(0).unicode();
        // A character above code 255 has no single-byte code and counts as "?" (63). "A" is 65,
        // which gives 41 in hexadecimal, 101 in octal and 1000001 in binary.
        const std::int16_t value = code < 256 ? std::int16_t(code) : std::int16_t('?');
        return Rendering(value, 16).to(ConvertTo, Variant(value));
    });
}

Variant ByteConvert::convDecimal(const Variant &sData, std::int32_t ConvertTo) const
{
    if (ConvertTo == ByteNotationDecimal || !knownNotation(ConvertTo))
        return knownNotation(ConvertTo) ? sData : Variant();
    return guarded([&] {
        // Binary reads its input differently from the other targets: the leading number is
        // narrowed to 16 bits, while they need the whole value to convert to a 32-bit integer. The
        // empty Variant passed as asNumber is never returned, because decimal was answered above.
        if (ConvertTo == ByteNotationBinary) {
            const std::int16_t value = automation::toInt16(automation::leadingNumber(sData));
            return Rendering(value, 16).to(ConvertTo, Variant());
        }
        const std::int32_t value = automation::CLng(sData);
        return Rendering(value, widthOf(sData)).to(ConvertTo, Variant());
    });
}

Variant ByteConvert::convHexadecimal(const Variant &sData, std::int32_t ConvertTo) const
{
    if (ConvertTo == ByteNotationHexadecimal || !knownNotation(ConvertTo))
        return knownNotation(ConvertTo) ? sData : Variant();
    // The parse gives 0 for anything it cannot read.
    std::int32_t value = 0;
    // Reading has its own handler because a failure here means 0, not the empty text. "FFFFFFFF"
    // exceeds the 32-bit limit and therefore reads as 0.
    try {
        QString text = trimBlanks(automation::CStr(sData)).toUpper();
        const qsizetype prefix = text.indexOf(QLatin1String("&H"));
        // Without a prefix the whole text is read, and a leading one is removed. With "&H" further
        // in, the value stays 0.
        if (prefix <= 0) {
            if (prefix == 0)
                text.remove(0, 2);
            value = std::int32_t(placeValueSum(text, 16, std::numeric_limits<std::int32_t>::max(), hexDigit));
        }
    } catch (const automation::AutomationError &) {
        value = 0;
    }
    // Errors in this second stage do give the empty text: "9C40" reads as 40000, which fits no
    // 16-bit integer and so has no binary form.
    return guarded([&] { return Rendering(value, 32).to(ConvertTo, Variant(value)); });
}

Variant ByteConvert::convOctal(const Variant &sData, std::int32_t ConvertTo) const
{
    if (ConvertTo == ByteNotationOctal || !knownNotation(ConvertTo))
        return knownNotation(ConvertTo) ? sData : Variant();
    return guarded([&] {
        const QString text = trimBlanks(automation::CStr(sData));
        // "17" gives 7 + 8 = 15 and "19" gives 9 + 8 = 17. The largest text that fits is "77777"
        // (32767); "100000" overflows and gives the empty text.
        const auto value = std::int16_t(placeValueSum(text, 8, std::numeric_limits<std::int16_t>::max(), faceValue));
        return Rendering(value, 16).to(ConvertTo, Variant(value));
    });
}

Variant ByteConvert::convBinary(const Variant &sData, std::int32_t ConvertTo) const
{
    if (ConvertTo == ByteNotationBinary || !knownNotation(ConvertTo))
        return knownNotation(ConvertTo) ? sData : Variant();
    return guarded([&] {
        // The cut keeps the leftmost characters: "100000001" is read as "10000000", which is 128.
        // Eight bits reach 255 at most, so the overflow limit below is not met.
        const QString text = trimBlanks(automation::CStr(sData)).left(8);
        const auto value = std::int16_t(placeValueSum(text, 2, std::numeric_limits<std::int16_t>::max(), bitDigit));
        return Rendering(value, 16).to(ConvertTo, Variant(value));
    });
}

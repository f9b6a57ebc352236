#pragma once

#include "platform/automation/DispatchObject.h" // Variant, with ObjectRef complete

#include <cstdint>

// The notations that ByteConvert converts between (the values of ConvertTo).
enum ByteNotation : std::int32_t {
    ByteNotationCharacter = 0,   // the one-character text of that single-byte code
    ByteNotationHexadecimal = 1, // upper-case digits, no leading zeros, no prefix
    ByteNotationDecimal = 2,     // the value as a number
    ByteNotationOctal = 3,
    ByteNotationBinary = 4,      // "0" for the value 0
};

// Converts one value from the notation a method's name says into the one ConvertTo
// selects. The method's own notation returns the input unchanged; a code outside 0 to 4
// returns Empty; every failure (no number where one is needed, a character code outside 0
// to 255, a value above 32767 where a 16-bit integer is needed, an overflow) returns the
// empty text. Negative values are shown in two's complement (16 bits for 16-bit values).
class ByteConvert
{
public:
    // The single-byte code of the text's first character.
    automation::Variant convAscii(const automation::Variant &sData, std::int32_t ConvertTo) const;
    // The number itself, a fraction rounded half to even; for binary its leading number.
    automation::Variant convDecimal(const automation::Variant &sData, std::int32_t ConvertTo) const;
    // Hexadecimal text, "&H" allowed in front; a text that does not parse reads as 0.
    automation::Variant convHexadecimal(const automation::Variant &sData, std::int32_t ConvertTo) const;
    // Octal text; digits count at face value (9 counts nine), other characters zero.
    automation::Variant convOctal(const automation::Variant &sData, std::int32_t ConvertTo) const;
    // Binary text, its first 8 characters; digits 1 to 9 count as a one bit.
    automation::Variant convBinary(const automation::Variant &sData, std::int32_t ConvertTo) const;
};

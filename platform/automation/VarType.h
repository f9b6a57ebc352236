#pragma once

#include <cstdint>

namespace automation {

// The type codes of a Variant, numbered as VarType() reports them to scripts.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,   // 16-bit signed
    Long = 3,      // 32-bit signed
    Single = 4,
    Double = 5,
    Currency = 6,  // 64-bit integer scaled by 10,000
    Date = 7,      // days since 30 December 1899 (fraction = time of day)
    String = 8,
    Object = 9,    // a dispatch object or Nothing
    Error = 10,
    Boolean = 11,
    Variant = 12,  // element type of our arrays
    Byte = 17,
    Record = 36,   // a user-defined type (records passed to libraries)
    Array = 8192,  // flag: VarType() of an array is Array + Variant
};

} // namespace automation

#pragma once

#include "platform/automation/ObjectRef.h"
#include "platform/automation/VarType.h"
#include "platform/automation/VariantArray.h"
#include "platform/automation/VariantRecord.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <new>
#include <type_traits>

namespace automation {

// A currency amount: a 64-bit integer scaled by 10,000 (four decimal places).
struct Currency
{
    std::int64_t scaled = 0;
    static constexpr std::int64_t Scale = 10000;
    friend bool operator==(Currency, Currency) = default;
};

// A value as VB code sees it. Value semantics for everything but objects, which are
// counted references. Numbers, Booleans, dates, Empty and Null live inside the Variant
// (no heap allocation); strings are shared QStrings (copied only when written); arrays
// and records share their elements until written.
//
// Conversions between types follow the VB rules and are in Conversions.h (CBool, CInt,
// CStr, ...); operators and comparison in Operators.h.
class Variant
{
public:
    // Empty.
    Variant() noexcept { m_u.d = 0; }
    Variant(bool value) noexcept : m_type(VarType::Boolean) { m_u.b = value; }
    Variant(std::uint8_t value) noexcept : m_type(VarType::Byte) { m_u.by = value; }
    Variant(std::int16_t value) noexcept : m_type(VarType::Integer) { m_u.i = value; }
    Variant(std::int32_t value) noexcept : m_type(VarType::Long) { m_u.l = value; }
    Variant(float value) noexcept : m_type(VarType::Single) { m_u.f = value; }
    Variant(double value) noexcept : m_type(VarType::Double) { m_u.d = value; }
    Variant(Currency value) noexcept : m_type(VarType::Currency) { m_u.cy = value.scaled; }
    Variant(const QString &value) noexcept : m_type(VarType::String) { new (m_u.storage) QString(value); }
    Variant(QString &&value) noexcept : m_type(VarType::String) { new (m_u.storage) QString(std::move(value)); }
    // Latin-1 text (one character per byte).
    Variant(QLatin1StringView value) : Variant(QString(value)) {}
    Variant(const char *) = delete; // say which encoding: QString or QLatin1StringView
    // A new reference to a dispatch object (never a Boolean from a pointer).
    template<typename T>
    Variant(T *object) noexcept : m_type(VarType::Object)
    {
        static_assert(std::is_base_of_v<DispatchObject, T>, "a Variant holds dispatch objects, no other pointers");
        new (m_u.storage) ObjectRef(object);
    }
    // An object reference; a null reference is Nothing.
    Variant(const ObjectRef &value) noexcept : m_type(VarType::Object) { new (m_u.storage) ObjectRef(value); }
    Variant(ObjectRef &&value) noexcept : m_type(VarType::Object) { new (m_u.storage) ObjectRef(std::move(value)); }
    Variant(const VariantArray &value) noexcept : m_type(VarType::Array) { new (m_u.storage) VariantArray(value); }
    Variant(VariantArray &&value) noexcept : m_type(VarType::Array) { new (m_u.storage) VariantArray(std::move(value)); }
    Variant(const VariantRecord &value) noexcept : m_type(VarType::Record) { new (m_u.storage) VariantRecord(value); }

    static Variant null() noexcept { Variant v; v.m_type = VarType::Null; return v; }
    // Days since 30 December 1899; the fraction is the time of day.
    static Variant fromDate(double days) noexcept { Variant v(days); v.m_type = VarType::Date; return v; }
    static Variant fromError(std::int32_t code) noexcept { Variant v(code); v.m_type = VarType::Error; return v; }
    // Nothing (an Object variable that refers to no object).
    static Variant nothing() noexcept { return Variant(ObjectRef()); }
    // An optional argument that was left out (an Error value with the "parameter not found" code).
    static Variant missing() noexcept { return fromError(MissingCode); }
    static constexpr std::int32_t MissingCode = std::int32_t(0x80020004u);

    Variant(const Variant &other) noexcept
    {
        if (isTrivial(other.m_type)) {
            m_type = other.m_type;
            m_u = other.m_u;
        } else {
            copyFrom(other);
        }
    }
    Variant(Variant &&other) noexcept
    {
        m_type = other.m_type;
        std::memcpy(static_cast<void *>(&m_u), static_cast<const void *>(&other.m_u), sizeof m_u);
        other.m_type = VarType::Empty; // the moved-from union now holds nothing to destroy
    }
    Variant &operator=(const Variant &other) noexcept
    {
        if (this != &other) {
            if (isTrivial(m_type) && isTrivial(other.m_type)) {
                m_type = other.m_type;
                m_u = other.m_u;
            } else {
                Variant copy(other);
                swap(copy);
            }
        }
        return *this;
    }
    Variant &operator=(Variant &&other) noexcept
    {
        Variant moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Variant()
    {
        if (!isTrivial(m_type))
            destroy();
    }
    void swap(Variant &other) noexcept
    {
        Union u;
        std::memcpy(static_cast<void *>(&u), static_cast<const void *>(&m_u), sizeof u);
        std::memcpy(static_cast<void *>(&m_u), static_cast<const void *>(&other.m_u), sizeof u);
        std::memcpy(static_cast<void *>(&other.m_u), static_cast<const void *>(&u), sizeof u);
        std::swap(m_type, other.m_type);
    }

    VarType type() const noexcept { return m_type; }
    // The number VarType() gives scripts: the type code, arrays as Array + Variant (8204).
    int varType() const noexcept;
    // The name TypeName() gives scripts: "Integer", "String", "Nothing", the class name of an
    // object, "Variant()" for arrays.
    QString typeName() const;

    bool isEmpty() const noexcept { return m_type == VarType::Empty; }
    bool isNull() const noexcept { return m_type == VarType::Null; }
    bool isString() const noexcept { return m_type == VarType::String; }
    bool isObject() const noexcept { return m_type == VarType::Object; }
    bool isNothing() const noexcept { return m_type == VarType::Object && !objectRef(); }
    bool isArray() const noexcept { return m_type == VarType::Array; }
    bool isRecord() const noexcept { return m_type == VarType::Record; }
    bool isMissing() const noexcept { return m_type == VarType::Error && m_u.l == MissingCode; }
    // Boolean, Byte, Integer, Long, Single, Double, Currency, Date or Empty: a value that
    // arithmetic takes as a number without conversion.
    bool isNumericType() const noexcept
    {
        switch (m_type) {
        case VarType::Empty: case VarType::Boolean: case VarType::Byte: case VarType::Integer:
        case VarType::Long: case VarType::Single: case VarType::Double: case VarType::Currency:
        case VarType::Date:
            return true;
        default:
            return false;
        }
    }

    // The stored value of the matching type (undefined for another type; use the
    // conversions in Conversions.h for any type).
    bool boolValue() const noexcept { return m_u.b; }
    std::uint8_t byteValue() const noexcept { return m_u.by; }
    std::int16_t integerValue() const noexcept { return m_u.i; }
    std::int32_t longValue() const noexcept { return m_u.l; }
    float singleValue() const noexcept { return m_u.f; }
    double doubleValue() const noexcept { return m_u.d; }
    Currency currencyValue() const noexcept { return Currency{m_u.cy}; }
    double dateValue() const noexcept { return m_u.d; }
    std::int32_t errorValue() const noexcept { return m_u.l; }
    const QString &stringValue() const noexcept { return *reinterpret_cast<const QString *>(m_u.storage); }
    QString &stringValue() noexcept { return *reinterpret_cast<QString *>(m_u.storage); }
    const ObjectRef &objectRef() const noexcept { return *reinterpret_cast<const ObjectRef *>(m_u.storage); }
    const VariantArray &arrayValue() const noexcept { return *reinterpret_cast<const VariantArray *>(m_u.storage); }
    VariantArray &arrayValue() noexcept { return *reinterpret_cast<VariantArray *>(m_u.storage); }
    const VariantRecord &recordValue() const noexcept { return *reinterpret_cast<const VariantRecord *>(m_u.storage); }
    VariantRecord &recordValue() noexcept { return *reinterpret_cast<VariantRecord *>(m_u.storage); }

    // Marks an argument slot that the caller passed by reference (a variable of its own,
    // not the value of an expression). Only the slot carries the mark: copies of the value
    // do not, and assigning a new value to the slot keeps it. A callee that must treat
    // such arguments differently asks isByRefArgument().
    bool isByRefArgument() const noexcept { return m_byRefArgument; }
    void setByRefArgument(bool byRef) noexcept { m_byRefArgument = byRef; }

    // Same type and same value (objects: same object; arrays: equal elements). For tests
    // and containers; the VB "=" is compare() in Operators.h.
    friend bool operator==(const Variant &a, const Variant &b);

private:
    static constexpr bool isTrivial(VarType t) noexcept
    {
        return t != VarType::String && t != VarType::Object && t != VarType::Array && t != VarType::Record;
    }
    void copyFrom(const Variant &other) noexcept;
    void destroy() noexcept;

    union Union {
        bool b;
        std::uint8_t by;
        std::int16_t i;
        std::int32_t l;
        float f;
        double d;
        std::int64_t cy;
        alignas(QString) unsigned char storage[sizeof(QString)];
    };
    static_assert(sizeof(ObjectRef) <= sizeof(QString) && sizeof(VariantArray) <= sizeof(QString)
                  && sizeof(VariantRecord) <= sizeof(QString));

    VarType m_type = VarType::Empty;
    bool m_byRefArgument = false; // belongs to the slot: never copied, moved or swapped
    Union m_u;
};

// Prints a value for test failure messages ("Integer 5", "String \"abc\"", "Null").
void PrintTo(const Variant &value, std::ostream *out);

} // namespace automation

// The dispatch interface completes ObjectRef (get(), the constructor from a pointer).
#include "platform/automation/DispatchObject.h"

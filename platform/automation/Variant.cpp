/*
 * Copies, destroys, names, compares and prints the values that a Variant keeps in one union.
 * Strings, object references, arrays and records live there as C++ objects built in raw storage,
 * and everything else as plain data, so m_type must name the live member at all times. copyFrom
 * and destroy uphold this together: a type with its own constructor needs a case in both.
 */
#include "platform/automation/Variant.h"

#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"

#include <ostream>

namespace automation {

// Overwrites the type and storage without ending what was there, so the target must hold no
// string, object, array or record when this is called.
void Variant::copyFrom(const Variant &other) noexcept
{
    m_type = other.m_type;
    switch (other.m_type) {
    case VarType::String:
        new (m_u.storage) QString(other.stringValue());
        break;
    case VarType::Object:
        new (m_u.storage) ObjectRef(other.objectRef());
        break;
    case VarType::Array:
        new (m_u.storage) VariantArray(other.arrayValue());
        break;
    case VarType::Record:
        new (m_u.storage) VariantRecord(other.recordValue());
        break;
    default:
        // Plain members are copied with the whole union. Doing so for the class types above would
        // skip their copy constructors, and two Variants would then destroy the same reference.
        m_u = other.m_u;
        break;
    }
}

void Variant::destroy() noexcept
{
    switch (m_type) {
    case VarType::String:
        stringValue().~QString();
        break;
    case VarType::Object:
        // If this was the last reference, the object's lastReleased() runs right here, before
        // m_type is reset.
        reinterpret_cast<ObjectRef *>(m_u.storage)->~ObjectRef();
        break;
    case VarType::Array:
        arrayValue().~VariantArray();
        break;
    case VarType::Record:
        recordValue().~VariantRecord();
        break;
    default:
        break;
    }
    // Leaves a valid Empty value, so a second call does nothing.
    m_type = VarType::Empty;
}

int Variant::varType() const noexcept
{
    // Gives 8192 + 12 = 8204 for an array.
    if (m_type == VarType::Array)
        return int(VarType::Array) + int(VarType::Variant);
    return int(m_type);
}

QString Variant::typeName() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Object:
        // The null test is needed because Nothing has no object to ask for a class name.
        return objectRef() ? objectRef()->className() : QStringLiteral("Nothing");
    case VarType::Error: return QStringLiteral("Error");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Array: return QStringLiteral("Variant()");
    case VarType::Record: return recordValue().typeName();
    default: return QStringLiteral("Unknown");
    }
}

// Strict equality, unlike the script "=": Integer 1 and Long 1 differ, Null equals Null, and
// strings compare with case.
bool operator==(const Variant &a, const Variant &b)
{
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::Boolean: return a.m_u.b == b.m_u.b;
    case VarType::Byte: return a.m_u.by == b.m_u.by;
    case VarType::Integer: return a.m_u.i == b.m_u.i;
    case VarType::Long:
    case VarType::Error: return a.m_u.l == b.m_u.l;
    case VarType::Single: return a.m_u.f == b.m_u.f;
    case VarType::Double:
    case VarType::Date: return a.m_u.d == b.m_u.d;
    case VarType::Currency: return a.m_u.cy == b.m_u.cy;
    case VarType::String: return a.stringValue() == b.stringValue();
    case VarType::Object: return a.objectRef() == b.objectRef();
    case VarType::Array: {
        const VariantArray &x = a.arrayValue();
        const VariantArray &y = b.arrayValue();
        // The number of dimensions must match before the bounds are read, so that index i exists
        // in both arrays. The bounds matter too: a 2 by 3 and a 3 by 2 array have equally many
        // elements.
        if (x.dimensions() != y.dimensions())
            return false;
        for (int i = 1; i <= x.dimensions(); ++i)
            if (x.upperBound(i) != y.upperBound(i))
                return false;
        return x.elements() == y.elements();
    }
    case VarType::Record: {
        const VariantRecord &x = a.recordValue();
        const VariantRecord &y = b.recordValue();
        // Equal field counts keep the loop below within both records. Fields are compared by this
        // same operator, so nested values follow the same strict rule.
        if (x.typeName() != y.typeName() || x.fieldCount() != y.fieldCount())
            return false;
        for (int i = 0; i < x.fieldCount(); ++i)
            if (!(x.field(i) == y.field(i)))
                return false;
        return true;
    }
    default:
        return false;
    }
}

void PrintTo(const Variant &value, std::ostream *out)
{
    *out << value.typeName().toStdString();
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        return;
    case VarType::String:
        *out << " \"" << value.stringValue().toStdString() << '"';
        return;
    case VarType::Array:
        *out << " of " << value.arrayValue().size();
        return;
    // Prints the type name alone and does not try to convert the contents to text.
    case VarType::Object:
    case VarType::Record:
        return;
    default:
        *out << ' ' << CStr(value).toStdString();
        return;
    }
}

} // namespace automation

#pragma once

#include "platform/automation/ObjectRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>

namespace automation {

class Enumerator;

// The identifier of a member, found once by name and then used for every call.
using DispId = std::int32_t;
constexpr DispId DispIdUnknown = -1;
// The default member (obj, obj(1), obj = x) has this identifier.
constexpr DispId DispIdValue = 0;

// What a call asks of a member. Scripts ask Method | PropertyGet for "obj.x" and
// "obj.x(1)" and let the object decide.
enum InvokeFlag {
    InvokeMethod = 1,
    InvokePropertyGet = 2,
    InvokePropertyPut = 4,    // Let: obj.x = value
    InvokePropertyPutRef = 8, // Set: Set obj.x = object
};

// What a member is, for a language that must tell reading a value (obj.x) from naming
// something to call (obj.x(1)), as JScript must.
enum class MemberKind {
    Unknown,     // the object cannot tell: read it only when the script uses its value
    Value,       // a property whose get takes no arguments: obj.x is its value
    Callable,    // a method, or a property that takes arguments (obj.Item(k)) or cannot be read
};

// The arguments of a call, in source order. Optional arguments left out are
// Variant::missing(). The callee may assign to an argument: a caller that passed a
// variable by reference copies the argument back into it after the call (by-reference
// arguments); the caller marks such arguments with Variant::setByRefArgument(). For a put,
// the new value is the last element.
using Arguments = std::span<Variant>;

// An object that scripts and the program call by member name (names compared without
// regard to case). Reference counted: hold it in ObjectRef (or a Variant); it is released
// deterministically when the last reference goes (see RefCountedObject::lastReleased).
// Classes with a fixed set of members derive from DispatchClass (DispatchClass.h) and
// list them in a MemberTable instead of implementing this by hand.
class DispatchObject : public RefCountedObject
{
public:
    // The class name TypeName() reports.
    virtual QString className() const = 0;
    // The identifier of a member, DispIdUnknown when the object has none of that name.
    // The empty name is the default member (DispIdValue) when the object has one.
    virtual DispId memberId(QStringView name) const = 0;
    // The set of members this object shares with others of its class: objects giving the
    // same key give every name the same identifier, so a caller may keep an identifier it
    // found for the next object with that key. Null (the default): the names are the
    // object's own and are looked up every time.
    virtual const void *memberSet() const { return nullptr; }
    // Changes whenever member sets end (the classes of a script end with its code, and their
    // sets may be made again at the same address): a caller that keeps what it found by
    // memberSet() across calls finds it again after a change.
    static std::uint32_t memberSetGeneration();
    static void memberSetsEnded();
    // The names of the object's members, when it can list them (true); false when its
    // members are found only by asking for a name (the default).
    virtual bool listMembers(QStringList &names) const;
    // What the member with identifier id is; Unknown (the default) when the object cannot
    // tell. Objects sharing a memberSet() give every identifier the same kind.
    virtual MemberKind memberKind(DispId id) const;
    // Calls a member. Raises AutomationError: 438 for an identifier or a kind of call
    // the member does not support, 450 for a wrong argument count, or any error of the
    // member itself.
    virtual Variant invoke(DispId id, int flags, Arguments args) = 0;
    // For Each over this object; the default raises 438 (not a collection).
    virtual std::unique_ptr<Enumerator> newEnum();

    // The identifier of name; raises 438 when there is none.
    DispId requireMemberId(QStringView name) const;

    // Calls by name (each raises 438 for an unknown name).
    Variant get(QStringView name, Arguments args = {});
    Variant get(QStringView name, std::initializer_list<Variant> args);
    Variant call(QStringView name, Arguments args = {});
    Variant call(QStringView name, std::initializer_list<Variant> args);
    void let(QStringView name, const Variant &value);
    void set(QStringView name, const Variant &value);

protected:
    ~DispatchObject() override;
};

inline ObjectRef::ObjectRef(DispatchObject *object) noexcept : m_object(object)
{
    if (m_object)
        m_object->addRef();
}

inline DispatchObject *ObjectRef::get() const noexcept
{
    return static_cast<DispatchObject *>(m_object);
}

inline DispatchObject *ObjectRef::operator->() const noexcept
{
    return get();
}

inline DispatchObject &ObjectRef::operator*() const noexcept
{
    return *get();
}

} // namespace automation

/*
 * Calls by name run in two steps on the virtual members a class provides: memberId() turns the
 * name into an identifier, then invoke() acts on it. An unknown name raises 438 before anything is
 * invoked. The remaining virtual members get defaults here for classes that can't list, classify
 * or enumerate.
 */
#include "platform/automation/DispatchObject.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Enumerator.h"

#include <atomic>
#include <vector>

namespace automation {

DispatchObject::~DispatchObject() = default;

namespace {
std::atomic<std::uint32_t> generation{0};
}

std::uint32_t DispatchObject::memberSetGeneration()
{
    return generation.load(std::memory_order_relaxed);
}

void DispatchObject::memberSetsEnded()
{
    // Relaxed order keeps the count itself exact but publishes no other memory written by the same
    // thread.
    generation.fetch_add(1, std::memory_order_relaxed);
}

bool DispatchObject::listMembers(QStringList &) const
{
    return false;
}

MemberKind DispatchObject::memberKind(DispId) const
{
    return MemberKind::Unknown;
}

std::unique_ptr<Enumerator> DispatchObject::newEnum()
{
    raiseError(Errors::NotSupported);
}

DispId DispatchObject::requireMemberId(QStringView name) const
{
    const DispId id = memberId(name);
    if (id == DispIdUnknown)
        raiseError(Errors::NotSupported);
    return id;
}

Variant DispatchObject::get(QStringView name, Arguments args)
{
    return invoke(requireMemberId(name), InvokePropertyGet | InvokeMethod, args);
}

Variant DispatchObject::get(QStringView name, std::initializer_list<Variant> args)
{
    // The list's elements are const while Arguments needs writable ones, so the member works on
    // copies and its by-reference assignments are dropped.
    std::vector<Variant> copy(args);
    return get(name, Arguments(copy));
}

Variant DispatchObject::call(QStringView name, Arguments args)
{
    return invoke(requireMemberId(name), InvokeMethod | InvokePropertyGet, args);
}

Variant DispatchObject::call(QStringView name, std::initializer_list<Variant> args)
{
    std::vector<Variant> copy(args);
    return call(name, Arguments(copy));
}

void DispatchObject::let(QStringView name, const Variant &value)
{
    Variant arg = value;
    invoke(requireMemberId(name), InvokePropertyPut, Arguments(&arg, 1));
}

void DispatchObject::set(QStringView name, const Variant &value)
{
    Variant arg = value;
    // With this flag a MemberTable prefers the Set function and falls back to Let; let() reaches
    // Let alone.
    invoke(requireMemberId(name), InvokePropertyPutRef, Arguments(&arg, 1));
}

} // namespace automation

#pragma once

#include "platform/automation/DispatchObject.h"
#include "platform/automation/MemberTable.h"

namespace automation {

// Base of a C++ class that scripts call by name through a member table. T provides
//   static const MemberTable<T> &memberTable();
// (see MemberTable.h) and gets className(), memberId(), invoke() and newEnum() from it.
template<typename T>
class DispatchClass : public DispatchObject
{
public:
    QString className() const override { return T::memberTable().className(); }
    DispId memberId(QStringView name) const override { return T::memberTable().find(name); }
    const void *memberSet() const override { return &T::memberTable(); }
    MemberKind memberKind(DispId id) const override { return T::memberTable().kind(id); }
    bool listMembers(QStringList &names) const override
    {
        names = T::memberTable().memberNames();
        return true;
    }
    Variant invoke(DispId id, int flags, Arguments args) override
    {
        return T::memberTable().invoke(static_cast<T &>(*this), id, flags, args);
    }
    std::unique_ptr<Enumerator> newEnum() override { return T::memberTable().newEnum(static_cast<T &>(*this)); }
};

} // namespace automation

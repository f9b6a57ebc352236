#pragma once

#include "platform/script/ScriptRuntime.h"

namespace script {

// An instance of a class written in VBScript. Callable by member name like any other
// object; runs Class_Terminate when its last reference goes.
class ScriptObject : public automation::DispatchObject
{
public:
    ScriptObject(ScriptRuntime *rt, ScriptClass *cls);

    QString className() const override;
    automation::DispId memberId(QStringView name) const override;
    const void *memberSet() const override { return m_cls; }
    automation::MemberKind memberKind(automation::DispId id) const override;
    Variant invoke(automation::DispId id, int flags, automation::Arguments args) override;

    // Members by index of the class (compiled code inside the class calls these directly).
    Variant getMember(int member, Variant *const *args, int argc, bool allowPrivate);
    void putMember(int member, Variant *const *args, int argc, const Variant &value, bool isSet,
                   bool allowPrivate);

    std::vector<Variant> fields;
    ScriptClass *cls() const { return m_cls; }
    // Called when the code goes away: the object keeps its data but runs nothing any more.
    void detach() { m_rt = nullptr; m_cls = nullptr; }

protected:
    ~ScriptObject() override;
    void lastReleased() noexcept override;

private:
    ScriptRuntime *m_rt;
    ScriptClass *m_cls;
    QString m_className;
    bool m_terminated = false;
};

} // namespace script

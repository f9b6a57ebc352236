#pragma once

#include "platform/automation/DispatchObject.h"

namespace script {

class ScriptRuntime;

// The Err object: Number (default), Description, Source, HelpFile, HelpContext, Clear, Raise.
class ErrObject : public automation::DispatchObject
{
public:
    explicit ErrObject(ScriptRuntime *rt) : m_rt(rt) {}
    QString className() const override;
    automation::DispId memberId(QStringView name) const override;
    const void *memberSet() const override;
    automation::Variant invoke(automation::DispId id, int flags, automation::Arguments args) override;
    void detach() { m_rt = nullptr; }

private:
    ScriptRuntime *m_rt;
};

} // namespace script

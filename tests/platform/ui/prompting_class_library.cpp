// A library with one creatable class that asks the user, found by the registry through a
// manifest the way the value-input dialog library is.
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/DispatchClass.h"
#include "platform/script/UserWait.h"
#include "platform/ui/Prompts.h"

using namespace automation;

namespace {

class Asker : public DispatchClass<Asker>
{
public:
    static const MemberTable<Asker> &memberTable()
    {
        static const MemberTable<Asker> table =
            MemberTable<Asker>(QStringLiteral("Asker")).method(QStringLiteral("Ask"), &Asker::ask);
        return table;
    }

    // The answer to a yes/no box, shown while scripts' time limits stand still; -1 when no
    // prompts are installed as this library sees it (it would show a real box).
    std::int32_t ask(const QString &text)
    {
        if (!ui::installedPrompts())
            return -1;
        script::UserWait wait;
        return ui::prompts().msgBox(text, ui::vbYesNo | ui::vbQuestion, QStringLiteral("Asker"));
    }
};

} // namespace

ZELMOR_AUTOMATION_CLASSES(registry)
{
    registry.registerClass(QStringLiteral("PromptTest.Asker"), [] { return makeObject<Asker>(); });
}

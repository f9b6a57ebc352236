// A library with one creatable class, found by the registry through a manifest.
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/DispatchClass.h"

using namespace automation;

namespace {

class Accumulator : public DispatchClass<Accumulator>
{
public:
    static const MemberTable<Accumulator> &memberTable()
    {
        static const MemberTable<Accumulator> table = MemberTable<Accumulator>(QStringLiteral("Accumulator"))
            .property(QStringLiteral("Name"), &Accumulator::name, &Accumulator::setName)
            .method(QStringLiteral("AddInto"), &Accumulator::addInto);
        return table;
    }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // Adds amount to the caller's variable total and answers how many calls there were.
    std::int32_t addInto(Variant &total, double amount)
    {
        total = Variant(CDbl(total) + amount);
        return ++m_calls;
    }

private:
    QString m_name = QStringLiteral("acc");
    std::int32_t m_calls = 0;
};

} // namespace

ZELMOR_AUTOMATION_CLASSES(registry)
{
    registry.registerClass(QStringLiteral("AutomationTest.Accumulator"), [] { return makeObject<Accumulator>(); });
}

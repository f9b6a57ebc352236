/*
 * Puts a factory for each value class into a class registry, under the library name and the class
 * name joined by a point. Nothing is created while registering; an object comes into being when
 * the registry runs the factory.
 */
#include "dvUILibrary/dvUILibraryClasses.h"
#include "dvUILibrary/ComboEditValue.h"
#include "dvUILibrary/ComboValue.h"
#include "dvUILibrary/DateValue.h"
#include "dvUILibrary/LibraryIdentifiers.h"
#include "dvUILibrary/ListValue.h"
#include "dvUILibrary/RangeValue.h"
#include "dvUILibrary/SliderValue.h"
#include "dvUILibrary/TimeValue.h"

#include "platform/automation/ClassRegistry.h"

using namespace automation;

namespace dvUILibrary {

namespace {

template<typename T>
void add(ClassRegistry &registry, const identifiers::ClassIdentity &identity)
{
    // The lambda captures nothing, so it stays valid after identity and this call are gone.
    registry.registerClass(QLatin1String(identifiers::LibraryName) + u'.' + QLatin1String(identity.className),
                           [] { return makeObject<T>(); });
}

} // namespace

void registerClasses(ClassRegistry &registry)
{
    // Type and identity are paired by hand: a mismatched pair still compiles, but the name would
    // then create another class.
    add<RangeValue>(registry, identifiers::RangeValue);
    add<SliderValue>(registry, identifiers::SliderValue);
    add<DateValue>(registry, identifiers::DateValue);
    add<TimeValue>(registry, identifiers::TimeValue);
    add<ListValue>(registry, identifiers::ListValue);
    add<ComboValue>(registry, identifiers::ComboValue);
    add<ComboEditValue>(registry, identifiers::ComboEditValue);
}

} // namespace dvUILibrary

ZELMOR_AUTOMATION_CLASSES(registry)
{
    dvUILibrary::registerClasses(registry);
}

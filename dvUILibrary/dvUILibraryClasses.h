#pragma once

namespace automation {
class ClassRegistry;
}

namespace dvUILibrary {

// Registers the seven value classes under "dvUILibrary.RangeValue" and so on, for a
// program that links the library directly. Scripts otherwise find the library through its
// class manifest.
void registerClasses(automation::ClassRegistry &registry);

} // namespace dvUILibrary

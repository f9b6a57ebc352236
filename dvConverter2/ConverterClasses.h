#pragma once

#include "platform/automation/ClassRegistry.h"

namespace dvConverter2 {

// Registers "DvConverter2.Convert" and "DvConverter2.Interpret" (and their ".1" names)
// with the class registry, for a program that links the library directly. Scripts that
// create the classes without it find the library through its manifest.
void registerClasses(automation::ClassRegistry &registry);

} // namespace dvConverter2

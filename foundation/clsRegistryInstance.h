#pragma once

#include "foundation/clsRegistry.h"

#include <memory>

// The program's one registry object, made on first use: objRegistry->SettingGet(...).
class clsRegistryInstance
{
public:
    clsRegistry *operator->();
    clsRegistry &operator*() { return *operator->(); }
    // Drops the object (tests); the next use makes a new one.
    void reset();

private:
    std::unique_ptr<clsRegistry> m_registry;
};

extern clsRegistryInstance objRegistry;

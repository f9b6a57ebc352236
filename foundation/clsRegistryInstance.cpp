/*
 * Makes the registry object on first use and hands out that one until reset.
 */
#include "foundation/clsRegistryInstance.h"

clsRegistryInstance objRegistry;

clsRegistry *clsRegistryInstance::operator->()
{
    if (!m_registry)
        m_registry = std::make_unique<clsRegistry>();
    return m_registry.get();
}

void clsRegistryInstance::reset()
{
    m_registry.reset();
}

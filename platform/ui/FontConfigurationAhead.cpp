#include "platform/ui/FontConfigurationAhead.h"

#include <fontconfig/fontconfig.h>

namespace ui {

// The library sets its current configuration with an atomic exchange: a second loader
// racing this one keeps whichever finished first and frees the other.
FontConfigurationAhead::FontConfigurationAhead()
    : m_loader([] { FcInit(); })
{
}

FontConfigurationAhead::~FontConfigurationAhead()
{
    if (m_loader.joinable())
        m_loader.join();
}

} // namespace ui

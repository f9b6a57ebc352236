#pragma once

#include <thread>

namespace ui {

// Loads the machine's font configuration (its rules and font lists: tens of milliseconds
// of parsing) on a thread of its own, from construction on, so that the first text a window
// measures finds it loaded. Made before the application object, it runs while that object
// and the main window are made. Should the toolkit ask first, it loads the configuration
// itself and one of the two copies is dropped. The destructor waits for the thread.
class FontConfigurationAhead
{
public:
    FontConfigurationAhead();
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead &) = delete;
    FontConfigurationAhead &operator=(const FontConfigurationAhead &) = delete;

private:
    std::thread m_loader;
};

} // namespace ui

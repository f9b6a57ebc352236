#pragma once

#include <QString>

// Where the session model finds the program's configuration folder: the "Config" folder
// of the program's data folder, as the preferences' ConfigurationDirectory is.
class SessionLocations
{
public:
    static QString ConfigurationDirectory();
    // ConfigurationDirectory() + "/session.default".
    static QString DefaultSessionFile();
};

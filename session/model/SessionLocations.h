#pragma once

#include <QString>

// Where the session model finds the program's configuration folder. It follows the
// program preferences' ConfigurationDirectory; until those exist it is the "Config"
// folder of the data folder.
class SessionLocations
{
public:
    static QString ConfigurationDirectory();
    // ConfigurationDirectory() + "/session.default".
    static QString DefaultSessionFile();
};

/*
 * Builds the paths of the configuration folder and default session file under the program's data
 * directory.
 */
#include "session/model/SessionLocations.h"

#include "foundation/ProgramLocations.h"

QString SessionLocations::ConfigurationDirectory()
{
    return ProgramLocations::dataDirectory() + QStringLiteral("/Config");
}

QString SessionLocations::DefaultSessionFile()
{
    return ConfigurationDirectory() + QStringLiteral("/session.default");
}

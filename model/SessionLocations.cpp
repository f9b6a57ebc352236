/*
 * Derives both paths from the program's data folder on every call; neither is cached here.
 */
#include "model/SessionLocations.h"

#include "foundation/ProgramLocations.h"

QString SessionLocations::ConfigurationDirectory()
{
    return ProgramLocations::applicationDataDirectory() + QStringLiteral("/Config");
}

QString SessionLocations::DefaultSessionFile()
{
    return ConfigurationDirectory() + QStringLiteral("/session.default");
}

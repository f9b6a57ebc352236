#pragma once

#include <QString>

// The state of a system service, as the main window's start-up asks for the telephony
// service. This system has no telephony service to ask: the one the program asks about,
// "TapiSrv", answers "running" (4); any other name is not found (-1). The query itself is
// recorded in the debug log.
int QueryServiceState(const QString &serviceName, const QString &machineName);

// "Service Is Running" and the like for the states 1 to 7, "Service Not Found" for -1,
// "Unknown State" for anything else.
QString ServiceStateText(int state);

/*
 * Answers for a service's state without asking the system, and turns state numbers into display
 * text. The two share one set of numbers: the answers 4 and -1 of QueryServiceState read "Service
 * Is Running" and "Service Not Found" in ServiceStateText.
 */
#include "foundation/modService.h"

#include "foundation/clsLogger.h"

int QueryServiceState(const QString &serviceName, const QString &machineName)
{
    Q_UNUSED(machineName)
    objLogger.info(QStringLiteral("QueryService : ") + serviceName);
    // Letter case does not count: "tapisrv" also gives 4.
    return serviceName.compare(QLatin1String("TapiSrv"), Qt::CaseInsensitive) == 0 ? 4 : -1;
}

QString ServiceStateText(int state)
{
    switch (state) {
    case 1: return QStringLiteral("Service Is Stopped");
    case 2: return QStringLiteral("Service Start Pending");
    case 3: return QStringLiteral("Service Stop Pending");
    case 4: return QStringLiteral("Service Is Running");
    case 5: return QStringLiteral("Service Continue Pending");
    case 6: return QStringLiteral("Service Pause Pending");
    case 7: return QStringLiteral("Service Paused");
    case -1: return QStringLiteral("Service Not Found");
    default: return QStringLiteral("Unknown State");
    }
}

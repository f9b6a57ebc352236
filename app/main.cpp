#include "documents/modOpen.h"
#include "foundation/ProgramLocations.h"
#include "manager/modQuickConnectPorts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/modComPort.h"
#include "session/properties/frmSessionProperties.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Drovane"));
    QApplication::setApplicationName(QStringLiteral("Zelmor"));

    ApplicationDataDirectory = ProgramLocations::dataDirectory();
    if (ApplicationDataDirectory.isEmpty()) {
        std::fprintf(stderr, "zelmor: cannot create the data folder\n");
        return 1;
    }

    frmMain window;
    InstallQuickConnectPortServices();
    InstallSessionPropertiesServices();
    objPreferences.Load();
    DetectComPorts();
    window.show();
    // A session file named on the command line opens in its own window.
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString &file : arguments) {
        if (QFileInfo(file).isFile())
            OpenDocumentFile(file);
    }
    return app.exec();
}

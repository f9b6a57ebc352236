#include "documents/modOpen.h"
#include "platform/transports/SerialPortMap.h"
#include "shell/modStartup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The main window's load asks for the serial ports: the system's list, slow to read, is
    // read meanwhile.
    transports::SerialPortMap::readSystemListAhead();
    // What a second start hands over opens as a command line does at start-up.
    setCommandLineOpener([](const QString &commandLine) {
        QString item = commandLine;
        OpenCommandLineItem(item);
    });
    if (const std::optional<int> ended = Main())
        return *ended;
    return app.exec();
}

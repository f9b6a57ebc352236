#include "documents/modOpen.h"
#include "foundation/ProcessMemory.h"
#include "platform/process/ChildDescriptors.h"
#include "platform/transports/SerialPortMap.h"
#include "platform/ui/FontConfigurationAhead.h"
#include "shell/modStartup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    foundation::prepareMemoryForBulkData();
    // Descriptors this process inherited without close-on-exec (from a desktop launcher, a
    // careless parent) reach none of the programs it starts.
    ChildDescriptors::closeAboveStandardStreamsOnExec();
    // The machine's font configuration loads while the application object and the main
    // window are made: the window's first text would otherwise wait for it.
    const ui::FontConfigurationAhead fonts;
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

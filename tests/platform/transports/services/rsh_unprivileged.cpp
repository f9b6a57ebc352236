// Gives up root, then tries rsh: the service client must refuse to start and say why.
// Prints the error code and text; exits 0 when it did not start, 1 when it did, 3 when
// root could not be given up. Arguments: host port user.
#include "platform/transports/ServiceClient.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        return 3;
    QCoreApplication app(argc, argv);
    transports::ServiceClient client;
    const bool started = client.rsh(argv[1], argv[3], "echo hello", quint16(atoi(argv[2])));
    std::printf("%d|%d|%s\n", int(client.state()), client.errorCode(),
                qPrintable(client.errorText()));
    return started ? 1 : 0;
}

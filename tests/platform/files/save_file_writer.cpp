// Saves a file again and again, as another instance of the program would: save_file_writer
// FILE COUNT CHARACTER writes 64 KiB of CHARACTER to FILE COUNT times. Ends with 1 and a line
// on standard error at the first save that fails.
#include "platform/files/SaveFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || args.at(3).isEmpty())
        return 2;
    const QByteArray bytes(64 * 1024, args.at(3).at(0).toLatin1());
    const int count = args.at(2).toInt();
    for (int i = 0; i < count; ++i) {
        SaveFile out(args.at(1));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(out.errorString()));
            return 1;
        }
    }
    return 0;
}

#include "documents/modOpen.h"
#include "shell/modStartup.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A session file named on the command line (or handed over by a second start) opens
    // in its own window.
    setCommandLineOpener([](const QString &commandLine) {
        QString path = commandLine.trimmed();
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2);
        if (QFileInfo(path).isFile())
            OpenDocumentFile(path);
    });
    if (const std::optional<int> ended = Main())
        return *ended;
    return app.exec();
}

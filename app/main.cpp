#include "shell/modStartup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (const std::optional<int> ended = Main())
        return *ended;
    return app.exec();
}

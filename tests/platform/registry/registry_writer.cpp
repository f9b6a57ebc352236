// Writes count values named <prefix><n> into one key of a store, one change at a time:
//   registry_writer <store file> <prefix> <count>
#include "platform/registry/RegistryStore.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    RegistryStore store(args.at(1));
    const QString key = QStringLiteral("Software\\Drovane\\Zelmor\\pending");
    if (!store.createKey(RegistryStore::LocalMachine, key))
        return 3;
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        const QString name = args.at(2) + QString::number(i);
        if (!store.setValue(RegistryStore::LocalMachine, key, name,
                            RegistryStore::Value::string(QString::number(i))))
            return 4;
    }
    return 0;
}

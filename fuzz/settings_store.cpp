// The settings store's file: walks every root's keys and values as the program reads them,
// then writes one value; the write must read back and leave every other value as it was.

#include "fuzz/FuzzSupport.h"

#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QMap>


namespace {

using Values = QMap<QString, RegistryStore::Value>;

const quint32 kRoots[] = {RegistryStore::ClassesRoot, RegistryStore::CurrentUser, RegistryStore::LocalMachine,
                          RegistryStore::Users, RegistryStore::CurrentConfig};
const QString kKey = QStringLiteral("Software\\Fuzz");
const QString kName = QStringLiteral("Setting");

// Every value reachable by name, keyed "root\key\name", from at most a bounded number
// of keys; complete is false when keys were left unvisited.
Values walk(const RegistryStore &store, bool *complete)
{
    Values values;
    int budget = 16;
    *complete = true;
    for (quint32 root : kRoots) {
        QStringList pending{QString()};
        while (!pending.isEmpty() && budget-- > 0) {
            const QString key = pending.takeFirst();
            const QString prefix = QString::number(root, 16) + QLatin1Char('\\') + key + QLatin1Char('\\');
            for (const QString &name : store.valueNames(root, key).value_or(QStringList())) {
                if (const auto v = store.value(root, key, name))
                    values.insert(prefix + name.toLower(), *v);
            }
            for (const QString &sub : store.subKeyNames(root, key).value_or(QStringList()))
                pending << (key.isEmpty() ? sub : key + QLatin1Char('\\') + sub);
        }
        if (!pending.isEmpty())
            *complete = false;
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::initialize();
    const QString folder = fuzz::scratchFolder() + QStringLiteral("/store");
    QDir().mkpath(folder);
    const QString file = RegistryStore::fileIn(folder);
    fuzz::writeScratchFile(QStringLiteral("store/registry.json"), fuzz::bytes(data, size));

    RegistryStore store(file);
    bool completeBefore = false;
    Values before = walk(store, &completeBefore);

    const auto written = RegistryStore::Value::string(QStringLiteral("fuzz value"));
    fuzz::require(store.createKey(RegistryStore::CurrentUser, kKey), "settings store: a key cannot be created");
    fuzz::require(store.setValue(RegistryStore::CurrentUser, kKey, kName, written),
                  "settings store: a value cannot be written");
    fuzz::require(store.value(RegistryStore::CurrentUser, kKey, kName) == written,
                  "settings store: a written value reads back another");

    bool completeAfter = false;
    Values after = walk(store, &completeAfter);
    const QString ours = QString::number(RegistryStore::CurrentUser, 16) + QLatin1Char('\\');
    const auto dropOurs = [&](Values &values) {
        for (auto it = values.begin(); it != values.end();) {
            if (it.key().startsWith(ours + QStringLiteral("software\\fuzz\\"), Qt::CaseInsensitive))
                it = values.erase(it);
            else
                ++it;
        }
    };
    dropOurs(before);
    dropOurs(after);
    // A walk cut short may visit other keys once the write added some.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.contains(it.key()))
            fuzz::require(after.value(it.key()) == it.value(), "settings store: a write changed another value");
        else
            fuzz::require(!completeAfter, "settings store: a write lost another value");
    }
    if (completeBefore && completeAfter)
        fuzz::require(before.size() == after.size(), "settings store: a write added other values");
    fuzz::clearScratch();
    return 0;
}

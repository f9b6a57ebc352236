/*
 * Exercises the store through its file: what one instance writes, a second instance or another
 * process must find, and a change made outside must show in the next read. The fixture gives each
 * test a fresh temporary folder with no store file in it, so a key has to be created before values
 * can be set under it. The last test runs two writer processes against one file and counts what is
 * left.
 */
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kKey = QStringLiteral("Software\\Drovane\\Zelmor");

class RegistryStoreTest : public ::testing::Test
{
protected:
    // Declared before the store because the store's path is built from it; members are initialised
    // in this order.
    QTemporaryDir dir;
    RegistryStore store{RegistryStore::fileIn(dir.path() + "/config")};
};

} // namespace

TEST_F(RegistryStoreTest, KeysAndValuesSurviveInTheFile)
{
    ASSERT_TRUE(store.createKey(RegistryStore::LocalMachine, kKey + "\\load"));
    // Creating the deepest key also made its parents, and key names match in any case.
    EXPECT_TRUE(store.keyExists(RegistryStore::LocalMachine, "software\\DROVANE"));
    EXPECT_FALSE(store.keyExists(RegistryStore::ClassesRoot, kKey));
    // A root that is not one of the known ones holds nothing, even for the empty path.
    EXPECT_FALSE(store.keyExists(0x12345u, QString()));

    // The null character in the middle must survive, so the text is five characters long and not
    // cut at three.
    const RegistryStore::Value text = RegistryStore::Value::string(QString("a b") + QChar(0) + "c");
    // The length is given because the first byte is zero and would otherwise end the array at
    // once.
    const RegistryStore::Value bytes = RegistryStore::Value::bytes(QByteArray("\x00\xff\x10", 3));
    ASSERT_TRUE(store.setValue(RegistryStore::LocalMachine, kKey, "Text", text));
    ASSERT_TRUE(store.setValue(RegistryStore::LocalMachine, kKey, "Bytes", bytes));
    ASSERT_TRUE(store.setValue(RegistryStore::LocalMachine, kKey, "Number",
                               RegistryStore::Value::dword(0xFFFFFFFFu)));
    // Setting a value does not create its key: the call fails and leaves no key behind.
    EXPECT_FALSE(store.setValue(RegistryStore::LocalMachine, kKey + "\\missing", "x", text));
    EXPECT_FALSE(store.keyExists(RegistryStore::LocalMachine, kKey + "\\missing"));

    // A second instance has nothing in memory, so these values can only come from the file.
    RegistryStore again(store.filePath());
    EXPECT_EQ(again.value(RegistryStore::LocalMachine, kKey, "TEXT"), text);
    EXPECT_EQ(again.value(RegistryStore::LocalMachine, kKey, "bytes"), bytes);
    EXPECT_EQ(again.value(RegistryStore::LocalMachine, kKey, "number")->data,
              QByteArray(4, char(0xFF)));
    // Value names keep the spelling and the order they were set in, though lookups ignore case.
    EXPECT_EQ(again.valueNames(RegistryStore::LocalMachine, kKey),
              QStringList({"Text", "Bytes", "Number"}));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(store.createKey(RegistryStore::LocalMachine, kKey + "\\Alpha"));
    ASSERT_TRUE(store.createKey(RegistryStore::LocalMachine, kKey + "\\pending"));
    // Subkeys come back sorted, not in the order of creation, which was load, Alpha, pending.
    EXPECT_EQ(store.subKeyNames(RegistryStore::LocalMachine, kKey),
              QStringList({"Alpha", "load", "pending"}));
    // A missing key gives no list at all, which differs from a key with an empty list.
    EXPECT_EQ(store.subKeyNames(RegistryStore::LocalMachine, kKey + "\\nothing"), std::nullopt);

    EXPECT_TRUE(store.deleteValue(RegistryStore::LocalMachine, kKey, "text"));
    EXPECT_FALSE(store.deleteValue(RegistryStore::LocalMachine, kKey, "text"));
    EXPECT_FALSE(store.value(RegistryStore::LocalMachine, kKey, "Text"));
}

// A store that has read the file sees what another writer put there since, however alike
// the two files are, and a file that went away as an empty store.
TEST_F(RegistryStoreTest, ReadsSeeTheFileAsItIsNow)
{
    ASSERT_TRUE(store.createKey(RegistryStore::LocalMachine, kKey));
    ASSERT_TRUE(store.setValue(RegistryStore::LocalMachine, kKey, "A", RegistryStore::Value::string("1")));
    EXPECT_EQ(store.value(RegistryStore::LocalMachine, kKey, "A"), RegistryStore::Value::string("1"));
    RegistryStore other(store.filePath());
    // Both values are one character long, so the file's size alone need not reveal the change.
    ASSERT_TRUE(other.setValue(RegistryStore::LocalMachine, kKey, "A", RegistryStore::Value::string("2")));
    EXPECT_EQ(store.value(RegistryStore::LocalMachine, kKey, "A"), RegistryStore::Value::string("2"));
    EXPECT_EQ(store.valueNames(RegistryStore::LocalMachine, kKey), QStringList({"A"}));

    ASSERT_TRUE(QFile::remove(store.filePath()));
    EXPECT_FALSE(store.value(RegistryStore::LocalMachine, kKey, "A"));
    EXPECT_FALSE(store.keyExists(RegistryStore::LocalMachine, kKey));
}

TEST_F(RegistryStoreTest, DamagedFileIsSetAsideNotOverwritten)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config"));
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();

    EXPECT_FALSE(store.keyExists(RegistryStore::LocalMachine, kKey));
    ASSERT_TRUE(store.createKey(RegistryStore::LocalMachine, kKey));
    EXPECT_TRUE(store.keyExists(RegistryStore::LocalMachine, kKey));
    const QStringList aside = QDir(dir.path() + "/config").entryList({"registry.json.damaged-*"});
    // Exactly one copy is expected: the read and the later calls must not set aside another.
    ASSERT_EQ(aside.size(), 1);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingLoseNothing)
{
    const int count = 100;
    QProcess first, second;
    // Both processes are started before either is waited for, so their writes can overlap; the
    // prefixes keep their value names apart.
    for (auto [process, prefix] : {std::pair{&first, "first"}, std::pair{&second, "second"}})
        process->start(REGISTRY_WRITER, {store.filePath(), prefix, QString::number(count)});
    for (QProcess *process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(60000)) << process->errorString().toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    const auto names = store.valueNames(RegistryStore::LocalMachine, kKey + "\\pending");
    ASSERT_TRUE(names);
    // With 100 names from each writer, 200 must remain; a writer saving over the other's change
    // from an old reading would leave fewer.
    EXPECT_EQ(names->size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(names->contains("first" + QString::number(i))) << i;
        EXPECT_TRUE(names->contains("second" + QString::number(i))) << i;
    }
}

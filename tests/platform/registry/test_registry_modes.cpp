/*
 * Checks the permission bits a store leaves on disk and how it takes a file with no bytes. Changes
 * run with the umask cleared, so the modes read back afterwards come from the store's own choices
 * and not from the environment; each test works in its own temporary folder.
 */
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

unsigned modeOf(const QString &path)
{
    // A failed stat gives 0, which matches none of the expected modes, so a missing path fails the
    // comparison.
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Runs one store change under umask 000, where nothing narrows the modes a file or folder
// is created with.
bool underOpenUmask(const std::function<bool()> &change)
{
    // The umask belongs to the whole process, so the old one is put back before the result is
    // returned.
    const mode_t was = ::umask(0);
    const bool ok = change();
    ::umask(was);
    return ok;
}

} // namespace

TEST(RegistryStoreModes, MissingFoldersAndANewStoreAreOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString top = dir.path() + "/config";
    RegistryStore store(RegistryStore::fileIn(top + "/Drovane"));
    ASSERT_TRUE(underOpenUmask([&] {
        return store.createKey(RegistryStore::CurrentUser, "Software")
               && store.setValue(RegistryStore::CurrentUser, "Software", "Phrase",
                                 RegistryStore::Value::string("secret"));
    }));
    EXPECT_EQ(modeOf(top), 0700u);
    EXPECT_EQ(modeOf(top + "/Drovane"), 0700u);
    EXPECT_EQ(modeOf(store.filePath()), 0600u);

    // A store left readable by others is narrowed before the next write reaches it.
    ASSERT_TRUE(QFile::setPermissions(store.filePath(), QFile::Permissions(0x6666)));
    ASSERT_TRUE(underOpenUmask([&] {
        return store.setValue(RegistryStore::CurrentUser, "Software", "Phrase",
                              RegistryStore::Value::string("other"));
    }));
    EXPECT_EQ(modeOf(store.filePath()), 0600u);
    EXPECT_EQ(store.value(RegistryStore::CurrentUser, "Software", "Phrase")->text, "other");
}

TEST(RegistryStoreModes, AnEmptyStoreFileIsAnEmptyStore)
{
    QTemporaryDir dir;
    RegistryStore store(RegistryStore::fileIn(dir.path()));
    QFile empty(store.filePath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(store.keyExists(RegistryStore::CurrentUser, "Software"));
    ASSERT_TRUE(store.createKey(RegistryStore::CurrentUser, "Software"));
    EXPECT_TRUE(store.keyExists(RegistryStore::CurrentUser, "Software"));
    // No bytes is not valid JSON either, yet such a file must not be set aside as damaged.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.damaged-*"}).isEmpty());
}

// What a save cut short leaves beside a file (the program killed while it wrote the file)
// goes at the file's next save, whichever of the program's writers makes it.
#include "ToolTestKit.h"

#include "foundation/modINIFile.h"
#include "model/clsSession.h"
#include "model/modSessionFile.h"
#include "platform/registry/RegistryStore.h"
#include "tools/library/VariableManagerFile.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/frmVariableManager.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One way the program writes a file: save writes to path and returns whether it succeeded, and
// name only labels failures.
struct Writer
{
    const char *name;
    const char *file;
    std::function<bool(const QString &path)> save;
};

// A temporary file as a save of file leaves it when cut short: its name, a while ago.
void leaveTemporaryFile(const QString &file, const QString &letters)
{
    const QString name = file + QLatin1Char('.') + letters;
    tooltest::writeFile(name, QByteArray(4096, 'x'));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is set after the contents, since writing would bring it back to now; 600 seconds
    // puts it ten minutes ago.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
}

// Each writer saves twice to its own file. The first save shows that it works at all, then a
// leftover is planted beside the file, and the second save has to remove it while leaving the file
// in place.
TEST(InterruptedSaves, TheNextSaveRemovesWhatASaveCutShortLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ToolDocumentFile::forgetFailedReads();
    ui::ScriptedPrompts prompts;
    ToolSessionLinks links;
    int change = 0; // each save writes something new
    frmVariableManager variables(links);
    tooltest::fillRows(variables.grid(), {{"HOST", "10.0.0.1"}});

    const Writer writers[] = {
        {"variables file", "My Variables.zvm",
         [&](const QString &path) { return SaveVariableManagerFile(variables, path, variables.grid()); }},
        {"session file", "router.ztf",
         [](const QString &path) {
             clsSession s;
             s.sSessionFile = path;
             s.sHost = QStringLiteral("10.0.0.1");
             return WriteSessionFile(s);
         }},
        {"INI file", "com.ini",
         [&](const QString &path) {
             // INIWriteKey returns 1 on success. change goes up at each call, so the two saves
             // write /dev/ttyUSB1 and then /dev/ttyUSB2.
             return INIWriteKey(QStringLiteral("Settings"), QStringLiteral("port.1.device"),
                                QStringLiteral("/dev/ttyUSB%1").arg(++change), path) == 1;
         }},
        {"settings store", "registry.json",
         [&](const QString &path) {
             // A new store is built on the path at each save, so the second does not reuse the
             // first one's object.
             RegistryStore store(path);
             const QString key = QStringLiteral("Software\\Drovane");
             return store.createKey(RegistryStore::CurrentUser, key)
                    && store.setValue(RegistryStore::CurrentUser, key, QStringLiteral("n"),
                                      RegistryStore::Value::dword(quint32(++change)));
         }},
    };
    for (const Writer &w : writers) {
        const QString path = dir.filePath(QString::fromLatin1(w.file));
        ASSERT_TRUE(w.save(path)) << w.name;
        leaveTemporaryFile(path, QStringLiteral("XPEexH"));
        // A failed ASSERT inside leaveTemporaryFile returns only from that function, so the test
        // has to stop here itself.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(w.save(path)) << w.name;
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".XPEexH"))) << w.name;
        EXPECT_TRUE(QFile::exists(path)) << w.name;
    }
    // Hidden files are listed too, so a leftover of any name would show. The sort is
    // case-sensitive, which puts My Variables.zvm before com.ini.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"My Variables.zvm", "com.ini", "registry.json", "router.ztf"}));
}

} // namespace

/*
 * Tests how the program makes itself the desktop's handler for telnet links and how it steps back
 * again. Register writes a desktop entry and changes the default in mimeapps.list, after putting
 * the former handler into the registry; Restore reads that value, sets the default back and clears
 * it. Environment variables lead the files into a temporary folder, while the registry value is
 * shared between tests and so is deleted before each one.
 */
#include "preferences/TelnetLinkHandler.h"

#include "foundation/clsRegistryInstance.h"
#include "platform/automation/Conversions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A missing file reads as an empty string, so a contains check on it fails without a crash.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Makes the parent folder first: the section call cuts off the part after the last slash, so
// "/t/config/mimeapps.list" gives "/t/config".
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The handler that Restore would bring back; empty when none is remembered.
QString previous()
{
    return automation::CStr(objRegistry->ValueGet(HKEY_CLASSES_ROOT, QStringLiteral("telnet\\shell\\open\\command"),
                                                  QStringLiteral("previous")));
}

// A temporary HOME and XDG_CONFIG_HOME / XDG_DATA_HOME for every test.
class TelnetLinkHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The values are saved by position, so this order has to match the list of names in
        // TearDown.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            saved.append(qgetenv(name));
        qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        // The registry does not live in the temporary folder, and a value left by an earlier test
        // would look like a previous handler.
        objRegistry->ValueDelete(HKEY_CLASSES_ROOT, QStringLiteral("telnet\\shell\\open\\command"),
                                 QStringLiteral("previous"));
    }
    void TearDown() override
    {
        const char *names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
        for (int i = 0; i < 3; ++i)
            qputenv(names[i], saved[i]);
    }
    QString mimeApps() const { return dir.filePath(QStringLiteral("config/mimeapps.list")); }

    QTemporaryDir dir;
    QList<QByteArray> saved;
};

TEST_F(TelnetLinkHandlerTest, RegisterKeepsThePreviousHandlerAndRestoreGivesItBack)
{
    // The same key stands in two sections. Only the line under [Default Applications] may change;
    // the added association belongs to the user.
    writeAll(mimeApps(), "[Added Associations]\nx-scheme-handler/telnet=putty.desktop;\n"
                         "[Default Applications]\ntext/plain=gedit.desktop\nx-scheme-handler/telnet=putty.desktop\n");
    EXPECT_EQ(TelnetLinkHandler::current(), QStringLiteral("putty.desktop"));

    ASSERT_TRUE(TelnetLinkHandler::Register(QStringLiteral("/opt/zel mor/bin/zelmor")));
    EXPECT_EQ(TelnetLinkHandler::current(), QStringLiteral("zelmor.desktop"));
    EXPECT_EQ(previous(), QStringLiteral("putty.desktop"));
    const QString desktop = readAll(dir.filePath(QStringLiteral("data/applications/zelmor.desktop")));
    // The path contains a blank, so it has to stand in quotes, with %u outside them as an argument
    // of its own.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=\"/opt/zel mor/bin/zelmor\" %u\n"))) << qPrintable(desktop);
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=x-scheme-handler/telnet;")));

    // Registering twice does not make us our own previous handler.
    ASSERT_TRUE(TelnetLinkHandler::Register(QStringLiteral("/opt/zel mor/bin/zelmor")));
    EXPECT_EQ(previous(), QStringLiteral("putty.desktop"));

    TelnetLinkHandler::Restore();
    EXPECT_EQ(TelnetLinkHandler::current(), QStringLiteral("putty.desktop"));
    // Once used, the remembered handler is cleared, so a later Register starts afresh.
    EXPECT_EQ(previous(), QString());
    // Other lines stay as they were.
    const QString text = readAll(mimeApps());
    EXPECT_TRUE(text.contains(QStringLiteral("text/plain=gedit.desktop")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Added Associations]\nx-scheme-handler/telnet=putty.desktop;")));
}

TEST_F(TelnetLinkHandlerTest, WithoutAPreviousHandlerRestoreDropsOurEntry)
{
    // No mimeapps.list at all: it is made, and restoring leaves no telnet default.
    ASSERT_TRUE(TelnetLinkHandler::Register(QStringLiteral("/usr/bin/zelmor")));
    EXPECT_EQ(TelnetLinkHandler::current(), QStringLiteral("zelmor.desktop"));
    EXPECT_EQ(previous(), QString());
    TelnetLinkHandler::Restore();
    // With nothing remembered, the telnet entry is removed, but the section heading that Register
    // made stays.
    EXPECT_EQ(TelnetLinkHandler::current(), QString());
    EXPECT_TRUE(readAll(mimeApps()).contains(QStringLiteral("[Default Applications]")));
}

TEST_F(TelnetLinkHandlerTest, ExecLineQuotesThePathAsOneArgument)
{
    // Two layers of escaping apply, one for the quoted argument and one for the string value in
    // the desktop file. A dollar sign thus gets two backslashes in front, and a single backslash
    // becomes four. A percent sign is doubled, since one alone would begin a field code such as
    // %u.
    const struct {
        QString path;
        QString exec;
    } cases[] = {
        {"/usr/bin/zelmor", R"("/usr/bin/zelmor" %u)"},
        {"/a b/zelmor", R"("/a b/zelmor" %u)"},
        {"/a$b/`x`/\"q\"", R"("/a\\$b/\\`x\\`/\\"q\\"" %u)"},
        {"/back\\slash", R"("/back\\\\slash" %u)"},
        {"/100%/zelmor", R"("/100%%/zelmor" %u)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TelnetLinkHandler::execLine(c.path), c.exec) << qPrintable(c.path);
}

} // namespace

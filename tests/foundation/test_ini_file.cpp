/*
 * Tests reading, writing and deleting in INI files by section and key, with names matched in any
 * letter case. Each test starts with a path in a fresh temporary folder and no file there, so a
 * missing file is a tested case too. Contents are set and compared as raw bytes, because a write
 * must leave comments, blank lines and mixed line endings elsewhere in the file as they were.
 */
#include "foundation/modINIFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("com.ini"));
    }
    QByteArray bytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A fatal assertion inside a helper returns only from the helper, so the calling test goes on
    // after recording the failure.
    void setBytes(const QByteArray &b)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    QString read(const char *section, const char *key, const QString &def = QStringLiteral("D")) const
    {
        return INIReadKey(QLatin1String(section), QLatin1String(key), file, def);
    }

    QTemporaryDir dir;
    QString file;
};

} // namespace

TEST_F(IniTest, MissingFileSectionOrKeyGivesTheDefaultOrError)
{
    EXPECT_EQ(read("Settings", "port.1.enabled", QStringLiteral("False")), QStringLiteral("False"));
    // An empty or blank default is replaced by "Error", so a caller cannot ask for empty text as
    // the fallback.
    EXPECT_EQ(read("Settings", "port.1.enabled", QString()), QStringLiteral("Error"));
    EXPECT_EQ(read("Settings", "port.1.enabled", QStringLiteral("  ")), QStringLiteral("Error"));
    setBytes("[Settings]\r\nport.1.enabled=True\r\n");
    EXPECT_EQ(read("Other", "port.1.enabled"), QStringLiteral("D"));
    EXPECT_EQ(read("Settings", "port.2.enabled"), QStringLiteral("D"));
    // A blank section, key or file name gives "Error" even though a usable default is passed.
    EXPECT_EQ(read(" ", "port.1.enabled"), QStringLiteral("Error"));
    EXPECT_EQ(read("Settings", ""), QStringLiteral("Error"));
    EXPECT_EQ(INIReadKey(QStringLiteral("Settings"), QStringLiteral("k"), QStringLiteral(" "), QStringLiteral("D")),
              QStringLiteral("Error"));
}

TEST_F(IniTest, ValuesReadBackAsWritten)
{
    setBytes("; a comment\n"
             "[internetshortcut]\n"
             "URL=http://h/a,b\n"
             "Empty=\n"
             "  Spaced  =  v w  \n"
             "Eq=a=b;\"c\"\n"
             "[Settings]\r\n"
             "url=other\r\n");
    EXPECT_EQ(read("InternetShortcut", "url"), QStringLiteral("http://h/a,b")); // any letter case
    // A key that is present with nothing after the equals sign counts as found.
    EXPECT_EQ(read("InternetShortcut", "Empty"), QString());                     // not the default
    EXPECT_EQ(read("InternetShortcut", "spaced"), QStringLiteral("v w"));
    // Only the first equals sign separates key from value; later ones, semicolons and quotes
    // belong to the value.
    EXPECT_EQ(read("InternetShortcut", "Eq"), QStringLiteral("a=b;\"c\""));
    EXPECT_EQ(read("Settings", "URL"), QStringLiteral("other"));

    const QString longValue(3000, QLatin1Char('v'));
    ASSERT_EQ(INIWriteKey(QStringLiteral("S"), QStringLiteral("long"), longValue, file), 1);
    // A value is cut to 2047 characters on reading, so the last 953 of these 3000 are lost.
    EXPECT_EQ(read("S", "long"), longValue.left(2047));
}

TEST_F(IniTest, WritesCreateAndUpdateInPlace)
{
    ASSERT_EQ(INIWriteKey(QStringLiteral("Settings"), QStringLiteral("port.1.enabled"), QStringLiteral("True"), file), 1);
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\nport.1.enabled=True\r\n"));

    // LF and CR LF are mixed, and the last line has no ending, so the byte comparison shows which
    // parts each write touches.
    setBytes("; keep me\n[Settings]\nport.1.enabled =True\n\n[Other]\r\nx=1");
    ASSERT_EQ(INIWriteKey(QStringLiteral("SETTINGS"), QStringLiteral("port.2.enabled"), QStringLiteral("False"), file), 1);
    ASSERT_EQ(INIWriteKey(QStringLiteral("Settings"), QStringLiteral("PORT.1.ENABLED"), QStringLiteral("False"), file), 1);
    ASSERT_EQ(INIWriteKey(QStringLiteral("Other"), QStringLiteral("y"), QStringLiteral("2"), file), 1);
    ASSERT_EQ(INIWriteKey(QStringLiteral("New"), QStringLiteral("z"), QStringLiteral(" 3"), file), 1);
    // The changed line keeps its blank before the equals sign and its LF. The new port.2 line goes
    // before the blank line that closes its section, and x=1 gets a line ending before y is added.
    // A new section goes at the end.
    EXPECT_EQ(bytes(), QByteArray("; keep me\n[Settings]\nport.1.enabled =False\nport.2.enabled=False\r\n\n"
                                  "[Other]\r\nx=1\r\ny=2\r\n[New]\r\nz= 3\r\n"));
    // The blank written before 3 is in the file, but reading trims it.
    EXPECT_EQ(read("New", "z"), QStringLiteral("3"));

    // Nothing blank is written, and the file stays as it was.
    const QByteArray before = bytes();
    EXPECT_EQ(INIWriteKey(QStringLiteral("Settings"), QStringLiteral("k"), QString(), file), 0);
    EXPECT_EQ(INIWriteKey(QStringLiteral("Settings"), QStringLiteral("k"), QStringLiteral("  "), file), 0);
    EXPECT_EQ(INIWriteKey(QStringLiteral(""), QStringLiteral("k"), QStringLiteral("v"), file), 0);
    EXPECT_EQ(INIWriteKey(QStringLiteral("S"), QStringLiteral(" "), QStringLiteral("v"), file), 0);
    EXPECT_EQ(bytes(), before);

    // A write that cannot happen says so.
    EXPECT_EQ(INIWriteKey(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                          dir.filePath(QStringLiteral("missing/x.ini"))), 0);
    // The path names a folder, which cannot be opened for writing as a file.
    EXPECT_EQ(INIWriteKey(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), dir.path()), 0);
}

TEST_F(IniTest, DeleteSectionRemovesItsKeysOnly)
{
    // Deleting from a file that does not exist counts as success and must not create it.
    EXPECT_EQ(INIDeleteSection(QStringLiteral("Settings"), file), 1);
    EXPECT_FALSE(QFile::exists(file));

    setBytes("[Settings]\r\na=1\r\nb=2\r\n[Other]\r\nc=3\r\n");
    EXPECT_EQ(INIDeleteSection(QStringLiteral("settings"), file), 1);
    EXPECT_EQ(read("Settings", "a", QStringLiteral("False")), QStringLiteral("False"));
    // The header goes together with its keys, and the section after it keeps its bytes.
    EXPECT_EQ(bytes(), QByteArray("[Other]\r\nc=3\r\n"));
    EXPECT_EQ(INIDeleteSection(QStringLiteral(" "), file), 0);
    EXPECT_EQ(INIDeleteSection(QStringLiteral("Other"), QString()), 0);
}

/*
 * Runs Load and Save of objPreferences against real folders and checks both the paths held in
 * memory and the files left on disk. The tests lay out files below programDir or dataDir first and
 * then load; a later Save also depends on how that Load went, since a file that was not read whole
 * gets copied before it is replaced. The cases cover a first run with and without templates, a
 * preferences file in the program folder, and damaged files.
 */
#include "PreferencesFixture.h"

#include <QFileInfo>

class PreferencesLoad : public PreferencesFixture
{
protected:
    // Built from dataDir and not taken from objPreferences, so a wrong ConfigurationDirectory
    // makes the checks fail instead of moving along with them.
    QString config() const { return dataDir + "/Config"; }
};

TEST_F(PreferencesLoad, FirstRunMakesTheFoldersAndCopiesTheTemplates)
{
    // This template changes its name on the way: it arrives as session.default, while
    // QuickConnect.xml and layout.dat keep theirs.
    writeFile(programDir + "/DefaultSessionProperties.xml", "default session template");
    writeFile(programDir + "/QuickConnect.xml", "quick connect template");
    writeFile(programDir + "/CONFIG/layout.dat", "layout");

    objPreferences.Load();
    EXPECT_TRUE(prompts.shown().isEmpty());

    for (const char *folder : {"/Sessions", "/Scripts", "/Config", "/Log Files"})
        EXPECT_TRUE(QFileInfo(dataDir + folder).isDir()) << folder;
    const auto &p = objPreferences;
    EXPECT_EQ(p.SessionDirectory, dataDir + "/Sessions");
    EXPECT_EQ(p.ScriptsDirectory, dataDir + "/Scripts");
    EXPECT_EQ(p.ConfigurationDirectory, config());
    EXPECT_EQ(p.LogDirectory, dataDir + "/Log Files");
    // The file transfer folder ends with a slash, unlike the four folders above, so code that
    // appends a file name must treat it differently.
    EXPECT_TRUE(p.FileTransferDirectory.endsWith('/'));
    EXPECT_EQ(p.FileMacros, config() + "/My Command Macros.zmf");
    EXPECT_EQ(p.FileMenuDefinition, config() + "/menus.xml");
    EXPECT_EQ(p.FileCustomData, config() + "/My Custom Data Format.zcd");
    EXPECT_EQ(p.FileVariableManager, config() + "/My Variables.zvm");
    EXPECT_EQ(p.FileCommandLibrary, config() + "/My Command Library.zcl");
    EXPECT_EQ(p.FileCommandRepeater, config() + "/My Command Repeater.zcr");
    EXPECT_EQ(readFile(config() + "/session.default"), "default session template");
    EXPECT_EQ(readFile(config() + "/QuickConnect.xml"), "quick connect template");
    EXPECT_EQ(readFile(config() + "/layout.dat"), "layout");
    // Load alone leaves no preferences file behind; it appears only after the Save further down.
    EXPECT_FALSE(QFile::exists(config() + "/preferences.xml"));

    // Later runs never overwrite what is there; Save writes the preferences file.
    writeFile(config() + "/layout.dat", "mine");
    writeFile(programDir + "/QuickConnect.xml", "newer template");
    objPreferences.Save();
    EXPECT_EQ(readFile(config() + "/layout.dat"), "mine");
    EXPECT_EQ(readFile(config() + "/QuickConnect.xml"), "quick connect template");
    EXPECT_TRUE(readFile(config() + "/preferences.xml").startsWith("<root><header><name>Zelmor Terminal Emulator</name>"));
}

TEST_F(PreferencesLoad, WithoutTemplatesTheDefaultSessionIsBuilt)
{
    objPreferences.Load();
    const QByteArray session = readFile(config() + "/session.default");
    EXPECT_TRUE(session.startsWith("<root><header><name>Zelmor Terminal Emulator</name>"
                                   "<detail>Zelmor Terminal Session File</detail>"));
    // Only the default session has a built-in substitute. The other two files are simply absent,
    // and that raises no prompt.
    EXPECT_FALSE(QFile::exists(config() + "/QuickConnect.xml"));
    EXPECT_FALSE(QFile::exists(config() + "/layout.dat"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(PreferencesLoad, TheProgramFoldersFileIsReadAndSavedToTheConfigurationFolder)
{
    QDir().mkpath(dataDir + "/Elsewhere");
    // FileMacros names a file that is never created, FileCustomData one that is written before
    // Load. That difference decides which of the two paths survives.
    writeFile(programDir + "/preferences.xml",
              "<root><settings><UserSettings><SessionDirectory>" + (dataDir + "/Elsewhere").toUtf8()
                  + "</SessionDirectory><OpenLast>1</OpenLast></UserSettings>"
                    "<FileMapping><FileMacros>" + (programDir + "/CONFIG/gone.zmf").toUtf8()
                  + "</FileMacros><FileCustomData>" + (programDir + "/QuickConnect.xml").toUtf8()
                  + "</FileCustomData></FileMapping></settings></root>");
    writeFile(programDir + "/QuickConnect.xml", "x");
    objPreferences.Load();
    EXPECT_EQ(objPreferences.OpenLast, 1);
    EXPECT_EQ(objPreferences.SessionDirectory, dataDir + "/Elsewhere");
    // Reading from the program folder does not move the configuration folder, which is why the
    // Save below writes to the data folder.
    EXPECT_EQ(objPreferences.ConfigurationDirectory, config());
    // A file that is gone falls back to the default; one that exists elsewhere stays.
    EXPECT_EQ(objPreferences.FileMacros, config() + "/My Command Macros.zmf");
    EXPECT_EQ(objPreferences.FileCustomData, programDir + "/QuickConnect.xml");
    objPreferences.Save();
    EXPECT_TRUE(QFile::exists(config() + "/preferences.xml"));
}

TEST_F(PreferencesLoad, APartlyReadFileIsKeptBeforeTheNextSaveReplacesIt)
{
    // OpenLast stands before the bad Splash value and is kept. What follows the bad value may be
    // missing from memory, so the copy of the file is what still holds it.
    const QByteArray bad = "<root><settings><UserSettings><OpenLast>1</OpenLast><Splash>oops</Splash></UserSettings>"
                           "<RecentSessions><s>/after/the/bad/value.ztf</s></RecentSessions></settings></root>";
    writeFile(config() + "/preferences.xml", bad);
    objPreferences.Load();
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Load XML Preferences: Unxpected File error: "));
    EXPECT_EQ(objPreferences.OpenLast, 1);

    objPreferences.Save();
    EXPECT_EQ(readFile(config() + "/preferences.xml.bad"), bad);
    const QByteArray saved = readFile(config() + "/preferences.xml");
    EXPECT_TRUE(saved.contains("<OpenLast>1</OpenLast>"));

    // Once: the next save leaves the kept file alone.
    objPreferences.OpenLast = 0;
    // Another copy at this point would replace the damaged original with the output of the first
    // save, so the bytes are compared again.
    objPreferences.Save();
    EXPECT_EQ(readFile(config() + "/preferences.xml.bad"), bad);

    // A file read whole is replaced without a copy.
    QFile::remove(config() + "/preferences.xml.bad");
    // The file now on disk came from Save and reads without error, so this Load also ends the need
    // for a copy.
    objPreferences.Load();
    objPreferences.Save();
    EXPECT_FALSE(QFile::exists(config() + "/preferences.xml.bad"));
}

TEST_F(PreferencesLoad, ARefusedFileIsKeptToo)
{
    // XML names are case-sensitive, so "Root" is not the expected "root". The copy must match byte
    // for byte even though the file held no settings.
    writeFile(config() + "/preferences.xml", "<Root/>");
    objPreferences.Load();
    objPreferences.Save();
    EXPECT_EQ(readFile(config() + "/preferences.xml.bad"), "<Root/>");
}

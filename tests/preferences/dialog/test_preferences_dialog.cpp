/*
 * Drives the preferences dialog through its controls and checks what reaches objPreferences, the
 * registry and the COM port flag file. The fixture replaces the neighbours of the dialog with
 * lambdas that return test data or count calls, so a test can tell whether the session manager was
 * refreshed or the ports detected again. Most edits take effect only when cmdDone is clicked,
 * while the font buttons and the telnet box act at once. Several tests build a second dialog after
 * the first is closed, to check that the stored state is shown again.
 */
#include "preferences/frmPreferences.h"

#include "PreferencesFixture.h"

#include "platform/automation/Conversions.h"
#include "preferences/ComPortFlags.h"
#include "preferences/TelnetLinkHandler.h"
#include "preferences/frmDirectory.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Reads a value as stored in the registry, apart from the copy in objPreferences. The default
// "unset" differs from both "true" and "false", so a value that was never written fails the
// comparison.
QString setting(const char *name)
{
    return automation::CStr(objRegistry->SettingGet(QStringLiteral("load"), QString::fromLatin1(name),
                                                    automation::Variant(QStringLiteral("unset"))));
}

// Gives an empty string when the file cannot be opened. Latin-1 maps each byte to one character
// and binary mode leaves line ends alone, so tests can compare "\r\n" exactly.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// ASSERT_TRUE returns from the function it stands in, which therefore has to be void. A failure
// ends this helper only, not the calling test. The file is closed, and so flushed, when f goes out
// of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Preferences in a temporary data folder, fake neighbours that count their calls.
class PreferencesDialogTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        // The base class prepares the surroundings first; the settings below are made on top of
        // it.
        PreferencesFixture::SetUp();
        // A known starting font, different from the one chosen in the font test, so that a change
        // can be seen.
        objPreferences.MenuFontName = QStringLiteral("Arial");
        objPreferences.MenuFontSize = 8;

        // The services are reached by reference and stay in place for every dialog a test builds.
        // The lambdas read the fixture members when called, so a test can change ports or
        // managerFolder between two dialogs.
        PreferencesDialogServices &s = preferencesDialogServices();
        s.availableComPorts = [this] { return ports; };
        s.managerSessionDirectory = [this] { return managerFolder; };
        s.refreshSessionManager = [this] { ++refreshed; };
        s.editDefaultSession = [this] { ++edited; };
    }

    // Finds a list entry by the port number in its user data, not by row or text, and gives
    // nullptr when the port is not listed.
    QListWidgetItem *port(frmPreferences &d, int n)
    {
        for (int i = 0; i < d.lstComPorts->count(); ++i)
            if (d.lstComPorts->item(i)->data(Qt::UserRole).toInt() == n)
                return d.lstComPorts->item(i);
        return nullptr;
    }

    QList<PreferencesDialogServices::Port> ports = {{1, "/dev/ttyS0"}, {33, "/dev/ttyUSB0"}};
    // Without a value this means that no session manager is loaded, which is different from a
    // manager showing some folder.
    std::optional<QString> managerFolder;
    int refreshed = 0, edited = 0;
};

TEST_F(PreferencesDialogTest, OpeningShowsThePreferencesAndOkStoresTheControls)
{
    // Starting values chosen so that each two-state preference is seen in both states over the
    // three rows.
    struct Values {
        qint16 Splash, OpenLast, AutoResize, FormMemory, AssocTerm, AssocFtp;
        bool MultiInstance;
    };
    const Values cases[] = {
        {1, 0, 0, 1, 0, 1, false},
        {0, 1, 5, 0, 1, 0, true},
        {0, 0, 3, 1, 1, 1, true},
    };
    for (const Values &v : cases) {
        objPreferences.Splash = v.Splash;
        objPreferences.OpenLast = v.OpenLast;
        objPreferences.AutoResize = v.AutoResize;
        objPreferences.FormMemory = v.FormMemory;
        objPreferences.AssociateTERMINALExtension = v.AssocTerm;
        objPreferences.AssociateFTPExtension = v.AssocFtp;
        objPreferences.MultiInstance = v.MultiInstance;
        frmPreferences d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Program Preferences"));
        // The check box has the opposite sense of the preference: Splash 1 means an unchecked box.
        EXPECT_EQ(d.chkSplash->isChecked(), v.Splash != 1);
        EXPECT_EQ(d.chkMultiInstance->isChecked(), v.MultiInstance);
        EXPECT_EQ(d.chkOpenLastSession->isChecked(), v.OpenLast == 1);
        EXPECT_TRUE(d.optResize[v.AutoResize]->isChecked());
        // The buttons are in the reverse order of the values: FormMemory 1 is button 0, and
        // FormMemory 0 is button 1.
        EXPECT_TRUE(d.optFormMemory[v.FormMemory == 1 ? 0 : 1]->isChecked());
        EXPECT_EQ(d.chkAssocTERM->isChecked(), v.AssocTerm == 1);
        EXPECT_EQ(d.chkAssocFTP->isChecked(), v.AssocFtp == 1);
        EXPECT_EQ(d.txtSessionDir->text(), objPreferences.SessionDirectory);

        // Flip every control, then OK writes each one back.
        d.chkSplash->setChecked(!d.chkSplash->isChecked());
        d.chkMultiInstance->setChecked(!v.MultiInstance);
        d.chkOpenLastSession->setChecked(v.OpenLast == 0);
        // Picks a different button within the six: 0 becomes 2, 5 becomes 1 and 3 becomes 5.
        d.optResize[(v.AutoResize + 2) % 6]->setChecked(true);
        d.optFormMemory[v.FormMemory == 1 ? 1 : 0]->setChecked(true);
        d.chkAssocTERM->setChecked(v.AssocTerm == 0);
        d.chkAssocFTP->setChecked(v.AssocFtp == 0);
        d.cmdDone->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(objPreferences.Splash, v.Splash == 1 ? 0 : 1);
        // The registry holds the sense of the check box, not of the number: a Splash of 1 before
        // the flip is stored as 0, and the registry then reads "true".
        EXPECT_EQ(setting("splash"), v.Splash == 1 ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(objPreferences.MultiInstance, !v.MultiInstance);
        EXPECT_EQ(setting("multi-instance"), v.MultiInstance ? QStringLiteral("false") : QStringLiteral("true"));
        EXPECT_EQ(objPreferences.OpenLast, v.OpenLast == 0 ? 1 : 0);
        EXPECT_EQ(objPreferences.AutoResize, (v.AutoResize + 2) % 6);
        EXPECT_EQ(objPreferences.FormMemory, v.FormMemory == 1 ? 0 : 1);
        EXPECT_EQ(objPreferences.AssociateTERMINALExtension, v.AssocTerm == 0 ? 1 : 0);
        EXPECT_EQ(objPreferences.AssociateFTPExtension, v.AssocFtp == 0 ? 1 : 0);
    }
    // OK ran the preferences' save, whose first-run step makes the default session.
    EXPECT_TRUE(QFile::exists(objPreferences.ConfigurationDirectory + QStringLiteral("/session.default")));
}

TEST_F(PreferencesDialogTest, GlobalCommandsSplitAtLineEndsAndReopenWithoutEmptyOnes)
{
    {
        frmPreferences d;
        // Blanks at both ends of the whole text are dropped before the split, and the empty middle
        // line is kept as an entry: the result is "a", "" and "b".
        d.txtGlobalCommands->setPlainText(QStringLiteral("  a\n\nb  "));
        d.cmdDone->click();
    }
    EXPECT_EQ(objPreferences.GlobalCommands, (QStringList{"a", "", "b"}));
    {
        frmPreferences d;
        // On reopening, the empty entry is left out and each remaining command is followed by a
        // line end, which gives "a\nb\n".
        EXPECT_EQ(d.txtGlobalCommands->toPlainText(), QStringLiteral("a\nb\n"));
        d.txtGlobalCommands->setPlainText(QStringLiteral("   "));
        d.cmdDone->click();
    }
    // Text of blanks alone must give an empty list, not a list with one empty command.
    EXPECT_TRUE(objPreferences.GlobalCommands.isEmpty());
}

TEST_F(PreferencesDialogTest, SessionFolderIsTrimmedAndTheManagerRebuiltOnlyWhenItDiffers)
{
    // The shown folder is what the session manager currently lists; the typed one is what the user
    // leaves in the box. A refresh is due only when a manager is loaded and the trimmed text
    // differs from its folder, and letter case counts as a difference.
    const QString folder = dir.filePath(QStringLiteral("Sessions"));
    const struct {
        const char *name;
        std::optional<QString> shown;
        QString typed;
        int refreshes;
    } cases[] = {
        {"same folder", folder, "  " + folder + " ", 0},
        {"letter case differs", folder.toUpper(), folder, 1},
        {"manager not loaded", std::nullopt, folder + "/x", 0},
        {"other folder", folder, folder + "/x", 1},
    };
    for (const auto &c : cases) {
        managerFolder = c.shown;
        // The counter lives in the fixture and would otherwise add up over the cases.
        refreshed = 0;
        frmPreferences d;
        d.txtSessionDir->setText(c.typed);
        d.cmdDone->click();
        EXPECT_EQ(objPreferences.SessionDirectory, c.typed.trimmed()) << c.name;
        EXPECT_EQ(refreshed, c.refreshes) << c.name;
    }
}

TEST_F(PreferencesDialogTest, RestoreDefaultGivesTheSessionsFolderAsCreated)
{
    frmPreferences d;
    // Any text other than the default will do, so that the button has something to replace.
    d.txtSessionDir->setText(QStringLiteral("/elsewhere"));
    d.cmdDefaultSessionDirectory->click();
    EXPECT_EQ(d.txtSessionDir->text(), ApplicationDataDirectory + QStringLiteral("/Sessions"));
}

TEST_F(PreferencesDialogTest, NoPortFileMeansAutoDetectAndOkLeavesThePortListsAlone)
{
    frmPreferences d;
    EXPECT_TRUE(d.optComAutoDetect[0]->isChecked());
    // The list is only usable for a manual choice, but it is filled all the same.
    EXPECT_FALSE(d.lstComPorts->isEnabled());
    ASSERT_EQ(d.lstComPorts->count(), 2);
    // The label shows the port number, and the tool tip the device behind it.
    EXPECT_EQ(d.lstComPorts->item(0)->text(), QStringLiteral("COM 1"));
    EXPECT_EQ(d.lstComPorts->item(1)->text(), QStringLiteral("COM 33"));
    EXPECT_EQ(d.lstComPorts->item(1)->toolTip(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(d.lstComPorts->item(0)->checkState(), Qt::Unchecked);
    d.cmdDone->click();
    // With auto detection on before and after, OK has no change to store. It neither creates the
    // flag file nor runs detection or refills the port lists.
    EXPECT_FALSE(QFile::exists(ComPortFlags::path()));
    EXPECT_EQ(detected, 0);
    EXPECT_EQ(filled, 0);
}

TEST_F(PreferencesDialogTest, ManualSelectionWritesEveryFlagAndKeepsDeviceNames)
{
    // The file starts with a foreign section and a device name, both of which have to survive each
    // rewrite below.
    writeFile(ComPortFlags::path(), "[Other]\r\nkey=value\r\n[Settings]\r\nport.40.device=/tmp/ttyA\r\n");
    {
        frmPreferences d;
        EXPECT_TRUE(d.optComAutoDetect[0]->isChecked()); // device names alone are no choice of ports
        // click is used instead of setChecked because it also sends the clicked signal, as a real
        // user action does.
        d.optComAutoDetect[1]->click();
        EXPECT_TRUE(d.lstComPorts->isEnabled());
        port(d, 33)->setCheckState(Qt::Checked);
        d.cmdDone->click();
    }
    // Switching to manual counts as a change, so the ports are detected and the lists filled once
    // each.
    EXPECT_EQ(detected, 1);
    EXPECT_EQ(filled, 1);
    const QString text = readFile(ComPortFlags::path());
    EXPECT_TRUE(text.contains(QStringLiteral("port.1.enabled=False\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("port.33.enabled=True\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("port.255.enabled=False\r\n")));
    // A flag is written for each number from 1 to 255, not just for the two ports on show. The
    // flags join the existing [Settings] section instead of starting a second one.
    EXPECT_EQ(text.count(QStringLiteral(".enabled=")), 255);
    EXPECT_EQ(text.count(QStringLiteral("[Settings]")), 1);
    // The old content keeps its place and its bytes, and the flags come after it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Other]\r\nkey=value\r\n[Settings]\r\nport.40.device=/tmp/ttyA\r\n")));
    EXPECT_EQ(ComPortFlags::deviceMappings(), (QMap<int, QString>{{40, "/tmp/ttyA"}}));

    // Reopened: manual, the list enabled and checked from the file; a port chosen earlier
    // but missing now is still listed.
    ports = {{1, "/dev/ttyS0"}};
    {
        frmPreferences d;
        EXPECT_TRUE(d.optComAutoDetect[1]->isChecked());
        EXPECT_TRUE(d.lstComPorts->isEnabled());
        // A fatal check, since the next line would otherwise use a null pointer.
        ASSERT_NE(port(d, 33), nullptr);
        EXPECT_EQ(port(d, 33)->checkState(), Qt::Checked);
        EXPECT_EQ(port(d, 1)->checkState(), Qt::Unchecked);
        // Back to auto detection: the flags go, the device names stay.
        d.optComAutoDetect[0]->click();
        d.cmdDone->click();
    }
    EXPECT_FALSE(ComPortFlags::hasSelection());
    // Removing the flags has to bring back exactly the bytes the test began with.
    EXPECT_EQ(readFile(ComPortFlags::path()),
              QStringLiteral("[Other]\r\nkey=value\r\n[Settings]\r\nport.40.device=/tmp/ttyA\r\n"));
    EXPECT_EQ(detected, 2);

    // With nothing else in it, the file itself is deleted.
    QFile::remove(ComPortFlags::path());
    // Creates a file that holds flags only, so that clearing them leaves nothing worth keeping.
    ComPortFlags::writeSelection({2});
    {
        frmPreferences d;
        d.optComAutoDetect[0]->click();
        d.cmdDone->click();
    }
    EXPECT_FALSE(QFile::exists(ComPortFlags::path()));
}

TEST_F(PreferencesDialogTest, FontButtonsChangeTheMenuFontAtOnce)
{
    objPreferences.MenuFontSystem = true;
    QFont chosen(QStringLiteral("DejaVu Sans"));
    // A fractional size shows the rounding: 10.6 points is stored as 11.
    chosen.setPointSizeF(10.6);
    chosen.setBold(true);
    // Queues the answer for the next font dialog, so that no real one opens.
    prompts.answerFont(chosen);
    frmPreferences d;
    d.cmdFont->click();
    EXPECT_EQ(objPreferences.MenuFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(objPreferences.MenuFontSize, 11);
    EXPECT_TRUE(objPreferences.MenuFontBold);
    EXPECT_FALSE(objPreferences.MenuFontItalic);
    // Choosing a font of one's own also ends the use of the system font, which was switched on
    // above.
    EXPECT_FALSE(objPreferences.MenuFontSystem);
    EXPECT_EQ(d.lblFont[0]->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(d.lblFont[1]->text(), QStringLiteral("11"));
    EXPECT_EQ(d.lblFont[2]->text(), QStringLiteral("True"));
    // The label shows the word and is itself drawn bold.
    EXPECT_TRUE(d.lblFont[2]->font().bold());
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("Application Restart Required"));
    EXPECT_EQ(prompts.lastMessage().style, ui::vbInformation);

    // A cancelled font dialog changes nothing and says nothing.
    prompts.clear();
    d.cmdFont->click();
    EXPECT_EQ(objPreferences.MenuFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(prompts.lastMessage().kind, QString());

    d.cmdResetFont->click();
    EXPECT_EQ(objPreferences.MenuFontName, QStringLiteral("Arial"));
    EXPECT_EQ(objPreferences.MenuFontSize, 8);
    EXPECT_FALSE(objPreferences.MenuFontBold);
    // The reset takes back the name, size and bold flag and switches the system font on again.
    EXPECT_TRUE(objPreferences.MenuFontSystem);
    EXPECT_EQ(prompts.lastMessage().text,
              QStringLiteral("You will need to restart the program to apply the new font settings to all menus."));

    // The close box keeps the font but drops the other edits.
    d.chkOpenLastSession->setChecked(true);
    d.reject();
    EXPECT_EQ(objPreferences.OpenLast, 0);
    EXPECT_EQ(objPreferences.MenuFontName, QStringLiteral("Arial"));
}

TEST_F(PreferencesDialogTest, TelnetBoxRegistersAndRestoresTheLinkHandler)
{
    // Link handlers are kept in the user's configuration and data folders. Pointing both variables
    // to a temporary folder keeps the test away from the real desktop settings.
    QTemporaryDir home;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME"), savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    // The program path is static state of the dialog class and names the program to be registered.
    // It is cleared again at the end of the test.
    frmPreferences::setProgramPath(QStringLiteral("/opt/zelmor/bin/zelmor"));
    // Another program has to own the telnet links first, otherwise there would be nothing to put
    // back.
    ASSERT_TRUE(TelnetLinkHandler::setCurrent(QStringLiteral("other.desktop")));
    {
        frmPreferences d;
        EXPECT_FALSE(d.chkDefaultTelnet->isChecked());
        // The handler changes on the click itself; neither dialog in this test is closed with OK.
        d.chkDefaultTelnet->click();
        EXPECT_TRUE(d.chkDefaultTelnet->isChecked());
        EXPECT_EQ(TelnetLinkHandler::current(), QStringLiteral("zelmor.desktop"));
    }
    {
        // Opening with our handler in place checks the box and writes nothing.
        frmPreferences d;
        EXPECT_TRUE(d.chkDefaultTelnet->isChecked());
        // The remembered handler must still be the other program. Registering again on opening
        // could have replaced it with our own entry.
        EXPECT_EQ(automation::CStr(objRegistry->ValueGet(HKEY_CLASSES_ROOT,
                                                         QStringLiteral("telnet\\shell\\open\\command"),
                                                         QStringLiteral("previous"))),
                  QStringLiteral("other.desktop"));
        d.chkDefaultTelnet->click();
        EXPECT_EQ(TelnetLinkHandler::current(), QStringLiteral("other.desktop"));
    }
    frmPreferences::setProgramPath(QString());
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);
}

TEST_F(PreferencesDialogTest, ChangeShowsThePickerAndPreparesItAtTheNewFolder)
{
    const QString target = dir.filePath(QStringLiteral("pick/me"));
    ASSERT_TRUE(QDir().mkpath(target));
    // The picker reaches only folders below its volume roots, so the temporary folder is made one.
    frmDirectory::setVolumeRoots({dir.path()});
    frmPreferences d;
    d.txtSessionDir->setText(QStringLiteral("kept"));

    // Cancel writes nothing.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<frmDirectory *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->cmdExit->click();
    });
    d.cmdChangeSessionDir->click();
    EXPECT_EQ(d.txtSessionDir->text(), QStringLiteral("kept"));

    // The target is captured by value, and the picker is looked up afresh as the modal widget on
    // show.
    QTimer::singleShot(0, [target] {
        auto *picker = qobject_cast<frmDirectory *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->SetTreePath(target);
        picker->cmdOK->click();
    });
    d.cmdChangeSessionDir->click();
    EXPECT_EQ(d.txtSessionDir->text(), target);
    // The next picker is already open at that folder.
    ASSERT_NE(d.directoryPicker(), nullptr);
    EXPECT_EQ(d.directoryPicker()->chosenFolder(), target);
    EXPECT_FALSE(d.directoryPicker()->isVisible());
    frmDirectory::setVolumeRoots({});
}

TEST_F(PreferencesDialogTest, DefaultSessionButtonOpensTheSheet)
{
    frmPreferences d;
    d.cmdEditDefaults->click();
    EXPECT_EQ(edited, 1);
}

} // namespace

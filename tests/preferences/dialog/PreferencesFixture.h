#pragma once

#include "foundation/ProgramLocations.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Preferences over a temporary data folder with its configuration folder, scripted prompts,
// and the dialog's services cleared but for the two port services, which count their calls.
// Tests add the other fakes they need.
class PreferencesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedData = ApplicationDataDirectory;
        ApplicationDataDirectory = dir.path();
        objRegistry->InitializeRegistrySettings(RegistryStore::CurrentUser,
                                                QStringLiteral("Software\\Drovane\\Zelmor"));
        objPreferences = clsProgramPreferences();
        objPreferences.ConfigurationDirectory = dir.filePath(QStringLiteral("Config"));
        QDir().mkpath(objPreferences.ConfigurationDirectory);
        objPreferences.SessionDirectory = dir.filePath(QStringLiteral("Sessions"));
        PreferencesDialogServices &s = preferencesDialogServices();
        s = PreferencesDialogServices();
        s.detectComPorts = [this] { ++detected; };
        s.fillQuickConnectComPorts = [this] { ++filled; };
    }
    void TearDown() override
    {
        preferencesDialogServices() = PreferencesDialogServices();
        ApplicationDataDirectory = savedData;
    }

    QTemporaryDir dir;
    QString savedData;
    ui::ScriptedPrompts prompts;
    int detected = 0, filled = 0;
};

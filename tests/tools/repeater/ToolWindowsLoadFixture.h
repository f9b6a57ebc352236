/*
 * Writes a preferences file to disk, then lets a test show and close the real main window so that
 * load and shut-down run against it. SetUp uses a short-lived window to produce that file and then
 * clears the preferences in memory, so values seen later come from the load. State that outlives a
 * window is put back by reset(), both before and after a test.
 */
#pragma once

// The real main window over folders of its own: its load reads the tool files and its
// shut-down writes them.
#include "tests/shell/StartupFixture.h"

#include "documents/DocumentRegistry.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/MainLoadServices.h"
#include "shell/frmMain.h"
#include "tools/library/ToolDocumentFile.h"

#include <QApplication>

#include <functional>
#include <memory>

class ToolWindowsLoadTest : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        ApplicationDataDirectory = ProgramLocations::dataDirectory();
        reset();
        // Must follow reset(), which assigns fresh services and would undo this replacement.
        mainLoadServices().endProcess = [] {};
        frmMain::setLoadOnShow(true);
        {
            frmMain bars; // the toolbars are part of the preferences file
            objPreferences.Load();
            objPreferences.OpenLast = 0;
            objPreferences.CommandRepeaterToolboxHidden = true;
            objPreferences.Save();
        }
        // Taken before the next statement replaces the preferences object, directory included,
        // with a default one.
        config = objPreferences.ConfigurationDirectory;
        objPreferences = clsProgramPreferences();
    }

    void TearDown() override
    {
        main.reset();
        resetDocumentRegistry();
        reset();
        frmMain::setLoadOnShow(false);
        StartupFixture::TearDown();
    }

    static void reset()
    {
        MainLoaded = false;
        mainLoadServices() = MainLoadServices();
        ToolDocumentFile::forgetFailedReads();
    }

    frmMain &showMain()
    {
        main = std::make_unique<frmMain>();
        main->show();
        return *main;
    }

    void closeMain()
    {
        main->close();
        ASSERT_TRUE(settle([&] { return !main->isVisible(); }));
    }

    static bool settle(const std::function<bool()> &done)
    {
        // Gives up after 400 rounds of events, so a condition that never comes true fails the test
        // instead of hanging it.
        for (int i = 0; i < 400 && !done(); ++i)
            QApplication::processEvents();
        return done();
    }

    QString file(const char *name) const { return config + QLatin1Char('/') + QLatin1String(name); }

    ui::ScriptedPrompts prompts;
    QString config;
    std::unique_ptr<frmMain> main;
};

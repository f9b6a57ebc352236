#pragma once

#include "tests/session/window/MainWindowFixture.h"

#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QTemporaryDir>

// The real main window with a configuration folder of its own whose quick-connect template
// is the default session set to connect at once; boxes go to scripted prompts.
class QuickConnectTemplateFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        objPreferences.ConfigurationDirectory = config.path();
        MainWindowFixture::SetUp();
        SessionRef quickConnect = SessionRef::create();
        LoadDefaultSession(quickConnect);
        quickConnect->sSessionFile = config.path() + "/QuickConnect.xml";
        quickConnect->bAutoConnect = true;
        ASSERT_TRUE(WriteSessionFile(*quickConnect));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        objPreferences.ConfigurationDirectory.clear();
    }

    QTemporaryDir config;
    ui::ScriptedPrompts prompts;
};

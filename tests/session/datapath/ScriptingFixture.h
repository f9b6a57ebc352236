/*
 * Script tests start from a live connection: the base fixture opens the window, then its session
 * and the process-wide services are adjusted for scripting. Requests to open an address or arrange
 * windows end up in urls and arranged, where a test can check them. Engines come in two kinds, one
 * handed to the test and one placed in the window's state, both reaching the window through
 * "Host". TearDown undoes the shared settings before the base closes up.
 */
#pragma once

#include "tests/session/datapath/SendFixture.h"

#include "documents/DocumentServices.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "session/datapath/SessionScripting.h"
#include "session/datapath/clsScriptHost.h"
#include "session/datapath/clsScriptMgr.h"
#include "session/datapath/modInternalCMD.h"
#include "tests/documents/UrlRecorder.h"

#include <QDesktopServices>

// A connected RAW-TCP session window with its scripts folder in the test's folder, ':'
// commands and multi-command lines (';') on, and web addresses recorded, never opened.
class ScriptingFixture : public SendFixture
{
protected:
    void SetUp() override
    {
        // Must come first: session() below dereferences w, which the base sets.
        SendFixture::SetUp();
        objPreferences.ScriptsDirectory = dir.path();
        session().bInternalCommandsEnabled = true;
        session().bMultiCommandEnabled = true;
        session().sCommandDelimiter = QStringLiteral(";");
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
        documentServices().arrange = [this](qint32 how) { arranged.append(how); };
    }
    void TearDown() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Drops the arrange callback, which captured this fixture and must not outlive it.
        documentServices() = DocumentServices();
        objScriptMgr().setTimeout(script::ScriptControl::DefaultTimeoutMsecs);
        objPreferences.ScriptsDirectory.clear();
        SendFixture::TearDown();
    }

    void writeScript(const QString &name, const QByteArray &code) { writeFile(name, code); }

    // The window's "Host" in an engine of the language, its members also globals.
    std::unique_ptr<script::ScriptControl> hostEngine(const QString &language)
    {
        auto engine = std::make_unique<script::ScriptControl>();
        EXPECT_TRUE(engine->setLanguage(language));
        engine->addObject("Host", w->state().ScriptHostInterface, true);
        return engine;
    }

    // A post-processing script loaded as the settings load one (flags set by the caller).
    script::ScriptControl &loadPostProcessing(const QByteArray &code)
    {
        auto engine = std::make_unique<script::ScriptControl>();
        engine->setLanguage("VBScript");
        engine->reset();
        engine->addObject("Host", w->state().ScriptHostInterface, true);
        // Attached before addCode, so errors raised while the code loads are covered too.
        SessionScripting::reportErrorsOf(*engine, QStringLiteral("pp.vbs"));
        EXPECT_TRUE(engine->addCode(QString::fromLatin1(code)));
        // The window's state owns the engine from here; the returned reference lasts until another
        // load replaces it.
        w->stateForWrite().PostProcessingScriptHost = std::move(engine);
        return *w->state().PostProcessingScriptHost;
    }

    // Latin-1 maps each byte to one character, so byte 0xE9 reads as U+00E9.
    QString viewText() const { return QString::fromLatin1(w->widgets().RT->text()); }
    clsScriptHost &host() const { return *w->scripting().host(); }

    UrlRecorder urls;
    QList<qint32> arranged;
};

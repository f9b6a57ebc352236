#pragma once

#include "manager/modQuickConnect.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "platform/bars/CommandBar.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "tests/documents/FakeDocuments.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A session window that keeps the session it is handed.
class RecordingSession : public FakeSessionDocument
{
public:
    RecordingSession(QStringList &log, QList<SessionRef> &opened) : FakeSessionDocument(log), m_opened(opened) {}
    bool OpenSessionObject(const SessionRef &s) override
    {
        objSession = s;
        m_opened.append(s);
        return true;
    }

private:
    QList<SessionRef> &m_opened;
};

// The quick-connect band on a bar of its own, the configuration folder a temporary one,
// and session windows that only record what they are handed.
class QuickConnectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objPreferences.ConfigurationDirectory = tmp.path();
        bar = std::make_unique<CommandBar>(&window);
        BuildQuickConnectBand(*bar);
        setQuickConnectBar(bar.get());
        window.setCentralWidget(&area);
        documentServices().mdiArea = &area;
        documentServices().factories[4] = [this] { return new RecordingSession(log, opened); };
    }
    void TearDown() override
    {
        documentServices().factories.remove(4);
        documentServices().mdiArea = nullptr;
        documentServices().openQuickConnectSession = nullptr;
        area.closeAllSubWindows();
        DocumentRegistry.reset();
        DocumentWindows.reset();
        setQuickConnectBar(nullptr);
    }

    QTemporaryDir tmp;
    QMainWindow window;
    QMdiArea area;
    std::unique_ptr<CommandBar> bar;
    QStringList log;
    QList<SessionRef> opened;
    ui::ScriptedPrompts prompts;
};

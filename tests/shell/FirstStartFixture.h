#pragma once

#include "tests/shell/StartupFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/IDocumentWindow.h"
#include "session/datapath/frmDebug.h"
#include "shell/MainLoadServices.h"
#include "shell/frmMain.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

// The main window of a first start (no stored layout) in a start-up of its own folders; the
// documents it opened, the debug window among them, are closed and waited for afterwards.
class FirstStartFixture : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        ApplicationDataDirectory = ProgramLocations::dataDirectory();
        MainLoaded = false;
        mainLoadServices() = MainLoadServices();
        frmMain::setLoadOnShow(true);
    }
    void TearDown() override
    {
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *d = DocumentWindows(id))
                d->CloseMe();
        }
        if (frmDebug *debug = frmDebug::loaded())
            debug->CloseMe();
        EXPECT_TRUE(QTest::qWaitFor([] { return DocumentRegistry.Count() == 0 && !frmDebug::loaded(); }, 30000))
            << DocumentRegistry.Count() << " documents never closed";
        main.reset();
        MainLoaded = false;
        mainLoadServices() = MainLoadServices();
        frmMain::setLoadOnShow(false);
        StartupFixture::TearDown();
    }

    // A first start: no stored layout, the window shown as the program shows it.
    frmMain &firstStart()
    {
        main = std::make_unique<frmMain>();
        main->show();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        return *main;
    }

    std::unique_ptr<frmMain> main;
};


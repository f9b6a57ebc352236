#pragma once

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "documents/IDocumentWindow.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The real main window, shown, with the document registry empty before and after each test:
// windows a test leaves open are closed through their own close, which is waited for.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDocumentRegistry();
        main = std::make_unique<frmMain>();
        main->show();
    }

    void TearDown() override
    {
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *d = DocumentWindows(id))
                d->CloseMe();
        }
        settle([] { return DocumentRegistry.Count() == 0; });
        main.reset();
        documentServices().refreshTreeviewFonts = nullptr;
        resetDocumentRegistry();
    }

    // Runs queued events until done() holds or a bound of turns is reached.
    static bool settle(const std::function<bool()> &done)
    {
        for (int i = 0; i < 200 && !done(); ++i)
            QApplication::processEvents();
        return done();
    }

    std::unique_ptr<frmMain> main;
};

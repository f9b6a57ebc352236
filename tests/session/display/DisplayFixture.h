#pragma once

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/modDocuments.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/connection/SessionLink.h"
#include "session/display/SessionDisplay.h"
#include "session/window/frmSession.h"
#include "shell/frmMain.h"

#include "tests/session/window/MainWindowFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The real main window with one session window bound to a fresh session, whose clock
// starts at 12:00:01.005 and steps one millisecond at every reading.
class DisplayFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        w = openWindow();
        ASSERT_NE(w, nullptr);
        session = w->objSession.get();
    }

    frmSession *openWindow()
    {
        auto *window = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        if (!window)
            return nullptr;
        window->OpenSessionObject(SessionRef::create());
        window->clock().setSource([this] { return start.addMSecs(ticks++); });
        return window;
    }

    // Received text through the display step.
    void receive(QByteArray text, bool passed = false) { w->DisplayReceivedText(text, passed); }
    // Received text through the display step, as a link hands it over from origin.
    void receiveFrom(QByteArray text, const LinkOrigin &origin) { w->displayPart().DisplayReceivedText(text, origin); }
    QByteArray shown() const { return w->RT()->text(); }
    CommandBar &mainBar() const { return *main->abMenu(); }
    CommandBar &windowBar() const { return *w->widgets().abSession; }

    const QDateTime start{QDate(2026, 3, 4), QTime(12, 0, 1, 5)};
    int ticks = 0;
    ui::ScriptedPrompts prompts;
    frmSession *w = nullptr;
    clsSession *session = nullptr;
};

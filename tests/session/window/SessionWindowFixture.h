#pragma once

#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "model/modSessionFile.h"
#include "session/core/SessionWindowServices.h"
#include "session/window/frmSession.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// Session windows in an MDI area of their own, answers to boxes from a script, the
// window services empty, and a folder for session files.
class SessionWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sessionWindowServices() = SessionWindowServices();
        objPreferences.LastKnownResize = 0;
        area.resize(900, 700);
        area.show();
    }

    void TearDown() override
    {
        sessionWindowServices() = SessionWindowServices();
    }

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // A session file at name, written from the defaults after edit has changed them.
    QString writeSession(const QString &name, const std::function<void(clsSession &)> &edit = {})
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = path(name);
        if (edit)
            edit(*s);
        EXPECT_TRUE(WriteSessionFile(*s));
        return s->sSessionFile;
    }

    // A new window in a sub-window of the area, not yet bound.
    frmSession *newWindow()
    {
        auto *w = new frmSession;
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(600, 400);
        return w;
    }

    // Runs queued events until done() holds or a bound of turns is reached.
    static bool settle(const std::function<bool()> &done)
    {
        for (int i = 0; i < 200 && !done(); ++i)
            QApplication::processEvents();
        return done();
    }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
    QMdiArea area;
};

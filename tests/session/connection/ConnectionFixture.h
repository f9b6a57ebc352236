#pragma once

#include "tests/session/window/SessionWindowFixture.h"

#include "foundation/modTimer.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "documents/DocumentServices.h"
#include "session/connection/SessionConnection.h"
#include "shell/MainBarDesign.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>

// Platform timers that tick only when a test says so, found by the interval they were
// started with.
class TickedTimers : public modTimer::Platform
{
public:
    int start(qint32 interval) override
    {
        const int id = ++m_next;
        m_running.insert(id, interval);
        return id;
    }
    void stop(int timerId) override { m_running.remove(timerId); }
    // Ticks every running timer of that interval; false when none runs.
    bool tick(qint32 interval)
    {
        bool any = false;
        for (int id : m_running.keys(interval)) {
            modTimer::ApiTimerProc(id);
            any = true;
        }
        return any;
    }

private:
    int m_next = 100;
    QMap<int, qint32> m_running;
};

// A session window bound to a session of the test's making, in an MDI area, with the
// main window's bar in place and the timers ticked by hand.
class ConnectionFixture : public SessionWindowFixture
{
protected:
    void SetUp() override
    {
        if (!realTimers) {
            auto platform = std::make_unique<TickedTimers>();
            timers = platform.get();
            modTimer::setPlatform(std::move(platform));
        }
        SessionWindowFixture::SetUp();
        // Host keys the windows accept land in the test's own folder.
        QDir().mkpath(path("Config"));
        objPreferences.ConfigurationDirectory = path("Config");
        mainBar = std::make_unique<CommandBar>(&mainWindow);
        buildBar(*mainBar, MainBarDesign());
        documentServices().mainMenu.install(mainBar.get());
    }

    void TearDown() override
    {
        for (QMdiSubWindow *sub : area.subWindowList())
            delete sub;
        documentServices().mainMenu.install(nullptr);
        mainBar.reset();
        SessionWindowFixture::TearDown();
        modTimer::setPlatform(nullptr);
    }

    // A window (a new one unless given) bound to a new session (never written to a file).
    frmSession *openWindow(const std::function<void(clsSession &)> &edit, frmSession *w = nullptr)
    {
        if (!w)
            w = newWindow();
        SessionRef s = SessionRef::create();
        s->sHost = QStringLiteral("127.0.0.1");
        s->lBackgroundColor = 0x102030;
        s->lForegroundColor = 0x00F0E0;
        edit(*s);
        w->objSession = s;
        return w;
    }

    static SessionConnection &part(frmSession *w) { return w->connection(); }

    // The colour pairs the five surfaces show, as background/foreground values.
    static QList<QPair<int, int>> surfaceColours(frmSession *w)
    {
        const SessionWidgets &ws = w->widgets();
        auto value = [](const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); };
        QList<QPair<int, int>> out;
        out.append({ws.RT->color(LineViewControl::WindowColor), ws.RT->color(LineViewControl::TextColor)});
        out.append({value(ws.cbCMD->palette().color(QPalette::Base)), value(ws.cbCMD->palette().color(QPalette::Text))});
        for (QLineEdit *box : ws.commandWrapper)
            out.append({value(box->palette().color(QPalette::Base)), value(box->palette().color(QPalette::Text))});
        out.append({value(ws.TelnetDLX->backColor()), value(ws.TelnetDLX->foreColor())});
        return out;
    }
    static QList<QPair<int, int>> allSurfaces(int back, int fore)
    {
        return QList<QPair<int, int>>(5, {back, fore});
    }
    static QList<QPair<int, int>> disconnectedColours() { return allSurfaces(0x404040, 0xC0C0C0); }

    // Which popConnection entry the toolbar's connection button shows ("" for none of them).
    static QString buttonPicture(frmSession *w)
    {
        CommandBar &bar = *w->widgets().abSession;
        const qint64 shown = bar.tool("tbS", "connection")->picture(0).cacheKey();
        if (bar.tool("tbS", "connection")->picture(2).cacheKey() != shown)
            return QStringLiteral("(pictures 0 and 2 differ)");
        for (const char *key : {"connect", "disconnect", "reconnect"}) {
            if (bar.tool("popConnection", key)->picture(0).cacheKey() == shown)
                return QString::fromLatin1(key);
        }
        return QString();
    }
    static bool connectOffered(frmSession *w)
    {
        return w->widgets().abSession->tool("popMain", "connect")->visible()
               && !w->widgets().abSession->tool("popMain", "disconnect")->visible();
    }

    TickedTimers *timers = nullptr;
    // Set before SetUp (in a constructor): the windows' timers run on the event loop's own
    // timers, and timers stays null.
    bool realTimers = false;
    QMainWindow mainWindow;
    std::unique_ptr<CommandBar> mainBar;
};

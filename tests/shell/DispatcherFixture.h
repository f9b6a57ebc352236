/*
 * Lets a test send one command to the main window's dispatcher and read back what it set off.
 * SetUp puts callbacks into the program-wide service tables; they write to one log, which the
 * documents made by the factories are given too, while boxes land in the scripted prompts. A test
 * calls openShown for a document to act on, then click, then compares log, messages() and
 * dialogs(). TearDown closes the sessions and takes out the tool callbacks, which hold a pointer
 * to the fixture.
 */
#pragma once

#include "tests/shell/RecordingDocuments.h"
#include "tests/session/window/MainWindowFixture.h"

#include "documents/ToolServices.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/CommandDispatcher.h"
#include "tools/library/MacroTableArray.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>

inline const QString kNotSupported = QStringLiteral("Object doesn't support this property or method");

// The name as a tool may carry it: first letter upper-cased (the key ignores case).
inline QString toolName(const char *key)
{
    QString name = QLatin1String(key);
    // Needs a key of at least one character; "sessionmanager" becomes "Sessionmanager".
    name[0] = name[0].toUpper();
    return name;
}

// The real main window with recording session windows (DocumentType 4), the fake chart
// (6), tool services that write into the same log, and boxes answered by script.
class DispatcherTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        DocumentServices &services = documentServices();
        // The caller gets the bare pointer; the fixture keeps a QPointer, which turns null if the
        // window is deleted during the test.
        services.factories[4] = [this] {
            auto *s = new RecordingSession(log);
            sessions.append(s);
            return s;
        };
        services.factories[6] = [this] {
            ++chartsMade;
            return new FakeChartDocument(log);
        };
        ToolServices &tools = toolServices();
        // Capturing the bare key pointer is sound because the keys are string literals, which
        // outlive the loop and the callbacks.
        for (const char *key : {"sessionmanager", "commandlibrary", "dataconverter", "variablemanager", "commandrepeater"})
            tools.togglePane[key] = [this, key] { note(QStringLiteral("togglePane(%1)").arg(key)); };
        for (const char *key : {"editmacro", "editcustomformat", "coloreditor"})
            tools.showDialog[key] = [this, key] { note(QStringLiteral("showDialog(%1)").arg(key)); };
        tools.newTerminalSession = [this](const QString &dir, qint32 method) {
            note(QStringLiteral("newTerminalSession(%1,%2)").arg(dir).arg(method));
        };
        tools.newWebSession = [this](const QString &dir) { note(QStringLiteral("newWebSession(%1)").arg(dir)); };
        tools.addLibraryCommand = [this](const QString &t) { note("library " + t); };
        tools.addRepeaterCommand = [this](const QString &t) { note("repeater " + t); };
        tools.convertData = [this](const QString &t) { note("convert " + t); };
        services.rebuildMacroMenu = [this] { note("rebuildMacroMenu"); };
        // The comma operator logs first and then answers true, so a macro save counts as done
        // although no file is written.
        tools.saveMacroFile = [this](const QString &path) { return note("saveMacroFile " + path), true; };
        preferencesDialogServices().refreshSessionManager = [this] { note("refreshSessionManager"); };
        objPreferences.SessionDirectory = QStringLiteral("/sessions");
        objPreferences.FileMacros = QStringLiteral("/config/MyMacros.zmf");
        MacroTable.clear();
    }

    void TearDown() override
    {
        // RecordingSession::CloseMe merely writes a log line, so the windows are closed as
        // widgets: through their MDI frame if they have one, else directly.
        for (const QPointer<RecordingSession> &s : sessions) {
            if (s)
                s->subWindow() ? s->subWindow()->close() : s->close();
        }
        MainWindowFixture::TearDown();
        toolServices() = ToolServices();
        documentServices().rebuildMacroMenu = nullptr;
        preferencesDialogServices().refreshSessionManager = nullptr;
        MacroTable.clear();
        objPreferences.SessionDirectory.clear();
        objPreferences.FileMacros.clear();
        // SetUp leaves these two alone, so a value set during one test would otherwise reach the
        // next.
        objPreferences.ToolboxInvisible = false;
        objPreferences.StatusBarInvisible = false;
    }

    void note(const QString &line) { log.append(line); }

    // Opens a document of a type, shown and active, and forgets what its opening logged.
    qint32 openShown(qint32 type)
    {
        const qint32 id = DocumentRegistry.Add(type);
        DocumentWindows(id)->Show();
        DocumentWindows(id)->SetFocus();
        // Activation may come through the event loop, so the log and prompts are cleared after
        // this wait; cleared earlier, they could still pick up lines from the opening.
        EXPECT_TRUE(settle([id] { return DocumentRegistry.CurrentDocID == id; }));
        log.clear();
        prompts.clear();
        return id;
    }

    void click(const QString &name, const QVariant &tag = QVariant())
    {
        auto tool = CommandTool::create();
        tool->setKey(name);
        tool->setTag(tag);
        main->dispatcher().GlobalMenuSelect(tool.get());
    }

    // Gives the message boxes in the order shown, each as "title | text"; file dialogs are left to
    // dialogs().
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &s : prompts.shown()) {
            if (s.kind == "message")
                texts << s.title + " | " + s.text;
        }
        return texts;
    }

    QStringList dialogs() const
    {
        QStringList titles;
        for (const auto &s : prompts.shown()) {
            if (s.kind == "open" || s.kind == "save")
                titles << s.kind + " " + s.title;
        }
        return titles;
    }

    // Built in the form messages() returns, title "ERROR" before the bar, so the two can be
    // compared directly.
    static QString errorBox(const QString &name)
    {
        return "ERROR | MENU ERROR : " + name + "\r\n\r\n" + kNotSupported;
    }

    ui::ScriptedPrompts prompts;
    // The recording sessions hold a reference to this list, so it must outlive them.
    QStringList log;
    QList<QPointer<RecordingSession>> sessions;
    int chartsMade = 0;
};

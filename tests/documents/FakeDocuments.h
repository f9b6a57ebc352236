/*
 * Provides document windows for tests of the document registry, and a guard that puts the registry
 * back to its initial state. The windows append what they are asked to a list owned by the test
 * and held by reference, so that list must stay alive while they write to it. FakeSessionDocument
 * updates the global registry itself on activation and unload, whereas FakeChartDocument logs four
 * calls and leaves the work to NonSessionDocument. DocumentRegistryReset deletes the windows still
 * open before it clears the registry and the services.
 */
#pragma once

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ISessionDocument.h"
#include "documents/NonSessionDocument.h"
#include "documents/modDocuments.h"

#include <QMdiSubWindow>
#include <QStringList>
#include <QWidget>

// Document windows for tests: each writes what it is asked into a shared log.

// A session window that follows the session window's activation and unload steps and
// answers every other member with a log line.
class FakeSessionDocument : public QWidget, public ISessionDocument
{
public:
    explicit FakeSessionDocument(QStringList &log) : m_log(log)
    {
        // The load sees none of the fields the registry sets afterwards.
        loadSaw = QStringLiteral("%1/%2/%3").arg(DocumentID).arg(tType).arg(Tag());
        // Form_Activate dereferences objSession for the caption, so a session has to exist from
        // the start; Form_Unload lets it go.
        objSession = SessionRef::create();
    }

    // ID, type and tag as they stood during construction, joined by slashes; "0/0/" means that
    // none was set yet.
    QString loadSaw;

    QWidget *documentWidget() override { return this; }

    void Form_Activate() override
    {
        // The registry already names this document as the current one when the status message and
        // the calls after it run.
        HasFocus = true;
        DocumentRegistry.LastActiveDocID = 0;
        DocumentRegistry.ActiveTerminalSession = DocumentID;
        DocumentRegistry.CurrentDocID = DocumentID;
        SetStatusMessage(BuildSessionCaption(*objSession), false);
        // This call and the next three each leave a log line, so a test can check their order; for
        // document 1 the first reads "1: RT_HIGHLIGHT -1".
        RT_HIGHLIGHT(-1);
        RT_LINENUMBER(-1);
        DC_SET_CONVERSION(10);
        CONNECTION_STATE(3);
    }
    void Form_Unload() override
    {
        log(QStringLiteral("unload"));
        SetStatusMessage(QString(), false);
        objSession = SessionRef();
        // The service is optional: an empty function is skipped, so a test need not install a
        // timer.
        if (const auto &start = documentServices().startAutoResizeTimer)
            start();
        // Remove takes a record's position, not an ID. With records 1, 3, 2 in opening order, ID 2
        // is at position 3. A document that is not registered gives -1, for which Remove takes out
        // no record.
        DocumentRegistry.Remove(DocumentRegistry.GetCollectionIndex(DocumentID));
        // Cleared after the removal, so that the registry no longer names a document that has
        // gone.
        DocumentRegistry.CurrentDocID = 0;
        DocumentRegistry.ActiveTerminalSession = 0;
    }

    // The comma operator logs first and then returns the requested mode, as if it had been
    // accepted.
    qint32 DC_SET_CONVERSION(qint32 m) override { return log(QStringLiteral("DC_SET_CONVERSION %1").arg(m)), m; }
    void DC_SET_GROUP_BYTES(qint16) override { log(QStringLiteral("DC_SET_GROUP_BYTES")); }
    qint32 CONNECTION_STATE(qint32 s) override { return log(QStringLiteral("CONNECTION_STATE %1").arg(s)), 0; }
    bool RT_HIGHLIGHT(qint32 s) override { return log(QStringLiteral("RT_HIGHLIGHT %1").arg(s)), false; }
    bool RT_LINENUMBER(qint32 s) override { return log(QStringLiteral("RT_LINENUMBER %1").arg(s)), false; }
    // Closes the sub-window around the document rather than the widget, so the document has to sit
    // in one.
    void CloseMe() override { subWindow()->close(); }
    void RT_FIND() override { log(QStringLiteral("RT_FIND")); }

    // From here to receiveFile the members leave no log line: they return null, false or empty
    // text, or do nothing. A test cannot tell from the log that one of them was called.
    LineViewControl *RT() override { return nullptr; }
    QComboBox *cbCMD() override { return nullptr; }
    bool OpenSessionFile(const QString &) override { return false; }
    bool OpenSessionObject(const SessionRef &) override { return false; }
    void ApplySessionProperties(const SessionRef &) override {}
    bool SaveSessionFile(const QString &) override { return false; }
    void SaveSessionData(const QString &) override {}
    void OpenSessionProperties() override {}
    bool SendData(const QString &, bool, bool) override { return false; }
    bool SendRawData(const QString &, bool) override { return false; }
    bool SendLine(const QString &, bool) override { return false; }
    void SendCommandData(bool, bool) override {}
    void SendSelectedText(bool) override {}
    void SendControlCode(qint16) override {}
    void ResendLastCommand() override {}
    void BreakSignal(qint16) override {}
    void DeactivateFocus() override {}
    void ActivateFocus() override {}
    void RebuildSessionColorSyntaxMenu(const QString &) override {}
    QString COLOR_SYNTAX_SELECTION(const QString &) override { return QString(); }
    bool PASS_MODE(qint32) override { return false; }
    void PROMPT_PASS_MODE() override {}
    void FindNext(bool) override {}
    void FindPrevious(bool) override {}
    void Find() override {}
    void Copy() override {}
    void Paste(bool) override {}
    QString GetSelectedText(bool) override { return QString(); }
    QString GetCommandInput(bool) override { return QString(); }
    void SelectAll() override {}
    void ExecPrintSetup() override {}
    void ExecPageSetup() override {}
    void CLEAR_DATA() override {}
    void CLEAR_BUFFER() override {}
    void ClearDataAboveSelectedLine() override {}
    void ResumeNewLineTracking() override {}
    void StandardTerminalMode() override {}
    void DirectTerminalMode() override {}
    void ToggleTerminalMode() override {}
    void ApproveSelectedLines() override {}
    void SpellCheck() override {}
    void CommandPrefixToggle() override {}
    void CommandSuffixToggle() override {}
    void CommandPrefixAndSuffixEnabled(bool) override {}
    void InitiateReconnect() override {}
    void ToggleAutoReconnect() override {}
    void InitiateReboot() override {}
    bool LOCAL_ECHO(qint32) override { return false; }
    bool PAUSE_INCOMING_DATA(qint32) override { return false; }
    bool BROADCAST_COMMANDS(qint32) override { return false; }
    bool LOG_DATA_TO_FILE(qint32, const QString &) override { return false; }
    void ViewLogFile() override {}
    void OpenLogFileFolder() override {}
    void sendFile() override {}
    void receiveFile() override {}

private:
    // The prefix is the ID at the time of the call, which tells several documents apart in one
    // shared log: "1: unload", "2: unload".
    void log(const QString &line) { m_log.append(QStringLiteral("%1: %2").arg(DocumentID).arg(line)); }
    QStringList &m_log;
};

// The ASCII chart on the non-session base, logging the queries its activation makes.
class FakeChartDocument : public NonSessionDocument
{
public:
    explicit FakeChartDocument(QStringList &log)
        : NonSessionDocument(QStringLiteral("ASCII Chart"), true), m_log(log)
    {
    }

    // These four overrides log first and return the base's own answer, so the chart behaves as it
    // would without the log.
    qint32 DC_SET_CONVERSION(qint32 m) override { note("DC_SET_CONVERSION", m); return Base::DC_SET_CONVERSION(m); }
    qint32 CONNECTION_STATE(qint32 s) override { note("CONNECTION_STATE", s); return Base::CONNECTION_STATE(s); }
    bool RT_HIGHLIGHT(qint32 s) override { note("RT_HIGHLIGHT", s); return Base::RT_HIGHLIGHT(s); }
    bool RT_LINENUMBER(qint32 s) override { note("RT_LINENUMBER", s); return Base::RT_LINENUMBER(s); }

private:
    using Base = NonSessionDocument;
    // Chart lines start with "chart:" instead of an ID, as in "chart: RT_HIGHLIGHT -1".
    void note(const char *name, qint32 arg) { m_log.append(QStringLiteral("chart: %1 %2").arg(QLatin1String(name)).arg(arg)); }
    QStringList &m_log;
};

// Resets the registry, its globals and the services before and after each test. Windows a
// test left open go with it: outside an area they are top-level widgets, which the
// application never deletes.
struct DocumentRegistryReset {
    // Resetting at both ends keeps a test independent of what ran before it and leaves nothing for
    // the next one.
    DocumentRegistryReset() { reset(); }
    ~DocumentRegistryReset() { reset(); }
    static void reset()
    {
        // Walks the slots, which start at 1; a closed slot inside the range reads as null and is
        // skipped.
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *w = DocumentWindows(id)) {
                QWidget *top = w->subWindow();
                // Deleting the sub-window takes the document inside it along, as its child widget.
                // Only a document without one is deleted directly; deleting both would free the
                // document twice.
                delete (top ? top : w->documentWidget());
            }
        }
        // Comes after the loop, which still needs the slots to find the windows.
        resetDocumentRegistry();
        // A fresh object also drops the factories and callbacks, which may hold pointers into the
        // test that installed them.
        documentServices() = DocumentServices{};
    }
};

#pragma once

#include "documents/IDocumentWindow.h"
#include "model/SessionRef.h"

#include <QDeadlineTimer>
#include <QString>

class LineViewControl;
class QComboBox;

// The members only a terminal-session window carries, on top of the common protocol.
// Callers reach it through IDocumentWindow::asSession() or sessionDocument() (which raise
// automation error 438 for any other window). Optional arguments default to what a caller
// that leaves them out passes: False, 150 ms, an empty text.
class ISessionDocument : public IDocumentWindow
{
public:
    ~ISessionDocument() override;

    ISessionDocument *asSession() override { return this; }

    // Fields.
    bool IsFile = false;     // the shown data was saved to a text file ...
    QString DataFile;        // ... this one
    bool HasFocus = false;   // the window holds the keyboard focus
    SessionRef objSession;   // the bound settings; empty until bound, released at unload

    // Its line view and its command box.
    virtual LineViewControl *RT() = 0;
    virtual QComboBox *cbCMD() = 0;

    // Opening, binding, saving.
    virtual bool OpenSessionFile(const QString &sFile) = 0;
    virtual bool OpenSessionObject(const SessionRef &oSess) = 0;
    virtual void ApplySessionProperties(const SessionRef &objSess) = 0;
    virtual bool SaveSessionFile(const QString &sFile = QString()) = 0;
    virtual void SaveSessionData(const QString &filename) = 0;
    virtual void OpenSessionProperties() = 0;
    // The main menu's check marks of the window's switches (logging, echo, pause, terminal
    // mode ...) set as its own bar shows them; the active window keeps them current.
    virtual void ShowStateInMainMenu() {}

    // Sending.
    virtual bool SendData(const QString &strDATA, bool ignoreBroadcast = false, bool forceBroadcast = false) = 0;
    virtual bool SendRawData(const QString &strDATA, bool ignoreBroadcast = false) = 0;
    // Before the thread blocks: what the window sent goes to the system, by the deadline at
    // the latest; no event of the window runs inside.
    virtual void flushLink(QDeadlineTimer) {}
    // A line that a window's send pipeline processed and ended (an empty one: the line end
    // alone), ended here as a command typed here ends: this window's terminator and line-end
    // rule, echo and pacing. Nothing else of the pipeline runs again.
    virtual bool SendLine(const QString &strDATA, bool ignoreBroadcast = false) = 0;
    virtual void SendCommandData(bool clearCommandBar = false, bool sendToAll = false) = 0;
    virtual void SendSelectedText(bool direct2sesison) = 0;
    virtual void SendControlCode(qint16 code) = 0;
    virtual void ResendLastCommand() = 0;
    virtual void BreakSignal(qint16 milliseconds = 150) = 0;

    // Focus.
    virtual void DeactivateFocus() = 0;
    virtual void ActivateFocus() = 0;

    // Colour syntax and pass-through port.
    virtual void RebuildSessionColorSyntaxMenu(const QString &colorSyntaxFile = QString()) = 0;
    virtual QString COLOR_SYNTAX_SELECTION(const QString &sColorSyntax = QString()) = 0;
    virtual bool PASS_MODE(qint32 nState) = 0;
    virtual void PROMPT_PASS_MODE() = 0;

    // Find, clipboard, selection.
    virtual void FindNext(bool initial = false) = 0;
    virtual void FindPrevious(bool initial = false) = 0;
    virtual void Find() = 0;
    virtual void Copy() = 0;
    virtual void Paste(bool toSession = false) = 0;
    virtual QString GetSelectedText(bool raw = false) = 0;
    virtual QString GetCommandInput(bool raw = false) = 0;
    virtual void SelectAll() = 0;
    virtual void ExecPrintSetup() = 0;
    // The page set-up of the window's prints.
    virtual void ExecPageSetup() = 0;

    // Views.
    virtual void CLEAR_DATA() = 0;
    virtual void CLEAR_BUFFER() = 0;
    virtual void ClearDataAboveSelectedLine() = 0;
    virtual void ResumeNewLineTracking() = 0;
    virtual void StandardTerminalMode() = 0;
    virtual void DirectTerminalMode() = 0;
    virtual void ToggleTerminalMode() = 0;
    virtual void ApproveSelectedLines() = 0;
    virtual void SpellCheck() = 0;

    // Command prefix and suffix.
    virtual void CommandPrefixToggle() = 0;
    virtual void CommandSuffixToggle() = 0;
    virtual void CommandPrefixAndSuffixEnabled(bool Enabled) = 0;

    // Connection.
    virtual void InitiateReconnect() = 0;
    virtual void ToggleAutoReconnect() = 0;
    virtual void InitiateReboot() = 0;

    // Mode switches: 0 off, 1 on, 2 toggle; each answers the state now in force.
    virtual bool LOCAL_ECHO(qint32 nState) = 0;
    virtual bool PAUSE_INCOMING_DATA(qint32 nState) = 0;
    virtual bool BROADCAST_COMMANDS(qint32 nState) = 0;

    // Session log.
    virtual bool LOG_DATA_TO_FILE(qint32 nState, const QString &sFile = QString()) = 0;
    virtual void ViewLogFile() = 0;
    virtual void OpenLogFileFolder() = 0;

    // File transfer (serial and modem sessions).
    virtual void sendFile() = 0;
    virtual void receiveFile() = 0;
};

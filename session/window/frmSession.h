#pragma once

#include "documents/ISessionDocument.h"
#include "platform/hooks/IWindowsHook.h"
#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"

#include <QMainWindow>
#include <QPointer>

#include <QByteArray>

#include <memory>
#include <optional>

class CommandTool;
class QMdiArea;
class SessionBinding;
class SessionColorSyntax;
class SessionSettings;
class SessionDisplay;
class SessionConnection;
class SessionLayout;
class SessionLog;
class SessionEdit;
class SessionApproval;
class SessionAutomation;
class SessionStatus;
class SessionSend;
class SessionCommandEntry;
class SessionTransmission;
class SessionScripting;
class SessionReceive;
class SessionSerial;
class SessionTerminalMode;

// The window of one open session inside the main window, for document types 4 and 5. Its
// constructor is the load; the registry puts it in an MDI sub-window and gives it its
// document number. It owns the core (state, controls, timers, clock) and one part object
// per concern, runs the window's life (activation, focus, close teardown, unload), hands
// every other public member to the part that owns it in one line, and is the one place
// where the parts meet: each port a part uses is one of this window's, forwarded to the
// part that keeps it (see session/README.md).
class frmSession : public QMainWindow,
                   public ISessionDocument,
                   public IWindowsHook,
                   public StatusPort,
                   public LogPort,
                   public DisplayPort,
                   public ReceivePort,
                   public SendPort,
                   public LinkPort,
                   public TerminalModePort,
                   public SerialPort,
                   public ColorSyntaxPort,
                   public LayoutPort,
                   public ScriptPort,
                   public ReconnectPort,
                   public WindowPort
{
    Q_OBJECT
public:
    explicit frmSession(QWidget *parent = nullptr);
    ~frmSession() override;

    // What the parts share: for a port handle held beside the window (a file sender of the
    // main window) and the window's script object (its temporary logon). Any part reads the
    // state; writes go through stateForWrite().
    SessionCore &core() { return m_core; }
    const SessionWindowState &state() const { return m_core.state(); }
    SessionWindowState &stateForWrite() { return m_core.stateForWrite(); }

    // Kept for tests, which look into the controls, timers and clock and drive some parts
    // directly; nothing in the program reaches a part this way.
    SessionWidgets &widgets() { return m_core.widgets(); }
    const SessionWidgets &widgets() const { return m_core.widgets(); }
    SessionTimers &timers() { return m_core.timers(); }
    SessionClock &clock() { return m_core.clock(); }
    SessionLayout &layoutPart() { return *m_layout; }
    SessionDisplay &displayPart() { return *m_display; }
    SessionConnection &connection() { return *m_connection; }
    SessionStatus &status() { return *m_status; }
    SessionSend &sendPart() { return *m_send; }
    SessionTransmission &transmission() { return *m_transmission; }
    SessionScripting &scripting() { return *m_scripting; }

    // The MDI area holding the window; nullptr while it stands alone.
    QMdiArea *mdiArea() const { return m_core.mdiArea(); }
    // The window as scripts and calls by name see it (one object for the window's life).
    automation::ObjectRef automationObject() override;

    // The document protocol.
    QWidget *documentWidget() override { return this; }
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload() override;
    void CloseMe() override;
    qint32 DC_SET_CONVERSION(qint32 cmMethod) override;
    void DC_SET_GROUP_BYTES(qint16 groupbytes) override;
    qint32 CONNECTION_STATE(qint32 cnState) override;
    bool RT_HIGHLIGHT(qint32 nState) override;
    bool RT_LINENUMBER(qint32 nState) override;
    void RT_FIND() override;

    LineViewControl *RT() override { return m_core.widgets().RT; }
    QComboBox *cbCMD() override { return m_core.widgets().cbCMD; }

    // Life of the window.
    void DeactivateFocus() override;
    void ActivateFocus() override;
    void abSession_ToolClick(CommandTool *tool);
    // Runs on every close request. The first starts the teardown, whose last steps follow
    // three queued turns later (and once a modem's hang-up has ended, bounded, and no box
    // or dialog waits for the user any more); then the window closes for good and unloads.
    void CloseTeardown();
    bool closeInProgress() const override;
    void ExitSession() override;

    // The keyboard hook of the terminal mode.
    void AddKeyboardHook() override;
    void RemoveKeyHook() override;
    int IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume) override;

    // Binding and saving.
    bool OpenSessionFile(const QString &sFile) override;
    bool OpenSessionObject(const SessionRef &oSess) override;
    void ApplySessionProperties(const SessionRef &objSess) override;
    bool SaveSessionFile(const QString &sFile = QString()) override;
    void OpenSessionProperties() override;
    void ShowStateInMainMenu() override;

    // Display step, escape stripping and display conversion mode. Texts are bytes.
    void ConvertForDisplay(QByteArray &sData) override;
    void DisplayReceivedText(QByteArray &sData, bool passedData);
    void DisplayReceivedText(QByteArray &sData, const LinkOrigin &origin) override;
    void RTAddText(QByteArray &sData);
    QString TimeToMillisecond() const;
    double GetMillisecond(qint16 decimalPlaces) const override;
    void PostData(const QByteArray &sData) override;
    void RemoveTerminalEmulationSpecialCharacters(QByteArray &DATA);
    std::optional<qint32> ScanForTerminalEmulationCodeEndCharacter(qint32 start, const QByteArray &DATA) const;

    // The send path: one character per byte (SessionCommandEntry, SessionSend,
    // SessionTransmission).
    bool txData(const QString &strDATA, bool ignoreBroadcast = false, bool forceBroadcast = false) override;
    QString ReformatByte(const QString &sData);
    void CommandPrefixEnabled(bool Enabled);
    void CommandSuffixEnabled(bool Enabled);
    void UpdateCommandWrapper() override;
    void TransmitTextFile(const QString &filename, bool autoCloseDialog = true) override;
    void TransmitRawFile(const QString &filename, bool autoCloseDialog = true) override;
    // Scripting: a statement run in the loaded post-processing script (nothing without one).
    void ExecuteScriptStatement(const QString &SCCmd) override;
    // The receive path for a text from elsewhere than a link (a script), taken to come from
    // where the session's link now takes its bytes. passedData: from the pass-through port.
    void ReceiveData(const QByteArray &sData, bool passedData = false);
    void ReceiveData(const QByteArray &sData, const LinkOrigin &origin) override;
    bool handlingReceivedData() const override;
    // The session log. Texts are bytes, written to the file as they are.
    bool LogFileStart(bool bAppendFileNumber = false) override;
    void LogFileEnd() override;
    void AppendToLog(const QByteArray &sData, bool forceWriteData = false) override;
    void AppendBlankLinesToLog(qint32 Lines) override;

    // The settings of the session on the window, and its colour-syntax template.
    void ApplySessionToWindow(bool bKeepLogging) override;
    bool SetColorSyntaxFilter(const QString &sFile);
    QString COLOR_SYNTAX_SELECTION(const QString &sColorSyntax = QString()) override;
    void RebuildSessionColorSyntaxMenu(const QString &colorSyntaxFile = QString()) override;

    // Prints the line view's selection (or all of it) on the default printer.
    void ExecPrint();
    // The name of a serial comm event code.
    QString GetEventStr(qint16 iEvent) const;

    // The commands the parts carry out: the error panel, status pictures, sending, pass mode,
    // find and clipboard, the terminal mode, logging and file transfer.
    void PostError(const QString &errMsg) override;
    void CloseError() override;
    void UpdatePictureStatus() override;
    void SaveSessionData(const QString &filename) override;
    bool SendData(const QString &strDATA, bool ignoreBroadcast = false, bool forceBroadcast = false) override;
    bool SendRawData(const QString &strDATA, bool ignoreBroadcast = false) override;
    bool SendLine(const QString &strDATA, bool ignoreBroadcast = false) override;
    void SendCommandData(bool clearCommandBar = false, bool sendToAll = false) override;
    void SendSelectedText(bool direct2sesison) override;
    void SendControlCode(qint16 code) override;
    void ResendLastCommand() override;
    void BreakSignal(qint16 milliseconds = 150) override;
    bool PASS_MODE(qint32 nState) override;
    void PROMPT_PASS_MODE() override;
    void FindNext(bool initial = false) override;
    void FindPrevious(bool initial = false) override;
    void Find() override;
    void Copy() override;
    void Paste(bool toSession = false) override;
    QString GetSelectedText(bool raw = false) override;
    QString GetCommandInput(bool raw = false) override;
    void SelectAll() override;
    void ExecPrintSetup() override;
    void ExecPageSetup() override;
    void CLEAR_DATA() override;
    void CLEAR_BUFFER() override;
    void ClearDataAboveSelectedLine() override;
    void ResumeNewLineTracking() override;
    void StandardTerminalMode() override;
    void DirectTerminalMode() override;
    void ToggleTerminalMode() override;
    void ApproveSelectedLines() override;
    void SpellCheck() override;
    void CommandPrefixToggle() override;
    void CommandSuffixToggle() override;
    void CommandPrefixAndSuffixEnabled(bool Enabled) override;
    void InitiateReconnect() override;
    void ToggleAutoReconnect() override;
    void InitiateReboot() override;
    void SetAutoReconnect(bool autoReconnect);
    bool LOCAL_ECHO(qint32 nState) override;
    bool PAUSE_INCOMING_DATA(qint32 nState) override;
    bool BROADCAST_COMMANDS(qint32 nState) override;
    bool LOG_DATA_TO_FILE(qint32 nState, const QString &sFile = QString()) override;
    void ViewLogFile() override;
    void OpenLogFileFolder() override;
    void sendFile() override;
    void receiveFile() override;

    // The other ports: the send path's, the connection's, the layout's and the automation's.
    void SendDataInOnePass(const QString &strDATA) override;
    void TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast, bool noPacing) override;
    void transmitTypedKeys(const QByteArray &keys) override;
    void connectionChanged() override;
    void dropBacklog() override;
    bool textWaiting() const override;
    void TransmissionTimerChanged() override;
    void sleep(int milliseconds) override;
    transports::SerialControl &COM() override;
    transports::SerialControl &comPass() override;
    void pollSerial() override;
    void openSerial(const clsSession &s) override;
    void writeToPass(const QByteArray &bytes) override;
    void writeToLink(const QByteArray &bytes) override;
    void flushLink(QDeadlineTimer deadline) override;
    bool linkUp() const override;
    NetworkClient &networkClient() override;
    transports::TcpListener *tcpListener() const override;
    int TCPServerSocketState() const override;
    void ApplyConnectedState() override;
    void ShowConnectionStatus() override;
    void applyColours(bool connected) override;
    void readWaitingData() override;
    void receivedDataHandled() override;
    void placeIcons(bool raise) override;
    void centre(QWidget *panel) override;
    void ApplyAutoReconnect() override;

    // The size that shows the terminal's rows and columns (80 by 24 characters in the line
    // view) below the session bar with its command box.
    QSize sizeHint() const override;

signals:
    // The close teardown finished; the window closes for good right after.
    void tornDown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Form_Load();
    void finishAfterWaits();
    void finishTeardown();
    void watchSubWindow();

    SessionCore m_core;
    std::unique_ptr<SessionLayout> m_layout;
    std::unique_ptr<SessionBinding> m_binding;
    std::unique_ptr<SessionDisplay> m_display;
    std::unique_ptr<SessionConnection> m_connection;
    std::unique_ptr<SessionTerminalMode> m_terminalMode;
    std::unique_ptr<SessionStatus> m_status;
    std::unique_ptr<SessionCommandEntry> m_entry;
    std::unique_ptr<SessionTransmission> m_transmission;
    std::unique_ptr<SessionSend> m_send;
    std::unique_ptr<SessionReceive> m_receive;
    std::unique_ptr<SessionLog> m_log;
    std::unique_ptr<SessionEdit> m_edit;
    std::unique_ptr<SessionApproval> m_approval;
    std::unique_ptr<SessionAutomation> m_automation;
    std::unique_ptr<SessionSerial> m_serial;
    std::unique_ptr<SessionSettings> m_settings;
    std::unique_ptr<SessionColorSyntax> m_colorSyntax;
    std::unique_ptr<SessionScripting> m_scripting;
    // Held as a plain object: the sub-window may be part way through its destruction when
    // this window next looks at it.
    QPointer<QObject> m_watched;
    automation::ObjectRef m_object;
};

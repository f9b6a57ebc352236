/*
 * Stands in for a session window in tests: calls made through the document interface become text
 * lines in a list the test owns, and fixed or preset answers go back to the caller. The private
 * note() builds each line from the method's name and arguments. Activation and unloading are the
 * exception: they write no line but update the document registry, so code that looks up the
 * current session finds this one. The object also answers its own line view's questions, so no
 * dialog opens for them.
 */
#pragma once

#include "tests/documents/FakeDocuments.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/lineview/LineViewPrompts.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <functional>

// A session window that writes every member it is asked into a log, as "Name(arguments)",
// with a real line view and command box; what SendData answers and what the selection and
// the command box hold are set by the test.
class RecordingSession : public QWidget, public ISessionDocument, public LineViewPrompts
{
public:
    // The list is kept by reference and must outlive the window. Lines don't name the window they
    // came from, so sessions sharing a list can't be told apart in it.
    explicit RecordingSession(QStringList &log) : m_log(log)
    {
        objSession = SessionRef::create();
        m_rt = new LineViewControl(this);
        // Sends the line view's find, replace, go-to-line and printer questions to the overrides
        // below.
        m_rt->setPrompts(this);
        m_cmd = new QComboBox(this);
        m_cmd->setEditable(true);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_rt);
        layout->addWidget(m_cmd);
    }

    // Answers SendData, SendRawData and SendLine, and SaveSessionFile as well: a test that makes
    // sends fail makes saves fail too.
    bool sendAnswer = true;
    QString selection = QStringLiteral("sel");
    // Returned by GetCommandInput; it is not put into the command box, whose own text is separate.
    QString commandText = QStringLiteral("cmd");
    // Runs inside SendData (a send that yields to the event loop).
    std::function<void()> duringSend;
    // The line the go-to-line question answers; 0 cancels.
    int goToLine = 0;

    QWidget *documentWidget() override { return this; }
    // Leaves no log line. DispatcherTest::openShown waits for the CurrentDocID set here.
    void Form_Activate() override
    {
        HasFocus = true;
        DocumentRegistry.ActiveTerminalSession = DocumentID;
        DocumentRegistry.CurrentDocID = DocumentID;
    }
    void Form_Unload() override
    {
        // Remove takes a position in the collection, not an id, so the id is looked up first,
        // while the document is still registered.
        DocumentRegistry.Remove(DocumentRegistry.GetCollectionIndex(DocumentID));
        DocumentRegistry.CurrentDocID = 0;
        DocumentRegistry.ActiveTerminalSession = 0;
    }

    // In these one-line members the comma operator logs the call and then yields the answer. Here
    // that is the value passed in: DC_SET_CONVERSION(2) logs "DC_SET_CONVERSION(2)" and returns 2.
    qint32 DC_SET_CONVERSION(qint32 m) override { return note("DC_SET_CONVERSION", m), m; }
    void DC_SET_GROUP_BYTES(qint16 g) override { note("DC_SET_GROUP_BYTES", g); }
    qint32 CONNECTION_STATE(qint32 s) override { return note("CONNECTION_STATE", s), 0; }
    // The state switches answer false whatever they are asked, so the log, not the return value,
    // shows the state requested.
    bool RT_HIGHLIGHT(qint32 s) override { return note("RT_HIGHLIGHT", s), false; }
    bool RT_LINENUMBER(qint32 s) override { return note("RT_LINENUMBER", s), false; }
    // The window stays open and registered; a test has to close the widget itself.
    void CloseMe() override { note("CloseMe"); }
    void RT_FIND() override { note("RT_FIND"); }

    LineViewControl *RT() override { return m_rt; }
    QComboBox *cbCMD() override { return m_cmd; }
    // Reports success without reading the file, and objSession stays as it was.
    bool OpenSessionFile(const QString &f) override { return note("OpenSessionFile", f), true; }
    // The session object is left out of the line, which reads "OpenSessionObject()" whichever
    // session is passed.
    bool OpenSessionObject(const SessionRef &) override { return note("OpenSessionObject"), true; }
    void ApplySessionProperties(const SessionRef &) override { note("ApplySessionProperties"); }
    bool SaveSessionFile(const QString &f) override { return note("SaveSessionFile", f), sendAnswer; }
    void SaveSessionData(const QString &f) override { note("SaveSessionData", f); }
    void OpenSessionProperties() override { note("OpenSessionProperties"); }
    bool SendData(const QString &d, bool ignore, bool force) override
    {
        // Logged before duringSend runs, so whatever the callback logs follows this line. Sending
        // "ls" with ignore false and force true gives "SendData(ls,False,True)".
        note("SendData", d, ignore, force);
        if (duringSend)
            duringSend();
        // Read after the callback, which may therefore still change the answer of the send in
        // progress.
        return sendAnswer;
    }
    bool SendRawData(const QString &d, bool ignore) override { return note("SendRawData", d, ignore), sendAnswer; }
    bool SendLine(const QString &d, bool ignore) override { return note("SendLine", d, ignore), sendAnswer; }
    void SendCommandData(bool clear, bool all) override { note("SendCommandData", clear, all); }
    void SendSelectedText(bool direct) override { note("SendSelectedText", direct); }
    void SendControlCode(qint16 code) override { note("SendControlCode", code); }
    void ResendLastCommand() override { note("ResendLastCommand"); }
    void BreakSignal(qint16 ms) override { note("BreakSignal", ms); }
    // Focus changes are kept out of the log, so a test's expected lines don't depend on them.
    void DeactivateFocus() override {}
    void ActivateFocus() override {}
    void RebuildSessionColorSyntaxMenu(const QString &f) override { note("RebuildSessionColorSyntaxMenu", f); }
    QString COLOR_SYNTAX_SELECTION(const QString &f) override { return note("COLOR_SYNTAX_SELECTION", f), f; }
    bool PASS_MODE(qint32 s) override { return note("PASS_MODE", s), false; }
    void PROMPT_PASS_MODE() override { note("PROMPT_PASS_MODE"); }
    void FindNext(bool i) override { note("FindNext", i); }
    void FindPrevious(bool i) override { note("FindPrevious", i); }
    void Find() override { note("Find"); }
    void Copy() override { note("Copy"); }
    void Paste(bool toSession) override { note("Paste", toSession); }
    // The raw flag shows in the log but does not alter the text returned.
    QString GetSelectedText(bool raw) override { return note("GetSelectedText", raw), selection; }
    QString GetCommandInput(bool raw) override { return note("GetCommandInput", raw), commandText; }
    void SelectAll() override { note("SelectAll"); }
    void ExecPrintSetup() override { note("ExecPrintSetup"); }
    void ExecPageSetup() override { note("ExecPageSetup"); }
    void CLEAR_DATA() override { note("CLEAR_DATA"); }
    void CLEAR_BUFFER() override { note("CLEAR_BUFFER"); }
    void ClearDataAboveSelectedLine() override { note("ClearDataAboveSelectedLine"); }
    void ResumeNewLineTracking() override { note("ResumeNewLineTracking"); }
    void StandardTerminalMode() override { note("StandardTerminalMode"); }
    void DirectTerminalMode() override { note("DirectTerminalMode"); }
    void ToggleTerminalMode() override { note("ToggleTerminalMode"); }
    void ApproveSelectedLines() override { note("ApproveSelectedLines"); }
    void SpellCheck() override { note("SpellCheck"); }
    void CommandPrefixToggle() override { note("CommandPrefixToggle"); }
    void CommandSuffixToggle() override { note("CommandSuffixToggle"); }
    void CommandPrefixAndSuffixEnabled(bool on) override { note("CommandPrefixAndSuffixEnabled", on); }
    void InitiateReconnect() override { note("InitiateReconnect"); }
    void ToggleAutoReconnect() override { note("ToggleAutoReconnect"); }
    void InitiateReboot() override { note("InitiateReboot"); }
    bool LOCAL_ECHO(qint32 s) override { return note("LOCAL_ECHO", s), false; }
    bool PAUSE_INCOMING_DATA(qint32 s) override { return note("PAUSE_INCOMING_DATA", s), false; }
    bool BROADCAST_COMMANDS(qint32 s) override { return note("BROADCAST_COMMANDS", s), false; }
    bool LOG_DATA_TO_FILE(qint32 s, const QString &f) override { return note("LOG_DATA_TO_FILE", s, f), false; }
    void ViewLogFile() override { note("ViewLogFile"); }
    void OpenLogFileFolder() override { note("OpenLogFileFolder"); }
    void sendFile() override { note("sendFile"); }
    void receiveFile() override { note("receiveFile"); }

    // The line view's questions.
    bool askFindText(QWidget *, QByteArray &, bool &) override { return note("askFindText"), false; }
    // False leaves the caller's text and flag untouched, as in askFindText.
    bool askReplaceText(QWidget *, QByteArray &, bool &) override { return note("askReplaceText"), false; }
    bool askLineNumber(QWidget *, int count, int &line) override
    {
        note("askLineNumber", count);
        // A negative number cancels like 0, leaving line unset. A number above count is passed on
        // unchecked, so a test can ask for a line past the end.
        if (goToLine < 1)
            return false;
        line = goToLine;
        return true;
    }
    void showNotFound(QWidget *, const QByteArray &) override {}
    bool setUpPrinter(QWidget *, QPrinter &, bool) override { return false; }

private:
    // These overloads fix how arguments look in the log. Text must arrive as a QString: a string
    // literal would convert to bool before QString and be logged as "True".
    static QString arg(const QString &s) { return s; }
    static QString arg(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
    static QString arg(qint32 n) { return QString::number(n); }
    static QString arg(qint16 n) { return QString::number(n); }
    template <typename... A>
    void note(const char *name, const A &...args)
    {
        // Without arguments the list stays empty and the line ends in "()", as in "CloseMe()". The
        // fold below appends from left to right, keeping the order of the call.
        QStringList parts;
        (parts.append(arg(args)), ...);
        // Both places are filled in one arg call, so a "%1" inside sent data stays as it is.
        // Commas in the data are not escaped: one argument "a,b" looks the same as two.
        m_log.append(QStringLiteral("%1(%2)").arg(QLatin1String(name), parts.join(QLatin1Char(','))));
    }

    QStringList &m_log;
    // Like the command box, a child of this widget, deleted by Qt along with it.
    LineViewControl *m_rt = nullptr;
    QComboBox *m_cmd = nullptr;
};

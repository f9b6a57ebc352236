/*
 * Gives automation callers a table of named properties and methods that act on one session window.
 * The table pairs each name with a member function here, and those functions do no session work
 * themselves: they fetch the window through w(), adapt the arguments, call the window and adapt
 * the result. Adapting means filling in omitted optional arguments, turning strings into Latin-1
 * bytes and back, and unpacking or wrapping object references. A missing window or an object of
 * the wrong class is reported by raising an automation error, and nothing here catches what is
 * raised, so it passes straight to the caller.
 */
#include "session/window/SessionWindowObject.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "session/window/frmSession.h"

using namespace automation;

namespace {

// Unwraps a generic object reference into a session reference, for the methods that take a session
// as an argument. There are three outcomes: an empty reference gives an empty SessionRef, a
// clsSession gives a reference to that same object, and an object of another class raises
// TypeMismatch.
SessionRef sessionOf(const ObjectRef &object)
{
    // An empty reference is let through rather than refused, so the window methods called with the
    // result must be ready for an empty SessionRef. The test also has to come before the cast:
    // dynamic_cast of a null pointer gives null too, and an empty argument would then be reported
    // as a type mismatch.
    if (!object)
        return SessionRef();
    auto *session = dynamic_cast<clsSession *>(object.get());
    // dynamic_cast looks at the object's real class at run time and gives null when it is not a
    // clsSession, which is how a foreign object is told apart here.
    if (!session)
        raiseError(Errors::TypeMismatch);
    return SessionRef(session);
}

} // namespace

// The pointer is stored unchecked. A null window does not fail here but at the first member call,
// in w().
SessionWindowObject::SessionWindowObject(frmSession *window)
    : m_window(window)
{
}

// Maps the names callers use to the member functions that serve them. The strings are the outward
// contract and need not match the C++ names: "CONNECTION_STATE" leads to connectionStateRequest
// and "RT_FIND" to rtFind. Renaming a function is therefore harmless to callers, while changing a
// string breaks those that use it. A property given one function has a getter only; one given two
// has a getter and a setter, as with "IsFile".
const MemberTable<SessionWindowObject> &SessionWindowObject::memberTable()
{
    using O = SessionWindowObject;
    // A function-local static is built on the first call and shared by all instances afterwards.
    // That works because the entries are pointers to member functions and hold nothing belonging
    // to a particular window.
    static const MemberTable<O> table = MemberTable<O>("frmSession")
        .property("DocumentID", &O::documentID)
        .property("tType", &O::type)
        .property("sessionFile", &O::sessionFile)
        .property("SessionName", &O::sessionName)
        .property("cnConnectionState", &O::connectionState)
        .property("HasFocus", &O::hasFocus)
        .property("IsFile", &O::isFile, &O::setIsFile)
        .property("DataFile", &O::dataFile, &O::setDataFile)
        .property("objSession", &O::session)
        .property("TerminatingCharacter", &O::terminatingCharacter)
        .property("TempUsername", &O::tempUsername, &O::setTempUsername)
        .property("TempPassword", &O::tempPassword, &O::setTempPassword)
        .method("CONNECTION_STATE", &O::connectionStateRequest)
        .method("OpenSessionFile", &O::openSessionFile)
        .method("OpenSessionObject", &O::openSessionObject)
        .method("ApplySessionProperties", &O::applySessionProperties)
        .method("OpenSessionProperties", &O::openSessionProperties)
        .method("SaveSessionFile", &O::saveSessionFile)
        .method("CloseMe", &O::closeMe)
        .method("ExitSession", &O::exitSession)
        .method("DeactivateFocus", &O::deactivateFocus)
        .method("ActivateFocus", &O::activateFocus)
        .property("cmDataConversion", &O::dataConversion)
        .method("DC_SET_CONVERSION", &O::setConversion)
        .method("DC_SET_GROUP_BYTES", &O::setGroupBytes)
        .method("CLEAR_DATA", &O::clearData)
        .method("ResumeNewLineTracking", &O::resumeNewLineTracking)
        .method("RTAddText", &O::rtAddText)
        .method("ReceiveData", &O::receiveData)
        .method("PASS_MODE", &O::passMode)
        .method("PROMPT_PASS_MODE", &O::promptPassMode)
        .method("sendFile", &O::sendFile)
        .method("receiveFile", &O::receiveFile)
        .method("GetEventStr", &O::getEventStr)
        .method("TimeToMillisecond", &O::timeToMillisecond)
        .method("GetMillisecond", &O::getMillisecond)
        .method("PostData", &O::postData)
        .method("RemoveTerminalEmulationSpecialCharacters", &O::removeEscapes)
        .method("ScanForTerminalEmulationCodeEndCharacter", &O::scanForEscapeEnd)
        .method("DirectTerminalMode", &O::directTerminalMode)
        .method("StandardTerminalMode", &O::standardTerminalMode)
        .method("ToggleTerminalMode", &O::toggleTerminalMode)
        .method("AddKeyboardHook", &O::addKeyboardHook)
        .method("RemoveKeyHook", &O::removeKeyHook)
        .method("RT_HIGHLIGHT", &O::rtHighlight)
        .method("RT_LINENUMBER", &O::rtLineNumber)
        .method("SpellCheck", &O::spellCheck)
        .method("ClearDataAboveSelectedLine", &O::clearDataAboveSelectedLine)
        .method("LOCAL_ECHO", &O::localEcho)
        .method("PAUSE_INCOMING_DATA", &O::pauseIncomingData)
        .method("BROADCAST_COMMANDS", &O::broadcastCommands)
        .method("UpdatePictureStatus", &O::updatePictureStatus)
        .method("PostError", &O::postError)
        .method("CloseError", &O::closeError)
        .method("SendData", &O::sendData)
        .method("txData", &O::txData)
        .method("SendRawData", &O::sendRawData)
        .method("SendCommandData", &O::sendCommandData)
        .method("SendControlCode", &O::sendControlCode)
        .method("ResendLastCommand", &O::resendLastCommand)
        .method("BreakSignal", &O::breakSignal)
        .method("ReformatByte", &O::reformatByte)
        .method("CLEAR_BUFFER", &O::clearBuffer)
        .method("CommandPrefixToggle", &O::commandPrefixToggle)
        .method("CommandSuffixToggle", &O::commandSuffixToggle)
        .method("CommandPrefixAndSuffixEnabled", &O::commandPrefixAndSuffixEnabled)
        .method("CommandPrefixEnabled", &O::commandPrefixEnabled)
        .method("CommandSuffixEnabled", &O::commandSuffixEnabled)
        .method("UpdateCommandWrapper", &O::updateCommandWrapper)
        .method("TransmitTextFile", &O::transmitTextFile)
        .method("TransmitRawFile", &O::transmitRawFile)
        .property("ScriptHostInterface", &O::scriptHostInterface)
        .method("ExecuteScriptStatement", &O::executeScriptStatement)
        .method("LOG_DATA_TO_FILE", &O::logDataToFile)
        .method("LogFileStart", &O::logFileStart)
        .method("LogFileEnd", &O::logFileEnd)
        .method("AppendToLog", &O::appendToLog)
        .method("AppendBlankLinesToLog", &O::appendBlankLinesToLog)
        .method("ViewLogFile", &O::viewLogFile)
        .method("OpenLogFileFolder", &O::openLogFileFolder)
        .method("Find", &O::find)
        .method("FindNext", &O::findNext)
        .method("FindPrevious", &O::findPrevious)
        .method("RT_FIND", &O::rtFind)
        .method("Copy", &O::copy)
        .method("Paste", &O::paste)
        .method("SendSelectedText", &O::sendSelectedText)
        .method("GetSelectedText", &O::getSelectedText)
        .method("GetCommandInput", &O::getCommandInput)
        .method("SelectAll", &O::selectAll)
        .method("SaveSessionData", &O::saveSessionData)
        .method("ExecPrintSetup", &O::execPrintSetup)
        .method("ExecPrint", &O::execPrint)
        .method("ApproveSelectedLines", &O::approveSelectedLines)
        .method("InitiateReboot", &O::initiateReboot)
        .method("InitiateReconnect", &O::initiateReconnect)
        .method("ToggleAutoReconnect", &O::toggleAutoReconnect)
        .method("SetAutoReconnect", &O::setAutoReconnect)
        .method("SetColorSyntaxFilter", &O::setColorSyntaxFilter)
        .method("COLOR_SYNTAX_SELECTION", &O::colorSyntaxSelection)
        .method("RebuildSessionColorSyntaxMenu", &O::rebuildSessionColorSyntaxMenu);
    return table;
}

// The single way from this object to its window; the forwarding members below all go through it.
// The check is repeated on each call instead of being done once, so callers get
// ObjectVariableNotSet rather than a null dereference. It is const yet returns a modifiable
// window, which lets the const getters and the setters share it.
frmSession &SessionWindowObject::w() const
{
    if (!m_window)
        raiseError(Errors::ObjectVariableNotSet);
    return *m_window;
}

std::int32_t SessionWindowObject::documentID() const { return w().DocumentID; }
std::int32_t SessionWindowObject::type() const { return w().tType; }
QString SessionWindowObject::sessionFile() const { return w().sessionFile; }
QString SessionWindowObject::sessionName() const { return w().SessionName; }
// Reads the stored state and requests nothing. The method registered as "CONNECTION_STATE" is the
// one that hands a value to the window.
std::int32_t SessionWindowObject::connectionState() const { return w().state().cnConnectionState; }
bool SessionWindowObject::hasFocus() const { return w().HasFocus; }
bool SessionWindowObject::isFile() const { return w().IsFile; }
// Assigns the window's field directly and leaves DataFile as it is, so a caller that wants both
// changed has to set both.
void SessionWindowObject::setIsFile(bool on) { w().IsFile = on; }
QString SessionWindowObject::dataFile() const { return w().DataFile; }
void SessionWindowObject::setDataFile(const QString &path) { w().DataFile = path; }
// The window holds a typed session reference; objectRef() turns it into the generic form that
// callers receive. sessionOf does the reverse for sessions passed in.
ObjectRef SessionWindowObject::session() const { return w().objSession.objectRef(); }
QString SessionWindowObject::terminatingCharacter() const { return w().state().TerminatingCharacter; }
QString SessionWindowObject::tempUsername() const { return w().state().TempUsername; }
// Writes go through stateForWrite(), whereas the getters use state(). Keep to that split when
// adding a property that is backed by the session state.
void SessionWindowObject::setTempUsername(const QString &name) { w().stateForWrite().TempUsername = name; }
QString SessionWindowObject::tempPassword() const { return w().state().TempPassword; }
void SessionWindowObject::setTempPassword(const QString &password) { w().stateForWrite().TempPassword = password; }
std::int32_t SessionWindowObject::connectionStateRequest(std::int32_t cnState) { return w().CONNECTION_STATE(cnState); }

bool SessionWindowObject::openSessionFile(const QString &path) { return w().OpenSessionFile(path); }
// The window is fetched before the argument is unwrapped, so with no window the caller gets
// ObjectVariableNotSet even if the object is also of the wrong class.
bool SessionWindowObject::openSessionObject(const ObjectRef &session) { return w().OpenSessionObject(sessionOf(session)); }
void SessionWindowObject::applySessionProperties(const ObjectRef &session) { w().ApplySessionProperties(sessionOf(session)); }
void SessionWindowObject::openSessionProperties() { w().OpenSessionProperties(); }
// An omitted path is passed on as a default-constructed QString, so the window gets no separate
// sign that the argument was left out. The optional names further down are handled in the same
// way.
bool SessionWindowObject::saveSessionFile(std::optional<QString> path) { return w().SaveSessionFile(path.value_or(QString())); }
// Returns an empty Variant whatever the window did, so the result says nothing about whether it
// closed. Nothing after the CloseMe call touches the window or this object's members; keep it so,
// since closing may end the window's life.
Variant SessionWindowObject::closeMe()
{
    w().CloseMe();
    return Variant();
}
void SessionWindowObject::exitSession() { w().ExitSession(); }
bool SessionWindowObject::setColorSyntaxFilter(const QString &sFile) { return w().SetColorSyntaxFilter(sFile); }
QString SessionWindowObject::colorSyntaxSelection(std::optional<QString> sColorSyntax)
{
    return w().COLOR_SYNTAX_SELECTION(sColorSyntax.value_or(QString()));
}
void SessionWindowObject::rebuildSessionColorSyntaxMenu(std::optional<QString> colorSyntaxFile)
{
    w().RebuildSessionColorSyntaxMenu(colorSyntaxFile.value_or(QString()));
}
void SessionWindowObject::deactivateFocus() { w().DeactivateFocus(); }
void SessionWindowObject::activateFocus() { w().ActivateFocus(); }

// The conversion has a getter but no setter in the table: a change goes through setConversion,
// which calls the window's own method instead of assigning the state field.
std::int32_t SessionWindowObject::dataConversion() const { return w().state().cmDataConversion; }
std::int32_t SessionWindowObject::setConversion(std::int32_t cmMethod) { return w().DC_SET_CONVERSION(cmMethod); }
void SessionWindowObject::setGroupBytes(std::int16_t groupbytes) { w().DC_SET_GROUP_BYTES(groupbytes); }
void SessionWindowObject::clearData() { w().CLEAR_DATA(); }
void SessionWindowObject::resumeNewLineTracking() { w().ResumeNewLineTracking(); }
// The argument is both input and output: its text goes to the window as bytes, and whatever the
// window leaves in the buffer is written back to the caller's variable. The variable ends up
// holding a string even if it held something else, so a number 65 comes back as the text "65" when
// the window leaves the bytes alone. If the window call throws, the write-back is skipped and the
// variable keeps its old value.
void SessionWindowObject::rtAddText(Variant &sData)
{
    // Latin-1 maps characters 0 to 255 to one byte each, so byte data held in a string survives
    // the trip in both directions: U+00E9 becomes byte E9 and returns as U+00E9. Characters above
    // U+00FF have no such byte and are lost.
    QByteArray bytes = CStr(sData).toLatin1();
    w().RTAddText(bytes);
    sData = Variant(QString::fromLatin1(bytes));
}
// Takes received data as text and passes it on as one byte per character, so the string should
// hold only characters up to U+00FF. passedData counts as false when omitted.
void SessionWindowObject::receiveData(const QString &sData, std::optional<bool> passedData)
{
    w().ReceiveData(sData.toLatin1(), passedData.value_or(false));
}
// nState is handed on unchecked, here and in the other methods that take one; which values are
// valid, and what the returned flag means, is decided by the window.
bool SessionWindowObject::passMode(std::int32_t nState) { return w().PASS_MODE(nState); }
void SessionWindowObject::promptPassMode() { w().PROMPT_PASS_MODE(); }
void SessionWindowObject::sendFile() { w().sendFile(); }
void SessionWindowObject::receiveFile() { w().receiveFile(); }
QString SessionWindowObject::getEventStr(std::int16_t iEvent) const { return w().GetEventStr(iEvent); }
QString SessionWindowObject::timeToMillisecond() const { return w().TimeToMillisecond(); }
double SessionWindowObject::getMillisecond(std::int16_t decimalPlaces) const { return w().GetMillisecond(decimalPlaces); }
void SessionWindowObject::postData(const QString &sData) { w().PostData(sData.toLatin1()); }
// Works in place like rtAddText: the caller's variable is replaced by the text left after the
// window has edited the bytes, and it becomes a string whatever it held before.
void SessionWindowObject::removeEscapes(Variant &DATA)
{
    QByteArray bytes = CStr(DATA).toLatin1();
    w().RemoveTerminalEmulationSpecialCharacters(bytes);
    DATA = Variant(QString::fromLatin1(bytes));
}
// Gives the position the window found, or an empty Variant when it found none. Neither start nor
// the result is adjusted here, so both keep the window's own index base.
Variant SessionWindowObject::scanForEscapeEnd(std::int32_t start, const QString &DATA) const
{
    const std::optional<qint32> at = w().ScanForTerminalEmulationCodeEndCharacter(start, DATA.toLatin1());
    // The test asks whether a position is present, not whether it is non-zero, so a result of 0 is
    // returned as the number 0 and stays distinct from the empty Variant.
    return at ? Variant(*at) : Variant();
}
void SessionWindowObject::directTerminalMode() { w().DirectTerminalMode(); }
void SessionWindowObject::standardTerminalMode() { w().StandardTerminalMode(); }
void SessionWindowObject::toggleTerminalMode() { w().ToggleTerminalMode(); }
void SessionWindowObject::addKeyboardHook() { w().AddKeyboardHook(); }
void SessionWindowObject::removeKeyHook() { w().RemoveKeyHook(); }
bool SessionWindowObject::rtHighlight(std::int32_t nState) { return w().RT_HIGHLIGHT(nState); }
bool SessionWindowObject::rtLineNumber(std::int32_t nState) { return w().RT_LINENUMBER(nState); }
void SessionWindowObject::spellCheck() { w().SpellCheck(); }
void SessionWindowObject::clearDataAboveSelectedLine() { w().ClearDataAboveSelectedLine(); }

bool SessionWindowObject::localEcho(std::int32_t nState) { return w().LOCAL_ECHO(nState); }
bool SessionWindowObject::pauseIncomingData(std::int32_t nState) { return w().PAUSE_INCOMING_DATA(nState); }
bool SessionWindowObject::broadcastCommands(std::int32_t nState) { return w().BROADCAST_COMMANDS(nState); }
void SessionWindowObject::updatePictureStatus() { w().UpdatePictureStatus(); }
void SessionWindowObject::postError(const QString &errMsg) { w().PostError(errMsg); }
void SessionWindowObject::closeError() { w().CloseError(); }
// The text is passed as a QString, without the Latin-1 step used for received data, so any
// conversion to bytes is left to the window. Both broadcast flags count as false when omitted.
bool SessionWindowObject::sendData(const QString &strDATA, std::optional<bool> ignoreBroadcast,
                                   std::optional<bool> forceBroadcast)
{
    return w().SendData(strDATA, ignoreBroadcast.value_or(false), forceBroadcast.value_or(false));
}
bool SessionWindowObject::txData(const QString &strDATA, std::optional<bool> ignoreBroadcast,
                                 std::optional<bool> forceBroadcast)
{
    return w().txData(strDATA, ignoreBroadcast.value_or(false), forceBroadcast.value_or(false));
}
bool SessionWindowObject::sendRawData(const QString &strDATA, std::optional<bool> ignoreBroadcast)
{
    return w().SendRawData(strDATA, ignoreBroadcast.value_or(false));
}
void SessionWindowObject::sendCommandData(std::optional<bool> clearCommandBar, std::optional<bool> sendToAll)
{
    w().SendCommandData(clearCommandBar.value_or(false), sendToAll.value_or(false));
}
void SessionWindowObject::sendControlCode(std::int16_t code) { w().SendControlCode(code); }
void SessionWindowObject::resendLastCommand() { w().ResendLastCommand(); }
// 150 milliseconds applies only when the argument is left out. An explicit 0 is a present value
// and is passed on as 0.
void SessionWindowObject::breakSignal(std::optional<std::int16_t> milliseconds) { w().BreakSignal(milliseconds.value_or(150)); }
QString SessionWindowObject::reformatByte(const QString &sData) { return w().ReformatByte(sData); }
void SessionWindowObject::clearBuffer() { w().CLEAR_BUFFER(); }
void SessionWindowObject::commandPrefixToggle() { w().CommandPrefixToggle(); }
void SessionWindowObject::commandSuffixToggle() { w().CommandSuffixToggle(); }
void SessionWindowObject::commandPrefixAndSuffixEnabled(bool Enabled) { w().CommandPrefixAndSuffixEnabled(Enabled); }
void SessionWindowObject::commandPrefixEnabled(bool Enabled) { w().CommandPrefixEnabled(Enabled); }
void SessionWindowObject::commandSuffixEnabled(bool Enabled) { w().CommandSuffixEnabled(Enabled); }
void SessionWindowObject::updateCommandWrapper() { w().UpdateCommandWrapper(); }
// autoCloseDialog counts as true when omitted, here and in transmitRawFile, unlike the other
// optional flags in this class, which fall back to false.
void SessionWindowObject::transmitTextFile(const QString &filename, std::optional<bool> autoCloseDialog)
{
    w().TransmitTextFile(filename, autoCloseDialog.value_or(true));
}
void SessionWindowObject::transmitRawFile(const QString &filename, std::optional<bool> autoCloseDialog)
{
    w().TransmitRawFile(filename, autoCloseDialog.value_or(true));
}
bool SessionWindowObject::logDataToFile(std::int32_t nState, std::optional<QString> sFile)
{
    return w().LOG_DATA_TO_FILE(nState, sFile.value_or(QString()));
}
bool SessionWindowObject::logFileStart(std::optional<bool> bAppendFileNumber)
{
    return w().LogFileStart(bAppendFileNumber.value_or(false));
}
void SessionWindowObject::logFileEnd() { w().LogFileEnd(); }
// The text is reduced to one Latin-1 byte per character before it is logged, so characters above
// U+00FF do not reach the log intact.
void SessionWindowObject::appendToLog(const QString &sData, std::optional<bool> forceWriteData)
{
    w().AppendToLog(sData.toLatin1(), forceWriteData.value_or(false));
}
// The count is not checked here, so zero and negative values reach the window as given.
void SessionWindowObject::appendBlankLinesToLog(std::int32_t Lines) { w().AppendBlankLinesToLog(Lines); }
void SessionWindowObject::viewLogFile() { w().ViewLogFile(); }
void SessionWindowObject::openLogFileFolder() { w().OpenLogFileFolder(); }
void SessionWindowObject::find() { w().Find(); }
void SessionWindowObject::findNext(std::optional<bool> initial) { w().FindNext(initial.value_or(false)); }
void SessionWindowObject::findPrevious(std::optional<bool> initial) { w().FindPrevious(initial.value_or(false)); }
void SessionWindowObject::rtFind() { w().RT_FIND(); }
void SessionWindowObject::copy() { w().Copy(); }
void SessionWindowObject::paste(std::optional<bool> toSession) { w().Paste(toSession.value_or(false)); }
// The flag is required here, whereas paste accepts a call without one and then passes false.
void SessionWindowObject::sendSelectedText(bool direct2sesison) { w().SendSelectedText(direct2sesison); }
QString SessionWindowObject::getSelectedText(std::optional<bool> raw) { return w().GetSelectedText(raw.value_or(false)); }
QString SessionWindowObject::getCommandInput(std::optional<bool> raw) { return w().GetCommandInput(raw.value_or(false)); }
void SessionWindowObject::selectAll() { w().SelectAll(); }
void SessionWindowObject::saveSessionData(const QString &filename) { w().SaveSessionData(filename); }
void SessionWindowObject::execPrintSetup() { w().ExecPrintSetup(); }
void SessionWindowObject::execPrint() { w().ExecPrint(); }
void SessionWindowObject::approveSelectedLines() { w().ApproveSelectedLines(); }
void SessionWindowObject::initiateReboot() { w().InitiateReboot(); }
void SessionWindowObject::initiateReconnect() { w().InitiateReconnect(); }
void SessionWindowObject::toggleAutoReconnect() { w().ToggleAutoReconnect(); }
void SessionWindowObject::setAutoReconnect(bool autoReconnect) { w().SetAutoReconnect(autoReconnect); }

// Hands out the object reference kept in the session state and creates nothing, so the caller gets
// whatever is stored there at the time of the call.
ObjectRef SessionWindowObject::scriptHostInterface() const
{
    return w().state().ScriptHostInterface;
}

// The statement is passed on exactly as written and there is no result to return; the caller
// learns of a failure only if the window raises one.
void SessionWindowObject::executeScriptStatement(const QString &SCCmd)
{
    w().ExecuteScriptStatement(SCCmd);
}

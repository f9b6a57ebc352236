/*
 * Gives scripts and calls by name a set of functions that end in a session window. The object
 * holds the window weakly and can outlive it, so w() stands between a call and the window.
 * Arguments arrive in automation types (QString, Variant, ObjectRef, optional values), while the
 * window's functions take plain bool, QString, QByteArray or SessionRef, so a call is converted on
 * its way in and its result on its way out. frmSession::automationObject() makes the object on the
 * first request and hands out the same one afterwards.
 */
#pragma once

#include "platform/automation/DispatchClass.h"

#include <QPointer>

class frmSession;

// A session window as calls by name and scripts ("Host.Session") see it: its public
// members that are built, by name. The window stays owned by the main window; once it is
// gone every member raises "Object variable not set". A name the window does not carry
// raises "Object doesn't support this property or method".
class SessionWindowObject : public automation::DispatchClass<SessionWindowObject>
{
public:
    explicit SessionWindowObject(frmSession *window);
    // One table serves the objects of all windows, so it can hold nothing that belongs to a single
    // one. The functions it names are private, so their addresses can be taken only inside this
    // class.
    static const automation::MemberTable<SessionWindowObject> &memberTable();

    // Returns null once the window is destroyed, so test the result before using it.
    frmSession *window() const { return m_window; }

private:
    // Const, yet it hands out a window that can be changed: that lets the const readers below call
    // window functions that are not const.
    frmSession &w() const;

    std::int32_t documentID() const;
    std::int32_t type() const;
    QString sessionFile() const;
    QString sessionName() const;
    std::int32_t connectionState() const;
    bool hasFocus() const;
    bool isFile() const;
    void setIsFile(bool on);
    QString dataFile() const;
    void setDataFile(const QString &path);
    automation::ObjectRef session() const;
    QString terminatingCharacter() const;
    QString tempUsername() const;
    void setTempUsername(const QString &name);
    QString tempPassword() const;
    void setTempPassword(const QString &password);
    std::int32_t connectionStateRequest(std::int32_t cnState);

    bool openSessionFile(const QString &path);
    bool openSessionObject(const automation::ObjectRef &session);
    void applySessionProperties(const automation::ObjectRef &session);
    void openSessionProperties();
    // An optional argument is one the caller may leave out. The window's own function takes a
    // plain value, so a missing one has to be given a value before the call is passed on.
    bool saveSessionFile(std::optional<QString> path);
    automation::Variant closeMe();
    void exitSession();
    void deactivateFocus();
    void activateFocus();
    void directTerminalMode();
    void standardTerminalMode();
    void toggleTerminalMode();
    void addKeyboardHook();
    void removeKeyHook();
    bool rtHighlight(std::int32_t nState);
    bool rtLineNumber(std::int32_t nState);
    void spellCheck();
    void clearDataAboveSelectedLine();
    // The colour-syntax template.
    bool setColorSyntaxFilter(const QString &sFile);
    QString colorSyntaxSelection(std::optional<QString> sColorSyntax);
    void rebuildSessionColorSyntaxMenu(std::optional<QString> colorSyntaxFile);

    // Display. Texts cross as Latin-1 text, one character per byte.
    std::int32_t dataConversion() const;
    std::int32_t setConversion(std::int32_t cmMethod);
    void setGroupBytes(std::int16_t groupbytes);
    void clearData();
    void resumeNewLineTracking();
    // One character becomes one byte: "é" (U+00E9) arrives as the byte E9, where UTF-8 would make
    // two bytes of it. Characters above U+00FF have no such byte.
    void receiveData(const QString &sData, std::optional<bool> passedData);
    bool passMode(std::int32_t nState);
    void promptPassMode();
    void sendFile();
    void receiveFile();
    QString getEventStr(std::int16_t iEvent) const;
    // Taken by reference because the window's RTAddText() works on the caller's bytes and may
    // change them.
    void rtAddText(automation::Variant &sData);
    QString timeToMillisecond() const;
    double getMillisecond(std::int16_t decimalPlaces) const;
    void postData(const QString &sData);
    void removeEscapes(automation::Variant &DATA);
    // Returns a Variant because the window's scan gives an optional number, and a plain integer
    // could not express the empty result.
    automation::Variant scanForEscapeEnd(std::int32_t start, const QString &DATA) const;

    // Mode switches, status icons and the error panel.
    bool localEcho(std::int32_t nState);
    bool pauseIncomingData(std::int32_t nState);
    bool broadcastCommands(std::int32_t nState);
    void updatePictureStatus();
    void postError(const QString &errMsg);
    void closeError();
    // Sending.
    bool sendData(const QString &strDATA, std::optional<bool> ignoreBroadcast, std::optional<bool> forceBroadcast);
    bool txData(const QString &strDATA, std::optional<bool> ignoreBroadcast, std::optional<bool> forceBroadcast);
    bool sendRawData(const QString &strDATA, std::optional<bool> ignoreBroadcast);
    void sendCommandData(std::optional<bool> clearCommandBar, std::optional<bool> sendToAll);
    void sendControlCode(std::int16_t code);
    void resendLastCommand();
    void breakSignal(std::optional<std::int16_t> milliseconds);
    QString reformatByte(const QString &sData);
    void clearBuffer();
    void commandPrefixToggle();
    void commandSuffixToggle();
    void commandPrefixAndSuffixEnabled(bool Enabled);
    void commandPrefixEnabled(bool Enabled);
    void commandSuffixEnabled(bool Enabled);
    void updateCommandWrapper();
    void transmitTextFile(const QString &filename, std::optional<bool> autoCloseDialog);
    void transmitRawFile(const QString &filename, std::optional<bool> autoCloseDialog);
    automation::ObjectRef scriptHostInterface() const;
    void executeScriptStatement(const QString &SCCmd);

    // The session log; texts cross as Latin-1 text, one character per byte.
    bool logDataToFile(std::int32_t nState, std::optional<QString> sFile);
    bool logFileStart(std::optional<bool> bAppendFileNumber);
    void logFileEnd();
    void appendToLog(const QString &sData, std::optional<bool> forceWriteData);
    void appendBlankLinesToLog(std::int32_t Lines);
    void viewLogFile();
    void openLogFileFolder();

    // Find, clipboard, saving and printing the view, approval.
    void find();
    void findNext(std::optional<bool> initial);
    void findPrevious(std::optional<bool> initial);
    void rtFind();
    void copy();
    void paste(std::optional<bool> toSession);
    void sendSelectedText(bool direct2sesison);
    QString getSelectedText(std::optional<bool> raw);
    QString getCommandInput(std::optional<bool> raw);
    void selectAll();
    void saveSessionData(const QString &filename);
    void execPrintSetup();
    void execPrint();
    void approveSelectedLines();
    void initiateReboot();
    void initiateReconnect();
    void toggleAutoReconnect();
    void setAutoReconnect(bool autoReconnect);

    // Becomes null by itself when the window is destroyed. A plain pointer would dangle for a
    // script that still holds this object.
    QPointer<frmSession> m_window;
};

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
    static const automation::MemberTable<SessionWindowObject> &memberTable();

    frmSession *window() const { return m_window; }

private:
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

    // Display. Texts cross as Latin-1 text, one character per byte.
    std::int32_t dataConversion() const;
    std::int32_t setConversion(std::int32_t cmMethod);
    void setGroupBytes(std::int16_t groupbytes);
    void clearData();
    void resumeNewLineTracking();
    void receiveData(const QString &sData, std::optional<bool> passedData);
    bool passMode(std::int32_t nState);
    void promptPassMode();
    QString getEventStr(std::int16_t iEvent) const;
    void rtAddText(automation::Variant &sData);
    QString timeToMillisecond() const;
    double getMillisecond(std::int16_t decimalPlaces) const;
    void postData(const QString &sData);
    void removeEscapes(automation::Variant &DATA);
    automation::Variant scanForEscapeEnd(std::int32_t start, const QString &DATA) const;

    QPointer<frmSession> m_window;
};

#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include "model/SessionRef.h"

#include <QString>
#include <QStringList>
#include <QVariantList>


// Binds a session to its window and writes it back: opening a session file or a ready
// session object, applying the property sheet's changes, opening the property sheet, and
// saving the window's view state into the session and the session to its file.
class SessionBinding
{
public:
    SessionBinding(SessionCore &core, WindowPort &window, LogPort &log, ReconnectPort &reconnect)
        : m_core(core)
        , m_windowPort(window)
        , m_log(log)
        , m_reconnect(reconnect)
    {
    }

    bool OpenSessionFile(const QString &sFile);
    bool OpenSessionObject(const SessionRef &oSess);
    void ApplySessionProperties(const SessionRef &objSess);
    void OpenSessionProperties();
    bool SaveSessionFile(const QString &sFile);

    // The session's settings on the window's controls. bKeepLogging false ends logging.
    void ApplySessionToWindow(bool bKeepLogging);

    // The command history as stored, its entries between "||" ("a||b"), and back: at most
    // count entries, empty ones left out. A text that begins with "||" (as files written
    // before hold it) reads the same.
    static QStringList historyFromText(const QString &text, int count);
    static QString historyToText(const QStringList &entries, int count);
    // A session's name from its file path: the file name without its folder and last extension.
    static QString sessionNameFromPath(const QString &path);

private:
    // A setting the user changes in the window itself: read from the window, stored into
    // the session.
    struct ShownSetting {
        QVariant (*read)(const SessionCore &core);
        void (*store)(clsSession &s, const QVariant &value);
    };
    static const ShownSetting kShownSettings[];
    QVariantList shownSettings() const;

    // startLog: a session opened from its file starts logging when it asks to.
    void bind(const QString &sFile, bool startLog = false);

    SessionCore &m_core;
    WindowPort &m_windowPort;
    LogPort &m_log;
    ReconnectPort &m_reconnect;
    // What the window showed of those settings when the session was last applied to it or
    // saved from it.
    QVariantList m_shownAtApply;
};

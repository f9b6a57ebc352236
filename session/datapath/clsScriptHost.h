#pragma once

#include "platform/automation/DispatchClass.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class clsTimer;
class cScriptingHostQueue;
class LineViewControl;
class QWidget;

// The object a session's scripts see as "Host". Most of its methods do not act themselves:
// they raise an event (a signal below) that the owner of the host carries out, the session
// window for its own host, the property sheet for the host of its script test.
//
// Lifetime: a counted object (hold it in an ObjectRef); it has no QObject parent and goes
// when its last reference goes, its timer with it. Every method runs with errors ignored
// and answers its empty or False result when a step fails.
class clsScriptHost : public QObject, public automation::DispatchClass<clsScriptHost>
{
    Q_OBJECT
public:
    clsScriptHost();
    ~clsScriptHost() override;

    static const automation::MemberTable<clsScriptHost> &memberTable();

    // Data members, in interface order. FSO and DataConverter are made on first use.
    automation::ObjectRef FSO();
    automation::ObjectRef DebugWindow() const { return m_debugWindow; }
    automation::ObjectRef EDIT() const { return m_edit; }
    automation::ObjectRef Session() const { return m_session; }
    automation::ObjectRef DataConverter();
    automation::ObjectRef Timer() const { return m_timerObject; }
    automation::ObjectRef Queue() const { return m_queue; }

    // Methods, in interface order.
    void Connect();
    void Disconnect();
    void Post(const QString &DATA);
    void Send(const QString &DATA);
    void Log(const QString &DATA);
    void Clear();
    bool Launch(const QString &Command, std::optional<QString> arguments);
    bool PlayWAV(const QString &filename);
    void Pause(std::optional<qint32> milliseconds);
    QString CurrentLine() const;
    void TransmitTextFile(const QString &filename);
    void TransmitRawFile(const QString &filename);
    QString Ascii2AsciiCC(const automation::Variant &DATA);
    QString Ascii2AsciiHexMix(const automation::Variant &DATA);
    QString Ascii2AsciiHexMixCC(const automation::Variant &DATA);
    QString Ascii2Bin(const automation::Variant &DATA);
    QString Ascii2ByteAnalysis(const automation::Variant &DATA);
    QString Ascii2Dec(const automation::Variant &DATA);
    QString Ascii2Hex(const automation::Variant &DATA);
    QString Ascii2HexCC(const automation::Variant &DATA);
    QString Ascii2Oct(const automation::Variant &DATA);

    // Set by the owner: the line view (EDIT), the window scripts reach as Session (whose
    // TransmitTextFile and TransmitRawFile the host calls by name), the widget that owns
    // launched files, and what blocks the thread for Pause (nullptr: the thread sleep).
    void setEDIT(LineViewControl *view);
    void setSession(const automation::ObjectRef &session) { m_session = session; }
    void setOwnerWidget(QWidget *widget) { m_owner = widget; }
    void setSleeper(std::function<void(int)> sleeper) { m_sleeper = std::move(sleeper); }

    cScriptingHostQueue &queue() const;
    clsTimer &timer() const { return *m_timer; }

signals:
    // The events, in interface order. SendQueue and ClearQueue re-raise the queue's own.
    void connectRequested();
    void disconnectRequested();
    void postRequested(const QString &DATA);
    void sendRequested(const QString &DATA);
    void logRequested(const QString &DATA);
    void sendQueueRequested(const automation::ObjectRef &CommandQueue);
    void clearQueueRequested(const automation::ObjectRef &CommandQueue);
    void clearRequested();
    void timerElapsed();

private:
    QString convert(const char *method, std::initializer_list<automation::Variant> options, const automation::Variant &DATA);
    void transmit(const char *member, const QString &filename);

    automation::ObjectRef m_fso;
    automation::ObjectRef m_debugWindow;
    automation::ObjectRef m_edit;
    QPointer<LineViewControl> m_view;
    automation::ObjectRef m_session;
    automation::ObjectRef m_converter;
    std::unique_ptr<clsTimer> m_timer;
    automation::ObjectRef m_timerObject;
    automation::ObjectRef m_queue;
    QPointer<QWidget> m_owner;
    std::function<void(int)> m_sleeper;
};

#pragma once

#include "platform/automation/DispatchClass.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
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
//
// The data members are the scripts' to assign (Set for an object, a plain Let for any other
// value, through "Host." or as globals, since both engines add the host's members as
// globals): a script reads back what it last assigned. What the host and its owner need of
// them they keep apart from what scripts see: the timer that ticks TimerElapsed, the queue
// that raises SendQueue and ClearQueue, the line view CurrentLine reads and the window the
// transmit methods call stay the host's own whatever a script stores in the members.
class clsScriptHost : public QObject, public automation::DispatchClass<clsScriptHost>
{
    Q_OBJECT
public:
    clsScriptHost();
    ~clsScriptHost() override;

    static const automation::MemberTable<clsScriptHost> &memberTable();

    // Data members, in interface order, as scripts read them: the host's own object until a
    // script assigns another value. FSO and DataConverter are made when first read.
    automation::Variant FSO();
    automation::Variant DebugWindow() const { return m_members[DebugWindowMember]; }
    automation::Variant EDIT() const { return m_members[EDITMember]; }
    automation::Variant Session() const { return m_members[SessionMember]; }
    automation::Variant DataConverter();
    automation::Variant Timer() const { return m_members[TimerMember]; }
    automation::Variant Queue() const { return m_members[QueueMember]; }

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
    // launched files, and what blocks the thread for Pause: the window's sleep, which puts
    // what was sent on the wire first (nullptr: the thread sleep).
    void setEDIT(LineViewControl *view);
    void setSession(const automation::ObjectRef &session);
    void setOwnerWidget(QWidget *widget) { m_owner = widget; }
    void setSleeper(std::function<void(int)> sleeper) { m_sleeper = std::move(sleeper); }

    // The host's own queue and timer, whatever scripts stored in Queue and Timer.
    cScriptingHostQueue &queue() const;
    clsTimer &timer() const { return *m_timer; }
    // Drops what scripts assigned to the data members (the owner lets go of the host: a
    // script that stored the host in its own member would otherwise keep it for ever).
    void releaseScriptValues();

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
    enum DataMember { FSOMember, DebugWindowMember, EDITMember, SessionMember, DataConverterMember, TimerMember,
                      QueueMember, DataMemberCount };

    // A data member read or assigned as VBScript reads and assigns a variable: Let takes an
    // object's default value, Set takes only an object (or Nothing); arguments index what
    // the member holds (an array's element, an object's default member): queue(0),
    // session("k") = 1.
    automation::Variant memberValue(DataMember member);
    automation::Variant readMember(DataMember member, automation::Arguments args);
    void writeMember(DataMember member, automation::Arguments args, bool isSet);
    void assign(DataMember member, automation::Variant value);
    // The member's object, made first while no script has assigned the member.
    automation::Variant made(DataMember member, automation::ObjectRef &own, automation::ObjectRef (*make)());

    QString convert(const char *method, std::initializer_list<automation::Variant> options, const automation::Variant &DATA);
    void transmit(const char *member, const QString &filename);

    // What scripts see, and which members a script has assigned.
    std::array<automation::Variant, DataMemberCount> m_members;
    std::array<bool, DataMemberCount> m_assigned{};
    // The host's own objects.
    automation::ObjectRef m_fso;
    automation::ObjectRef m_converter;
    QPointer<LineViewControl> m_view;
    automation::ObjectRef m_session;
    std::unique_ptr<clsTimer> m_timer;
    automation::ObjectRef m_queue;
    QPointer<QWidget> m_owner;
    std::function<void(int)> m_sleeper;
};

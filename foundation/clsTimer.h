#pragma once

#include "platform/automation/Variant.h"

#include <QObject>
#include <QString>

class modTimer;

// A timer that needs no window: set Interval (ms), set Enabled, and Timer() is raised on
// every tick. A running timer does not keep its object alive; destroying the object, even
// from inside its own Timer handler, stops it, and no tick reaches it afterwards.
class clsTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE setName)
    Q_PROPERTY(qint32 Interval READ Interval WRITE setInterval)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    explicit clsTimer(QObject *parent = nullptr);
    ~clsTimer() override;

    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    automation::Variant Tag() const { return m_tag; }
    void setTag(const automation::Variant &tag) { m_tag = tag; }
    automation::Variant Parent() const { return m_parentValue; }
    void setParentValue(const automation::Variant &value) { m_parentValue = value; }

    qint32 Interval() const { return m_interval; }
    // A new value restarts a running timer: the next tick comes one full new interval later.
    void setInterval(qint32 interval);
    bool Enabled() const { return m_enabled; }
    // True starts a stopped timer (a running one keeps its period); false stops it.
    void setEnabled(bool enabled);
    // Restarts a running timer; nothing when stopped.
    Q_INVOKABLE void Reset();

    // A precise timer times a wait for the user or a peer (a pause, a queued send, a pace):
    // no tick comes before a whole interval has passed since the start or the tick before.
    // Others (the default) may tick a few per cent early or late, so that the system can
    // serve several timers with one wake-up. A change restarts a running timer.
    bool precise() const { return m_precise; }
    void setPrecise(bool precise);

signals:
    void Timer();

private:
    friend class modTimer;

    void startTimer();
    void stopTimer();

    QString m_name;
    automation::Variant m_tag;
    automation::Variant m_parentValue;
    qint32 m_interval = 1000;
    bool m_enabled = false;
    bool m_precise = false;
    int m_timerId = 0; // the platform timer; 0 while none runs
};

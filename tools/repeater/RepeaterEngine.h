#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

class FlexGrid;
class frmCommandRepeater;

namespace dvConverter2 {
class Interpret;
}

// The working part of the command repeater window: sends the enabled commands of the
// command grid in cycles, steps the variables of the variable grid after each, substitutes
// variable tokens in texts the sessions send, and keeps the run state.
//
// A cycle is a short sequence of steps. Where the sequence lets other events run (after a
// command, before and after stepping the variables) it goes on at the next step on a
// zero-delay timer of this object, so it never outlives the window. One cycle runs at a
// time: a cycle asked for while one runs (a timer tick, received data, a start) is kept, at
// most one, and runs when the running one ends. A stop or pause takes effect at once for
// the timer, the state and the counters; the interrupted cycle then sends nothing more but
// finishes its other steps.
//
// An Enabled cell is read one way everywhere: enabled exactly when its text reads as a
// Boolean true ("True" in any letter case, or a non-zero number).
class RepeaterEngine : public QObject
{
    Q_OBJECT
public:
    explicit RepeaterEngine(frmCommandRepeater &window);
    ~RepeaterEngine() override;

    // Run settings and counters.
    bool SendEntireList = false;
    bool Continuous = false;
    qint32 Cycles = 0;
    qint32 Delay = 0;
    qint32 Current = 0;
    qint32 Remaining = 0;
    qint32 CmdListPosition = 0;
    bool ResetCycleEnabled = false;
    qint32 ResetCycleCount = 0;
    qint32 SendCommandOn = 0;
    QString DataSendOn;
    qint32 RepeaterState = 0;
    bool SendToAllSessions = false;

    // The shortest period of a timer-driven run, whatever Delay says.
    static constexpr qint32 kMinimumDelay = 50;

    static bool isEnabledText(const QString &text);

    void StartRepeater(qint32 n);
    // The user's stop: the command grid takes the keyboard.
    void StopRepeater();
    void PauseRepeater();
    // One cycle, or the one kept while a cycle runs.
    void RunRepeaterCycle();
    bool cycleRunning() const { return m_cycleRunning; }

    // Each calls done (when given) once its steps are over.
    void ProcessRepeaterCommands(std::function<void()> done = {});
    void ProcessRepeaterCommandsBACK(std::function<void()> done = {});
    void ProcessRepeaterVariables();
    void ProcessRepeaterVariablesBACK();
    void ResetRepeaterVariables();
    void NextCMDRepeaterCMD();
    void PrevCMDRepeaterCMD();

    bool RepeaterSendData(const QString &text);
    bool IsAvailableTerminalSession() const;
    void XportFeedback(qint32 State);
    void UpdateTrackingFeedback();

    qint32 GetVariableCount() const;
    bool ProcessString(QString &sData) const;
    void ReceiveData(const QString &sData);
    // Appends a new command as an enabled row; true when a row was added.
    bool appendCommand(const QString &newCommand);

signals:
    // A cycle's last step is over.
    void cycleEnded();
    // The last step of NextCMDRepeaterCMD or PrevCMDRepeaterCMD is over.
    void manualStepEnded();

private:
    using Step = std::function<void()>;

    FlexGrid &commands() const;
    FlexGrid &variables() const;
    void yieldThen(Step next);
    void runCycle(Step then);
    void endCycle();
    void endRun();
    void afterCycleCommands(quint64 run);
    void resetTest();
    void sendListFrom(int row, quint64 run, Step done);
    void sendOne(bool forward, quint64 run, Step done);
    void stepVariables(bool forward);
    void forgetTail();
    const QString &trigger();

    frmCommandRepeater &m_w;
    // Counts stops and pauses; a cycle sends only while its count is the current one.
    quint64 m_run = 0;
    bool m_cycleRunning = false;
    bool m_cyclePending = false;
    Step m_afterPending;
    Step m_afterCycle;
    // The received text that may hold the start of a trigger cut by the end of a block.
    QString m_tail;
    qint32 m_tailDocument = 0;
    // The trigger worked out from DataSendOn, kept for that value.
    QString m_triggerSource;
    QString m_trigger;
    bool m_triggerKnown = false;
    dvConverter2::Interpret *m_interpret = nullptr;
};

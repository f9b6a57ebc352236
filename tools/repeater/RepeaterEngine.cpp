/*
 * Runs the repeater: sends commands from one grid to the sessions, steps the variables of the
 * other grid after them and counts the cycles. A cycle is a chain of queued steps with events let
 * in between, so a stop, a pause or received data can arrive in its middle. Two guards deal with
 * that: m_cycleRunning holds a second cycle back as pending, and m_run changes at a stop or pause
 * so that a queued list step sends nothing more. Cycles start from StartRepeater, from ReceiveData
 * or through RunRepeaterCycle, and one that runs passes through endCycle, which releases the
 * guard.
 */
#include "tools/repeater/RepeaterEngine.h"

#include "tools/library/Latin1Case.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/VariableNames.h"
#include "tools/repeater/frmCommandRepeater.h"

#include "dvConverter2/Interpret.h"
#include "foundation/clsTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"

#include <QLabel>
#include <QTimer>

#include <cmath>

namespace {

// Command grid and variable grid columns.
constexpr int kEnabled = 1;
constexpr int kCommand = 2;
// Shares number 2 with kCommand because the two belong to different grids: kCommand to the
// commands, this and the columns below to the variables.
constexpr int kName = 2;
constexpr int kStart = 3;
constexpr int kOperator = 4;
constexpr int kCyclic = 5;
constexpr int kCurrent = 6;

const QString kBand = QStringLiteral("mnuCR");
// The order is the state number: 0 runs, 1 is stopped, 2 is paused. XportFeedback indexes by it.
const QString kStateTools[] = {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("pause")};

// The leading number of a cell's text; nothing when it lies beyond a double.
std::optional<double> number(const QString &text)
{
    try {
        return automation::leadingNumber(text);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

RepeaterEngine::RepeaterEngine(frmCommandRepeater &window)
    : QObject(&window)
    , m_w(window)
{
}

RepeaterEngine::~RepeaterEngine() = default;

bool RepeaterEngine::isEnabledText(const QString &text)
{
    return FlexGrid::isTrueText(text);
}

FlexGrid &RepeaterEngine::commands() const
{
    return m_w.grid(0);
}

FlexGrid &RepeaterEngine::variables() const
{
    return m_w.grid(1);
}

// Lets waiting events run, then goes on with next, unless the window went meanwhile.
void RepeaterEngine::yieldThen(Step next)
{
    QTimer::singleShot(0, this, std::move(next));
}

void RepeaterEngine::RunRepeaterCycle()
{
    runCycle({});
}

void RepeaterEngine::runCycle(Step then)
{
    if (m_cycleRunning) {
        // Kept, at most one; a second request only adds its follow-up.
        m_cyclePending = true;
        if (then) {
            // Follow-ups of several held-back requests are chained in order of arrival, so that
            // none is lost although a single pending cycle serves them all.
            Step before = std::move(m_afterPending);
            m_afterPending = before ? Step([before, then] { before(); then(); }) : std::move(then);
        }
        return;
    }
    m_cycleRunning = true;
    m_afterCycle = std::move(then);
    const quint64 run = m_run;
    ++Current;
    // endRun comes before endCycle: it drops the pending request, so endCycle does not start
    // another cycle, and it sets state 1, which keeps StartRepeater's follow-up from starting the
    // timer.
    if (!IsAvailableTerminalSession()) {
        endRun();
        endCycle();
        return;
    }
    ProcessRepeaterCommands([this, run] { yieldThen([this, run] { afterCycleCommands(run); }); });
}

void RepeaterEngine::afterCycleCommands(quint64)
{
    if (!Continuous) {
        // With Cycles 3 the cycles leave 2, 1 and 0, and the 0 ends the run; the variables are not
        // stepped after that last cycle.
        Remaining = Cycles - Current;
        if (Remaining < 1) {
            endRun();
            endCycle();
            return;
        }
    }
    yieldThen([this] {
        ProcessRepeaterVariables();
        yieldThen([this] {
            UpdateTrackingFeedback();
            resetTest();
            endCycle();
        });
    });
}

// Called after the status text is written, so the label still shows the number of the cycle just
// ended. With ResetCycleCount 5 the fifth cycle puts back the start values, and the next one
// counts as 1 again.
void RepeaterEngine::resetTest()
{
    if (ResetCycleEnabled && Current >= ResetCycleCount) {
        ResetRepeaterVariables();
        CmdListPosition = 0;
        Current = 0;
    }
}

void RepeaterEngine::endCycle()
{
    // The guard is released and the follow-up taken out before it is called, because it may start
    // a new cycle that stores a follow-up of its own.
    m_cycleRunning = false;
    Step after = std::move(m_afterCycle);
    m_afterCycle = {};
    if (after)
        after();
    emit cycleEnded();
    // The follow-up or a receiver of cycleEnded may already have started a cycle; the pending one
    // then waits for that cycle's end.
    if (m_cyclePending && !m_cycleRunning) {
        m_cyclePending = false;
        Step then = std::move(m_afterPending);
        m_afterPending = {};
        runCycle(std::move(then));
    }
}

// Zero begins afresh, with the first command and the start values. Any other count resumes:
// PauseRepeater passes Current, and the list position and variables stay where they were.
void RepeaterEngine::StartRepeater(qint32 n)
{
    if (!IsAvailableTerminalSession()) {
        endRun();
        return;
    }
    commands().setFocus();
    Current = n;
    if (Current == 0) {
        CmdListPosition = 0;
        ResetRepeaterVariables();
    }
    if (!Continuous)
        Remaining = Cycles - Current;
    forgetTail();
    // State 0 has to be set before the first cycle, since the follow-up below takes any other
    // state as a sign that the run has ended or paused.
    XportFeedback(0);
    UpdateTrackingFeedback();
    // By time (0), the first cycle goes out at once and the timer starts when it is over. With 1 a
    // single cycle is started here and no timer. Other values start nothing.
    if (SendCommandOn == 0) {
        runCycle([this] {
            if (RepeaterState != 0)
                return;
            m_w.tmrCycle().setInterval(std::max(Delay, kMinimumDelay));
            m_w.tmrCycle().setEnabled(true);
        });
    } else if (SendCommandOn == 1) {
        RunRepeaterCycle();
    }
}

void RepeaterEngine::StopRepeater()
{
    commands().setFocus();
    endRun();
}

// The stop of a run that ends by itself (its last cycle, or no session to send to): the
// keyboard stays where the user is typing.
void RepeaterEngine::endRun()
{
    // A queued list step carries the old number: if it was queued under run 4 and this makes 5, it
    // goes straight to its done call without sending.
    ++m_run;
    m_cyclePending = false;
    m_afterPending = {};
    forgetTail();
    XportFeedback(1);
    m_w.tmrCycle().setEnabled(false);
    CmdListPosition = 0;
    Current = 0;
    UpdateTrackingFeedback();
}

// A toggle: running becomes paused with count, list position and variables kept, and paused
// resumes from Current. When stopped, it just moves the focus.
void RepeaterEngine::PauseRepeater()
{
    if (RepeaterState == 0) {
        ++m_run;
        m_cyclePending = false;
        m_afterPending = {};
        XportFeedback(2);
        m_w.tmrCycle().setEnabled(false);
    } else if (RepeaterState == 2) {
        StartRepeater(Current);
    }
    commands().setFocus();
}

void RepeaterEngine::ProcessRepeaterCommands(std::function<void()> done)
{
    if (SendEntireList)
        sendListFrom(1, m_run, std::move(done));
    else
        sendOne(true, m_run, std::move(done));
}

// Whole-list mode sends from row 1 downwards here too; the direction matters in one-command mode
// alone.
void RepeaterEngine::ProcessRepeaterCommandsBACK(std::function<void()> done)
{
    if (SendEntireList)
        sendListFrom(1, m_run, std::move(done));
    else
        sendOne(false, m_run, std::move(done));
}

// Whole-list mode: the enabled rows from row on, one at a time, events let in after each.
void RepeaterEngine::sendListFrom(int row, quint64 run, Step done)
{
    FlexGrid &g = commands();
    while (row < g.rows() && !isEnabledText(g.text(row, kEnabled)))
        ++row;
    // done is called at the end of the list and after a stop alike, as the cycle waiting on it
    // could not release its guard otherwise.
    if (row >= g.rows() || run != m_run) {
        if (done)
            done();
        return;
    }
    RepeaterSendData(g.text(row, kCommand));
    g.select(row, kEnabled, row, g.cols() - 1);
    yieldThen([this, row, run, done = std::move(done)]() mutable { sendListFrom(row + 1, run, std::move(done)); });
}

// One-command mode: the next (or previous) enabled row with a command, not wrapping round.
void RepeaterEngine::sendOne(bool forward, quint64 run, Step done)
{
    FlexGrid &g = commands();
    const int last = g.rows() - 1;
    // An enabled row without a command is passed over, so in this mode it does not use up a cycle.
    const auto qualifies = [&](int r) { return !g.text(r, kCommand).isEmpty() && isEnabledText(g.text(r, kEnabled)); };
    int found = 0;
    if (forward) {
        // With 3 rows and row 2 disabled, position 1 moves to 2 and the search finds 3; the next
        // call goes to 4, past the end, and starts again at 1. A search that finds nothing sends
        // nothing but keeps the moved position.
        if (++CmdListPosition > last)
            CmdListPosition = 1;
        for (int r = CmdListPosition; r <= last && !found; ++r)
            found = qualifies(r) ? r : 0;
    } else {
        if (--CmdListPosition < 1)
            CmdListPosition = last;
        for (int r = CmdListPosition; r >= 1 && !found; --r)
            found = qualifies(r) ? r : 0;
    }
    if (!found || run != m_run) {
        if (done)
            done();
        return;
    }
    RepeaterSendData(g.text(found, kCommand));
    CmdListPosition = found;
    g.select(found, kEnabled);
    yieldThen([done = std::move(done)] {
        if (done)
            done();
    });
}

void RepeaterEngine::ProcessRepeaterVariables()
{
    stepVariables(true);
}

void RepeaterEngine::ProcessRepeaterVariablesBACK()
{
    stepVariables(false);
}

void RepeaterEngine::stepVariables(bool forward)
{
    FlexGrid &g = variables();
    for (int r = 1; r < g.rows(); ++r) {
        if (!isEnabledText(g.text(r, kEnabled)))
            continue;
        // A row with a number beyond a double is left alone, and the rows after it are still
        // stepped.
        const std::optional<double> operand = number(g.text(r, kCyclic));
        const std::optional<double> value = number(g.text(r, kCurrent));
        if (!operand || !value)
            continue;
        const QString op = g.text(r, kOperator);
        // Each operator and its inverse: 0 adds, 1 subtracts, 2 multiplies, 3 divides.
        int kind = op == QLatin1String("+") ? 0 : op == QLatin1String("-") ? 1 : op == QLatin1String("*") ? 2 : 3;
        // Flipping the lowest bit swaps 0 with 1 and 2 with 3. A current 10 with "*" and 2 goes
        // forward to 20, and back by division to 10.
        if (!forward)
            kind ^= 1;
        double result = 0;
        switch (kind) {
        case 0: result = *value + *operand; break;
        case 1: result = *value - *operand; break;
        case 2: result = *value * *operand; break;
        default:
            // The continue belongs to the row loop, not the switch: a division by zero leaves the
            // row's value as it is.
            if (*operand == 0)
                continue;
            result = *value / *operand;
        }
        // An overflow, such as 1e308 times 10, also keeps the old value instead of writing an
        // infinity into the grid.
        if (!std::isfinite(result))
            continue;
        g.setText(r, kCurrent, automation::numberToString(result));
    }
    g.update();
}

void RepeaterEngine::ResetRepeaterVariables()
{
    FlexGrid &g = variables();
    // A disabled row gets a dash in place of a value; ProcessString skips such rows, so the dash
    // does not reach a command while the row is off.
    for (int r = 1; r < g.rows(); ++r)
        g.setText(r, kCurrent, isEnabledText(g.text(r, kEnabled)) ? g.text(r, kStart) : QStringLiteral("-"));
    g.update();
}

// One step by hand, in the order of a cycle but without its guard, follow-ups or remaining count.
// manualStepEnded is emitted on the early exit as well, so whoever waits for it is released.
void RepeaterEngine::NextCMDRepeaterCMD()
{
    ++Current;
    if (!IsAvailableTerminalSession()) {
        emit manualStepEnded();
        return;
    }
    ProcessRepeaterCommands([this] {
        yieldThen([this] {
            ProcessRepeaterVariables();
            yieldThen([this] {
                UpdateTrackingFeedback();
                resetTest();
                emit manualStepEnded();
            });
        });
    });
}

void RepeaterEngine::PrevCMDRepeaterCMD()
{
    --Current;
    if (!IsAvailableTerminalSession()) {
        emit manualStepEnded();
        return;
    }
    // Undoes a step with the inverse operators. The reset test is left out, as it belongs to
    // counting forward.
    ProcessRepeaterCommandsBACK([this] {
        yieldThen([this] {
            ProcessRepeaterVariablesBACK();
            yieldThen([this] {
                UpdateTrackingFeedback();
                emit manualStepEnded();
            });
        });
    });
}

// A failure in the session code becomes false, and the send loops ignore the result, so one failed
// command does not break the chain of steps.
bool RepeaterEngine::RepeaterSendData(const QString &text)
{
    try {
        ToolSessionLinks &links = m_w.links();
        return SendToAllSessions ? links.AllSessionSendData(text) : links.ActiveSessionSendData(text);
    } catch (...) {
        return false;
    }
}

bool RepeaterEngine::IsAvailableTerminalSession() const
{
    const ToolSessionLinks &links = m_w.links();
    // Sending to all needs one open document; otherwise the active session's number must be above
    // 0.
    return SendToAllSessions ? links.documentCount() > 0 : links.activeTerminalSession() > 0;
}

void RepeaterEngine::XportFeedback(qint32 State)
{
    RepeaterState = State;
    // A state outside 0 to 2 is stored but leaves the tools and the picture as they are.
    if (State >= 0 && State <= 2) {
        CommandBand *band = m_w.abCR().findBand(kBand);
        for (int i = 0; i < 3 && band; ++i) {
            if (CommandTool *tool = band->tools().find(kStateTools[i])) {
                tool->setChecked(i == State);
                if (i == State)
                    m_w.imgTransport().setPixmap(tool->picture(0).pixmap(16, 16));
            }
        }
    }
    m_w.imgTransport().update();
}

// For example "Current: 2 : Remain: 1 : Command: 3", or "Current: 2 {continuous} : All Commands".
void RepeaterEngine::UpdateTrackingFeedback()
{
    QString text = QStringLiteral("Current: ") + QString::number(Current);
    text += Continuous ? QStringLiteral(" {continuous}") : QStringLiteral(" : Remain: ") + QString::number(Remaining);
    text += SendEntireList ? QStringLiteral(" : All Commands")
                           : QStringLiteral(" : Command: ") + QString::number(CmdListPosition);
    m_w.lblStatus().setText(text);
}

qint32 RepeaterEngine::GetVariableCount() const
{
    return variables().rows() - 1;
}

bool RepeaterEngine::ProcessString(QString &sData) const
{
    const qint32 count = GetVariableCount();
    if (count <= 0)
        return false;
    const FlexGrid &g = variables();
    bool replaced = false;
    for (int r = 1; r <= count; ++r) {
        if (!isEnabledText(g.text(r, kEnabled)))
            continue;
        // The value comes from the current column, so the same token gives a new text after
        // stepVariables has run.
        if (variableNames::replaceFirstToken(sData, g.text(r, kName), g.text(r, kCurrent)))
            replaced = true;
    }
    return replaced;
}

void RepeaterEngine::forgetTail()
{
    m_tail.clear();
}

// The trigger worked out from DataSendOn: blanks trimmed; a quoted one read as notation with
// "%NULL%" standing for NUL; folded for the comparison. Kept while DataSendOn stays.
const QString &RepeaterEngine::trigger()
{
    // The flag is needed besides the text comparison, since an empty DataSendOn would equal a
    // source that was never set.
    if (m_triggerKnown && m_triggerSource == DataSendOn)
        return m_trigger;
    QString t = latin1::trimBlanks(DataSendOn);
    if (t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        t.remove(QLatin1Char('"'));
        // When the notation cannot be read, the text without its quotes serves as the trigger.
        try {
            if (!m_interpret)
                m_interpret = new dvConverter2::Interpret(this);
            t = QString::fromLatin1(m_interpret->InterpretMultiFormat(t.toLatin1(), QByteArrayLiteral(",")));
        } catch (...) {
        }
        t.replace(QStringLiteral("%NULL%"), QString(QChar(0)));
    }
    m_trigger = latin1::folded(t);
    m_triggerSource = DataSendOn;
    m_triggerKnown = true;
    return m_trigger;
}

void RepeaterEngine::ReceiveData(const QString &sData)
{
    const qint32 document = m_w.links().currentDocID();
    // The kept tail belongs to one document; joined to another's data it could form a trigger that
    // neither received.
    if (document != m_tailDocument) {
        forgetTail();
        m_tailDocument = document;
    }
    // Without a trigger text any block starts a cycle, even an empty one; a trigger that comes out
    // empty, such as one of blanks, needs a block with data.
    if (DataSendOn.isEmpty()) {
        RunRepeaterCycle();
        return;
    }
    const QString &t = trigger();
    if (t.isEmpty()) {
        if (!sData.isEmpty())
            RunRepeaterCycle();
        return;
    }
    // The end of the previous block joins this one, so a trigger cut in two is seen once.
    const QString text = m_tail + sData;
    const qsizetype at = latin1::indexOfIgnoringCase(text, t);
    const qsizetype keepFrom = at < 0 ? 0 : at + t.size();
    // One character less than the trigger is kept, so the tail can never be a whole trigger by
    // itself. For "abc", the block "xxab" leaves "ab"; then "c1" gives "abc1", a match at 0, and
    // the tail becomes "1". Matched text is cut off first and not used twice.
    m_tail = QStringView(text).mid(keepFrom).right(t.size() - 1).toString();
    // Started after the tail is stored, because a cycle that finds no session ends the run and
    // clears the tail. Several triggers in one block start one cycle.
    if (at >= 0)
        RunRepeaterCycle();
}

bool RepeaterEngine::appendCommand(const QString &newCommand)
{
    if (newCommand.isEmpty())
        return false;
    FlexGrid &g = commands();
    for (int r = 1; r < g.rows(); ++r) {
        // The comparison is exact, so a command that differs in letter case or blanks is added as
        // a new row.
        if (g.text(r, kCommand) == newCommand)
            return false;
    }
    g.setRows(g.rows() + 1);
    g.setText(g.rows() - 1, kEnabled, QStringLiteral("true"));
    g.setText(g.rows() - 1, kCommand, newCommand);
    return true;
}

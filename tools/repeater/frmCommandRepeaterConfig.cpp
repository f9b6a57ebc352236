/*
 * Builds the command repeater's settings dialog, fills it from the repeater window and hands the
 * values back when OK is accepted. The constructor creates and connects the controls, then ends
 * with load(), which copies the current settings in and runs the same handlers that later answer
 * the user's clicks, so visibility and enabled state follow the options in both cases. Edits live
 * only in the controls until cmdOK_Click has checked the numbers and calls the setters. Each
 * option pair uses its array index as its button id, and the handlers and load() rely on that
 * numbering.
 */
#include "tools/repeater/frmCommandRepeaterConfig.h"

#include "tools/repeater/frmCommandRepeater.h"

#include "tools/library/Latin1Case.h"

#include "foundation/modGeneric.h"
#include "platform/automation/Conversions.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UpDownControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr quint32 kWhite = 16777215;
constexpr quint32 kLightGrey = 12632256;

void setBackColor(QLineEdit *box, quint32 color)
{
    // Works on a copy of the box's own palette, so only the Base role changes and the other
    // colours stay.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, FlexGrid::toColor(color));
    box->setPalette(palette);
}

// Rounds first and tests the range afterwards, so 2147483647.4 still fits as 2147483647 while
// 2147483648 gives nothing.
std::optional<qint32> whole32(double value)
{
    const double rounded = automation::roundHalfEven(value);
    // The finite test is needed for NaN, which would pass both comparisons; converting NaN or an
    // out-of-range double to qint32 is undefined behaviour.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint32>::min()
        || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

// A box's text converted as a whole number: nothing when it is no number or lies beyond 32 bits.
std::optional<qint32> wholeNumber(const QString &text)
{
    const std::optional<double> n = automation::parseNumber(text);
    return n ? whole32(*n) : std::nullopt;
}

// The number at the start of a text (no number: 0); nothing beyond the range of a double.
std::optional<double> leading(const QString &text)
{
    // Turns an exception into an empty result, so cmdOK_Click can test an optional and nothing is
    // thrown out of the click handler.
    try {
        return automation::leadingNumber(text);
    } catch (...) {
        return std::nullopt;
    }
}


// Makes a spin control tied to the given edit box. It has no parent here; the caller must add it
// to a layout, which gives it an owner.
ui::UpDownControl *upDown(QLineEdit *buddy, int step, int minimum, int maximum)
{
    auto *control = new ui::UpDownControl;
    control->setMinimum(minimum);
    control->setMaximum(maximum);
    control->setSingleStep(step);
    control->setBuddy(buddy);
    return control;
}

} // namespace

// Keeps a reference to the repeater window and uses it again on OK and on a click on the total, so
// the window must outlive the dialog.
frmCommandRepeaterConfig::frmCommandRepeaterConfig(frmCommandRepeater &repeater, QWidget *parent)
    : QDialog(parent)
    , m_repeater(repeater)
{
    setWindowTitle(QStringLiteral("Command Repeater Settings"));
    auto *layout = new QVBoxLayout(this);

    auto *playback = new QGroupBox(QStringLiteral("Playback Mode"));
    auto *playbackLayout = new QHBoxLayout(playback);
    auto *playbackGroup = new QButtonGroup(this);
    optContinuous[0] = new QRadioButton(QStringLiteral(" Continuous Playback"));
    optContinuous[1] = new QRadioButton(QStringLiteral(" Fixed Playback"));
    for (int i = 0; i < 2; ++i) {
        playbackGroup->addButton(optContinuous[i], i);
        playbackLayout->addWidget(optContinuous[i]);
    }
    // The options checked and texts set while building are the fallback that remains when a step
    // of load() fails.
    optContinuous[0]->setChecked(true);
    layout->addWidget(playback);

    auto *cycle = new QGroupBox(QStringLiteral("Cycle Function"));
    auto *cycleLayout = new QVBoxLayout(cycle);
    auto *listGroup = new QButtonGroup(this);
    optSendEntireList[0] = new QRadioButton(QStringLiteral("On each cycle, send entire command list."));
    optSendEntireList[1] = new QRadioButton(QStringLiteral("On each cycle, send next list entry."));
    for (int i = 0; i < 2; ++i) {
        listGroup->addButton(optSendEntireList[i], i);
        cycleLayout->addWidget(optSendEntireList[i]);
    }
    optSendEntireList[0]->setChecked(true);
    auto *resetRow = new QHBoxLayout;
    chkReset = new QCheckBox(QStringLiteral(" Reset Cycle Index"));
    resetRow->addWidget(chkReset);
    frameReset = new QWidget;
    auto *frameLayout = new QHBoxLayout(frameReset);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    txtResetCycles = new QLineEdit(QStringLiteral("5"));
    UpDown1 = upDown(txtResetCycles, 1, 1, 1000);
    frameLayout->addWidget(new QLabel(QStringLiteral("# of Cycles:")));
    frameLayout->addWidget(txtResetCycles);
    frameLayout->addWidget(UpDown1);
    // Matches the unchecked chkReset; chkReset_Click shows the frame once the box is ticked.
    frameReset->setVisible(false);
    resetRow->addWidget(frameReset);
    cycleLayout->addLayout(resetRow);
    layout->addWidget(cycle);

    auto *timing = new QGroupBox(QStringLiteral("Timing"));
    auto *timingLayout = new QGridLayout(timing);
    auto *timingGroup = new QButtonGroup(this);
    optTiming[0] = new QRadioButton(QStringLiteral("Send next command on time interval:"));
    optTiming[1] = new QRadioButton(QStringLiteral("Send next command on data received:"));
    timingGroup->addButton(optTiming[0], 0);
    timingGroup->addButton(optTiming[1], 1);
    optTiming[0]->setChecked(true);
    lblDelay = new QLabel(QStringLiteral("Delay (ms):"));
    txtDelay = new QLineEdit(QStringLiteral("1000"));
    // The lower limit of 50 is the same minimum that cmdOK_Click enforces, so change both
    // together.
    UpDown2 = upDown(txtDelay, 1000, 50, 60000);
    lblDataRX = new QLabel(QStringLiteral("Data RX:"));
    txtDataRX = new QLineEdit;
    // Starts in the state that belongs to optTiming[0], with the data box disabled and grey,
    // because load() may leave the timing choice untouched.
    lblDataRX->setEnabled(false);
    txtDataRX->setEnabled(false);
    setBackColor(txtDataRX, kLightGrey);
    lblCycle = new QLabel(QStringLiteral("# of Cycles:"));
    txtCycles = new QLineEdit(QStringLiteral("5"));
    udCycle = upDown(txtCycles, 5, 0, 1000);
    lblTotalCommands = new QLabel;
    timingLayout->addWidget(optTiming[0], 0, 0);
    timingLayout->addWidget(lblDelay, 0, 1);
    timingLayout->addWidget(txtDelay, 0, 2);
    timingLayout->addWidget(UpDown2, 0, 3);
    timingLayout->addWidget(optTiming[1], 1, 0);
    timingLayout->addWidget(lblDataRX, 1, 1);
    timingLayout->addWidget(txtDataRX, 1, 2, 1, 2);
    timingLayout->addWidget(lblCycle, 2, 1);
    timingLayout->addWidget(txtCycles, 2, 2);
    timingLayout->addWidget(udCycle, 2, 3);
    timingLayout->addWidget(lblTotalCommands, 3, 1, 1, 3);
    layout->addWidget(timing);

    auto *target = new QGroupBox(QStringLiteral("Target Session"));
    auto *targetLayout = new QVBoxLayout(target);
    auto *targetGroup = new QButtonGroup(this);
    optTarget[0] = new QRadioButton(QStringLiteral("Send commands to active session."));
    optTarget[1] = new QRadioButton(QStringLiteral("Send commands to all sessions."));
    for (int i = 0; i < 2; ++i) {
        targetGroup->addButton(optTarget[i], i);
        targetLayout->addWidget(optTarget[i]);
    }
    optTarget[0]->setChecked(true);
    layout->addWidget(target);

    cmdOK = new QPushButton(QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);

    // idClicked reports clicks by the user but not setChecked(), so code that selects an option
    // must also call its handler, as load() does.
    connect(playbackGroup, &QButtonGroup::idClicked, this, &frmCommandRepeaterConfig::optContinuous_Click);
    connect(timingGroup, &QButtonGroup::idClicked, this, &frmCommandRepeaterConfig::optTiming_Click);
    connect(chkReset, &QCheckBox::toggled, this, [this] { chkReset_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmCommandRepeaterConfig::cmdOK_Click);
    for (QObject *box : {txtCycles, txtDelay, txtResetCycles})
        box->installEventFilter(this);
    lblTotalCommands->installEventFilter(this);

    // Must come last: it writes to the controls created above and depends on their button groups
    // being exclusive.
    load();
}

frmCommandRepeaterConfig::~frmCommandRepeaterConfig() = default;

// The commands of the list: the grid's rows below its header, without the blank row that
// editor mode keeps at the end for a new command.
int frmCommandRepeaterConfig::commandCount() const
{
    const FlexGrid &g = m_repeater.grid(0);
    int count = g.rows() - 1;
    // With a header, four commands and the blank row, rows() is 6, count starts at 5 and the empty
    // column 2 of row 5 brings it to 4. The count > 0 test keeps a grid holding just its header
    // from giving -1.
    if (m_repeater.EditMode() && count > 0 && g.text(g.rows() - 1, 2).isEmpty())
        --count;
    return count;
}

// Each step on its own: one that fails leaves its control as designed.
void frmCommandRepeaterConfig::load()
{
    const auto step = [](auto &&f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([&] {
        txtCycles->setText(QString::number(m_repeater.Cycles()));
        txtDelay->setText(QString::number(m_repeater.Delay()));
    });
    step([&] { Continuous(m_repeater.Continuous()); });
    step([&] {
        optSendEntireList[m_repeater.SendEntireList() ? 0 : 1]->setChecked(true);
    });
    step([&] { lblTotalCommands->setText(QString::number(commandCount()) + QStringLiteral(" total commands in list")); });
    // The handler is called directly because toggled is not emitted when the stored value equals
    // the box's present state.
    step([&] {
        chkReset->setChecked(m_repeater.ResetCycleEnabled());
        chkReset_Click();
    });
    step([&] { txtResetCycles->setText(QString::number(m_repeater.ResetCycleCount())); });
    step([&] {
        const qint32 on = m_repeater.SendCommandOn();
        // Guards the array index: any other stored value leaves the first timing option selected.
        if (on == 0 || on == 1) {
            optTiming[on]->setChecked(true);
            optTiming_Click(on);
        }
    });
    step([&] { optTarget[m_repeater.SendToAllSessions() ? 1 : 0]->setChecked(true); });
    step([&] { txtDataRX->setText(m_repeater.DataSendOn()); });
}

void frmCommandRepeaterConfig::Continuous(bool bState)
{
    // The group is exclusive, so checking one button clears the other; visibility is then read
    // back from the buttons rather than from bState.
    optContinuous[bState ? 0 : 1]->setChecked(true);
    const bool fixed = optContinuous[1]->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{txtCycles, lblCycle, udCycle, lblTotalCommands})
        w->setVisible(fixed);
}

void frmCommandRepeaterConfig::optContinuous_Click(int index)
{
    Continuous(index < 1);
}

void frmCommandRepeaterConfig::chkReset_Click()
{
    frameReset->setVisible(chkReset->isChecked());
}

// Enables the controls of the chosen timing option, greys the other option's edit box and moves
// the focus to the box now in use.
void frmCommandRepeaterConfig::optTiming_Click(int index)
{
    const bool onData = index == 1;
    lblDataRX->setEnabled(onData);
    txtDataRX->setEnabled(onData);
    lblDelay->setEnabled(index == 0);
    txtDelay->setEnabled(index == 0);
    UpDown2->setEnabled(index == 0);
    setBackColor(txtDataRX, txtDataRX->isEnabled() ? kWhite : kLightGrey);
    setBackColor(txtDelay, txtDelay->isEnabled() ? kWhite : kLightGrey);
    (index != 0 ? txtDataRX : txtDelay)->setFocus();
}

// Takes the count afresh instead of parsing the label's text, so it reflects the grid at the time
// of the click.
void frmCommandRepeaterConfig::lblTotalCommands_Click()
{
    txtCycles->setText(QString::number(commandCount()));
}

// Checks all three numbers before calling the first setter, so a refusal leaves every setting
// unchanged and the dialog open. The cycles box is checked and written even while continuous
// playback hides it.
void frmCommandRepeaterConfig::cmdOK_Click()
{
    const auto refuse = [](const QString &text) {
        ui::prompts().msgBox(text, ui::vbExclamation | ui::vbOKOnly, QStringLiteral("Warning"));
    };
    // Compares the value before rounding, so 49.6 is refused although it would round to 50. An
    // empty box reads as 0 and gets this message too.
    const std::optional<double> delayStart = leading(txtDelay->text());
    if (delayStart && *delayStart < 50) {
        refuse(QStringLiteral("Warning, the minimum delay allowed is 50 ms"));
        return;
    }
    const std::optional<qint32> cycles = wholeNumber(txtCycles->text());
    if (!cycles) {
        refuse(QStringLiteral("Warning, the number of cycles must be a whole number up to 2147483647"));
        return;
    }
    const std::optional<qint32> delay = wholeNumber(txtDelay->text());
    if (!delay) {
        refuse(QStringLiteral("Warning, the delay must be a whole number of ms up to 2147483647"));
        return;
    }
    // Unlike the other two boxes, this one uses just the number at the start of the text: "5x"
    // counts as 5 and an empty box as 0.
    const std::optional<double> resetStart = leading(txtResetCycles->text());
    const std::optional<qint32> reset = resetStart ? whole32(*resetStart) : std::nullopt;
    if (!reset) {
        refuse(QStringLiteral("Warning, the reset cycle count must be a whole number up to 2147483647"));
        return;
    }
    m_repeater.setCycles(*cycles);
    m_repeater.setDelay(*delay);
    m_repeater.setContinuous(optContinuous[0]->isChecked());
    m_repeater.setSendEntireList(optSendEntireList[0]->isChecked());
    m_repeater.setResetCycleEnabled(chkReset->isChecked());
    m_repeater.setResetCycleCount(*reset);
    m_repeater.setSendCommandOn(optTiming[0]->isChecked() ? 0 : 1);
    m_repeater.setDataSendOn(latin1::trimBlanks(txtDataRX->text()));
    m_repeater.setSendToAllSessions(optTarget[1]->isChecked());
    accept();
}

// Handles clicks on the total label, which has no clicked signal, and focus and typing in the
// three number boxes. Returning true swallows an event; false lets it go on to the control.
bool frmCommandRepeaterConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblTotalCommands) {
        if (event->type() == QEvent::MouseButtonRelease)
            lblTotalCommands_Click();
        return false;
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // After the event, so the click that brought the focus does not undo the selection.
        QPointer<QLineEdit> edit = box;
        // The guarded pointer covers a box deleted before the timer fires, and the dialog as
        // context cancels the call if the dialog itself is gone.
        QTimer::singleShot(0, this, [edit] {
            if (edit)
                edit->selectAll();
        });
    } else if (box != txtResetCycles) {
        // An answer from NumericFieldEvent is final; without one, a key press goes on to the
        // character filter below. The reset box skips both and accepts any typing.
        if (const std::optional<bool> handled = NumericFieldEvent(box, event, QString()))
            return *handled;
        if (event->type() != QEvent::KeyPress)
            return false;
        // Keys that produce no text, such as the arrows, pass through untouched.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.isEmpty())
            return false;
        // A result of 0 means the character is rejected, so the key press never reaches the box.
        return FilterNumericKey(std::int16_t(text.at(0).unicode()), QString()) == 0;
    }
    return false;
}

/*
 * Shows a session's own serial settings beside editable ones for a second port and switches pass
 * mode for the session's window. The constructor builds the controls and fills the lists;
 * OpenPassMode() then loads a session and must come before either button is used. Enable writes
 * the controls back into the session, applies it to the window found by the stored index and turns
 * pass mode on, while Disable only turns it off. Parity and flow control travel as list positions,
 * which serve as their codes.
 */
#include "session/connection/frmPassMode.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/ISessionDocument.h"
#include "session/connection/modComPort.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One heading over each column of settings.
const char *const kColumns[6] = {"Com Port:", "Baud Rate:", "Parity:", "Data:", "Stop:", "Flow Control:"};

// Row 1 is for the headings: both groups put their title in row 0 and their values in row 2.
void addColumnHeadings(QGridLayout *grid, QWidget *parent)
{
    for (int i = 0; i < 6; ++i)
        grid->addWidget(new QLabel(QString::fromLatin1(kColumns[i]), parent), 1, i);
}

// The position in the array is the code, so 2 gives "ODD". A code outside 0-4 gives an empty label
// instead of a read past the end.
QString parityName(int code)
{
    static const char *const names[] = {"NONE", "EVEN", "ODD", "MARK", "SPACE"};
    return code >= 0 && code <= 4 ? QString::fromLatin1(names[code]) : QString();
}

// Works like parityName() with codes 0-7: 2 gives "RTS/CTS (Hardware)".
QString flowName(int code)
{
    static const char *const names[] = {"NONE",    "XON/XOFF (Software)",   "RTS/CTS (Hardware)",
                                        "RTS/CTS and XON/XOFF", "DTR/DSR", "DTR/DSR and XON/XOFF",
                                        "CTS/DSR", "CTS/DSR and XON/XOFF"};
    return code >= 0 && code <= 7 ? QString::fromLatin1(names[code]) : QString();
}

// The combo's text set as typed: an entry of the list is selected, any other text shown.
void showText(QComboBox *combo, const QString &text)
{
    // setEditText has an effect only on an editable combo, so this function suits the four typed
    // boxes; parity and flow control are set by index instead.
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(text);
}

// Entering a prefix box selects its whole text.
class SelectingLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // Selecting is put off to the next event loop pass, because the mouse press that brought
        // the focus would otherwise place the caret and undo the selection.
        QTimer::singleShot(0, this, &QLineEdit::selectAll);
    }
};

} // namespace

frmPassMode::frmPassMode(QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Pass Mode Configuration"));
    auto *top = new QVBoxLayout(this);

    auto *input = new QGroupBox(QStringLiteral("Pass From (Input)"), this);
    auto *inputGrid = new QGridLayout(input);
    inputGrid->addWidget(new QLabel(QStringLiteral(" Serial Connection Settings:"), input), 0, 0, 1, 6);
    addColumnHeadings(inputGrid, input);
    for (int i = 0; i < 6; ++i) {
        lblInput[i] = new QLabel(input);
        inputGrid->addWidget(lblInput[i], 2, i);
    }
    top->addWidget(input);

    auto *output = new QGroupBox(QStringLiteral("Pass To (Output)"), this);
    auto *outputGrid = new QGridLayout(output);
    outputGrid->addWidget(new QLabel(QStringLiteral(" Please Enter Serial Connection Settings:"), output), 0, 0, 1, 6);
    addColumnHeadings(outputGrid, output);
    int column = 0;
    // The combos are made and placed from left to right, so this order must stay the same as that
    // of kColumns. The list holds addresses of the members, which lets the loop fill them.
    for (QComboBox **combo : {&cboPort, &cboBaud, &cboParity, &cboData, &cboStop, &cboFlow}) {
        *combo = new QComboBox(output);
        outputGrid->addWidget(*combo, 2, column++);
    }
    // Port, baud rate, data and stop bits accept values missing from the lists. Parity and flow
    // control stay closed because their index is what gets stored, and typed text would have none.
    for (QComboBox *typed : {cboPort, cboBaud, cboData, cboStop})
        typed->setEditable(true);
    sessionStep(*this, [&] { FillComPortList(cboPort); });
    FillBaudRateList(cboBaud);
    // The entries must stand in the order of parityName()'s codes, as the chosen index is saved as
    // the code; the flow control list needs the order of flowName() in the same way.
    FillParityList(cboParity);
    FillDataBitsList(cboData);
    FillStopBitsList(cboStop);
    FillFlowControlList(cboFlow);
    top->addWidget(output);

    auto *identify = new QGroupBox(QStringLiteral("Identify"), this);
    auto *identifyGrid = new QGridLayout(identify);
    chkIdentify = new QCheckBox(QStringLiteral("Enable Indentification Prefix Strings"), identify);
    identifyGrid->addWidget(chkIdentify, 0, 0, 1, 2);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    txtInputPrefix = new SelectingLineEdit(identify);
    txtOutputPrefix = new SelectingLineEdit(identify);
    txtInputPrefix->setFont(fixed);
    txtOutputPrefix->setFont(fixed);
    identifyGrid->addWidget(new QLabel(QStringLiteral("Add This Prefix to Data from Input Port:"), identify), 1, 0);
    identifyGrid->addWidget(txtInputPrefix, 1, 1);
    identifyGrid->addWidget(new QLabel(QStringLiteral("Add This Prefix to Data from Output Port:"), identify), 2, 0);
    identifyGrid->addWidget(txtOutputPrefix, 2, 1);
    top->addWidget(identify);
    connect(chkIdentify, &QCheckBox::toggled, this, &frmPassMode::applyIdentify);

    auto *buttons = new QHBoxLayout;
    cmdEnable = new QPushButton(QStringLiteral("&Enable Pass Mode"), this);
    cmdDisable = new QPushButton(QStringLiteral("&Disable Pass Mode"), this);
    // Buttons in a dialog are auto-default unless told otherwise, so Enter in a text field would
    // press one of them and switch pass mode by accident.
    cmdEnable->setAutoDefault(false);
    cmdDisable->setAutoDefault(false);
    buttons->addWidget(cmdEnable);
    buttons->addWidget(cmdDisable);
    top->addLayout(buttons);
    connect(cmdEnable, &QPushButton::clicked, this, &frmPassMode::cmdEnable_Click);
    connect(cmdDisable, &QPushButton::clicked, this, &frmPassMode::cmdDisable_Click);
}

frmPassMode::~frmPassMode() = default;

void frmPassMode::OpenPassMode(const SessionRef &session, qint32 documentIndex)
{
    // Stored before the test for a session, because cmdDisable_Click() needs the index alone.
    m_index = qint16(documentIndex);
    m_session = session;
    if (!m_session)
        return;
    clsSession &s = *m_session;
    setWindowTitle(QStringLiteral("Pass Mode Configuration: ") + s.sSessionName);
    lblInput[0]->setText(QStringLiteral("COM") + QString::number(s.ComPort));
    lblInput[1]->setText(QString::number(s.ComBaud));
    lblInput[2]->setText(parityName(s.ComParity));
    lblInput[3]->setText(QString::number(s.ComDataBits));
    lblInput[4]->setText(QString::number(s.ComStopBits));
    lblInput[5]->setText(flowName(s.ComFlowControl));
    // Port 0 marks a pass port that was never set. The first values go into the session itself,
    // not just into the controls, so they remain when the dialog is closed: a session at 9600 baud
    // gets COM1 at 9600.
    if (s.passComPort == 0) {
        s.passComPort = 1;
        s.passComBaud = s.ComBaud;
        s.passComParity = s.ComParity;
        s.passComStopBits = s.ComStopBits;
        s.passComDataBits = s.ComDataBits;
    }
    showText(cboPort, QStringLiteral("COM") + QString::number(s.passComPort));
    showText(cboBaud, QString::number(s.passComBaud));
    showText(cboData, QString::number(s.passComDataBits));
    showText(cboStop, QString::number(s.passComStopBits));
    // The code is used directly as the list position, so parity 1 selects the second entry.
    cboParity->setCurrentIndex(s.passComParity);
    cboFlow->setCurrentIndex(s.passComFlowControl);
    chkIdentify->setChecked(s.bEnablePassIdentify);
    // Called directly because toggled is emitted only on a change; a box already in the wanted
    // state would leave the prefix fields as they were.
    applyIdentify();
    // The default prefixes are only shown here; the session receives them when Enable is pressed.
    txtInputPrefix->setText(s.sPassInput.isEmpty() ? QStringLiteral("INP:") : s.sPassInput);
    txtOutputPrefix->setText(s.sPassOutput.isEmpty() ? QStringLiteral("OUT:") : s.sPassOutput);
}

void frmPassMode::applyIdentify()
{
    txtInputPrefix->setEnabled(chkIdentify->isChecked());
    txtOutputPrefix->setEnabled(chkIdentify->isChecked());
}

void frmPassMode::cmdEnable_Click()
{
    if (m_session) {
        clsSession &s = *m_session;
        s.bEnablePassIdentify = chkIdentify->isChecked();
        s.sPassInput = txtInputPrefix->text();
        s.sPassOutput = txtOutputPrefix->text();
        // "COM7" becomes "7" and then 7. Text that leaves no number gives 0, which the next
        // OpenPassMode() treats as a port never set.
        s.passComPort = qint16(QString(cboPort->currentText()).remove(QStringLiteral("COM")).trimmed().toInt());
        s.passComBaud = cboBaud->currentText().trimmed().toInt();
        s.passComDataBits = qint16(cboData->currentText().trimmed().toInt());
        s.passComStopBits = qint16(cboStop->currentText().trimmed().toInt());
        s.passComParity = qint16(cboParity->currentIndex());
        s.passComFlowControl = qint16(cboFlow->currentIndex());
        const SessionRef session = m_session;
        // The settings are applied before pass mode goes on, so that it starts with the values
        // just entered. Each call is a step of its own.
        sessionStep(*this, [&] { DocumentWindows.session(m_index).ApplySessionProperties(session); });
        sessionStep(*this, [&] { DocumentWindows.session(m_index).PASS_MODE(1); });
    }
    // Reached without a session too, so the dialog closes even when there was nothing to store.
    accept();
}

void frmPassMode::cmdDisable_Click()
{
    // Edits made in the controls are not written to the session on this path.
    sessionStep(*this, [&] { DocumentWindows.session(m_index).PASS_MODE(0); });
    accept();
}

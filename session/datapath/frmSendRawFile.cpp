#include "session/datapath/frmSendRawFile.h"

#include "foundation/modGeneric.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/ClosingButton.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

frmSendRawFile::frmSendRawFile(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Transmit Raw File"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *rateLine = new QHBoxLayout;
    txtBytes = new QLineEdit(this);
    txtThrottle = new QLineEdit(this);
    rateLine->addWidget(new QLabel(QStringLiteral("Transmit"), this));
    rateLine->addWidget(txtBytes);
    rateLine->addWidget(new QLabel(QStringLiteral("Bytes every "), this));
    rateLine->addWidget(txtThrottle);
    rateLine->addWidget(new QLabel(QStringLiteral("miliseconds"), this));
    layout->addLayout(rateLine);
    auto *grid = new QGridLayout;
    const char *captions[] = {"File:", "Total Bytes:", "Bytes Sent", "Remaining:", "Percentage:", "Rate (Bytes/sec.)",
                              "Estimated Time:"};
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
        lblInfo[size_t(i)] = new QLabel(this);
        grid->addWidget(lblInfo[size_t(i)], i, 1);
    }
    layout->addLayout(grid);
    progress = new QProgressBar(this);
    progress->setTextVisible(false);
    layout->addWidget(progress);
    auto *buttons = new QHBoxLayout;
    cmdStart = new QPushButton(QStringLiteral("&Start"), this);
    cmdStop = new QPushButton(QStringLiteral("Pause"), this);
    cmdReset = new QPushButton(QStringLiteral("&Reset"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    for (QPushButton *b : {cmdStart, cmdStop, cmdReset, cmdCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdStop->setEnabled(false);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    tmrProcess.setInterval(50);
    tmrProcess.setPrecise(true); // the pause between pieces is a least one
    connect(&tmrProcess, &clsTimer::Timer, this, &frmSendRawFile::tmrProcess_Timer);
    connect(cmdStart, &QPushButton::clicked, this, &frmSendRawFile::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmSendRawFile::cmdStop_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmSendRawFile::Reset);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    for (QLineEdit *box : {txtBytes, txtThrottle}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &frmSendRawFile::rateAndEstimate);
    }
}

void frmSendRawFile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Load();
}

void frmSendRawFile::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    Form_Unload();
}

void frmSendRawFile::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the button that closes the dialog (or stops what it does).
    if (event->key() == Qt::Key_Escape) {
        ui::pressClosingButton({cmdCancel});
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSendRawFile::closeEvent(QCloseEvent *event)
{
    // The dialog closes through its own buttons; a close box the window system shows
    // presses the same one as Esc.
    event->ignore();
    ui::pressClosingButton({cmdCancel});
}

bool frmSendRawFile::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, box, [box] {
            box->home(false);
            box->end(true);
        });
        return false;
    }
    if (const std::optional<bool> handled = NumericFieldEvent(box, event, QString()))
        return *handled;
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    int code = key->key() == Qt::Key_Backspace ? 8 : (key->text().isEmpty() ? -1 : int(key->text().at(0).unicode()));
    if (code < 0)
        return false; // keys without a character (arrows, Home) move the caret
    if (code > 0x7FFF)
        code = 0;
    return FilterNumericKey(std::int16_t(code), QString()) == 0;
}

qint64 frmSendRawFile::boxNumber(const QLineEdit *box)
{
    try {
        const double value = automation::leadingNumber(box->text());
        return value > 0 ? qint64(std::floor(value)) : 0;
    } catch (...) {
        return 0;
    }
}

void frmSendRawFile::Form_Load()
{
    m_loaded = true;
    txtBytes->setText(objPreferences.RawDataBytes >= 1 ? QString::number(objPreferences.RawDataBytes)
                                                        : QStringLiteral("10"));
    txtThrottle->setText(objPreferences.RawDataRate >= 1 ? QString::number(objPreferences.RawDataRate)
                                                          : QStringLiteral("100"));
    tmrProcess.setInterval(50);
    Reset();
}

void frmSendRawFile::Form_Unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    objPreferences.RawDataBytes = qint32(qMin<qint64>(boxNumber(txtBytes), INT32_MAX));
    objPreferences.RawDataRate = qint32(qMin<qint64>(boxNumber(txtThrottle), INT32_MAX));
    tmrProcess.setEnabled(false);
    closeFile();
}

void frmSendRawFile::Reset()
{
    closeFile();
    const QFileInfo file(RAWFile);
    lblInfo[0]->setText(file.fileName());
    m_fileLength = file.size();
    m_sent = 0;
    m_remaining = m_fileLength;
    progress->setRange(0, 1000);
    lblInfo[1]->setText(QString::number(m_fileLength));
    lblInfo[2]->setText(QStringLiteral("0"));
    lblInfo[3]->setText(QString::number(m_remaining));
    lblInfo[4]->setText(QStringLiteral("0%"));
    rateAndEstimate();
    progress->setValue(0);
    cmdStart->setEnabled(m_fileLength > 0);
}

void frmSendRawFile::rateAndEstimate()
{
    const qint64 interval = boxNumber(txtThrottle);
    const qint64 bytes = boxNumber(txtBytes);
    if (interval != 0)
        lblInfo[5]->setText(QString::number(qint64(std::floor(1000.0 / double(interval) * double(bytes)))));
    const qint64 rate = lblInfo[5]->text().toLongLong();
    if (rate != 0)
        lblInfo[6]->setText(QString::number(m_fileLength / rate));
}

void frmSendRawFile::cmdStart_Click()
{
    const qint64 interval = boxNumber(txtThrottle);
    m_perTick = boxNumber(txtBytes);
    if (!m_file.isOpen()) {
        m_file.setFileName(RAWFile);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            const QString reason = m_file.errorString();
            Reset();
            ui::prompts().msgBox(QStringLiteral("Unable to read the file ") + RAWFile + QStringLiteral(":\r\n") + reason,
                                 ui::vbCritical, QStringLiteral("File Error"));
            return;
        }
    }
    // 1 to 65535 ms; 0 gives no ticks; a larger number leaves the interval in force.
    if (interval >= 1 && interval <= 65535)
        tmrProcess.setInterval(qint32(interval));
    tmrProcess.setEnabled(interval != 0);
    cmdStart->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdReset->setEnabled(false);
    cmdStop->setEnabled(true);
    progress->setValue(0);
}

void frmSendRawFile::cmdStop_Click()
{
    stopped();
}

void frmSendRawFile::stopped()
{
    tmrProcess.setEnabled(false);
    cmdStart->setEnabled(true);
    cmdCancel->setEnabled(true);
    cmdReset->setEnabled(true);
    cmdStop->setEnabled(false);
}

void frmSendRawFile::tmrProcess_Timer()
{
    if (m_remaining > 0) {
        const qint64 chunk = qMin(m_perTick, m_remaining);
        const QByteArray bytes = m_file.read(chunk);
        if (bytes.size() < chunk) {
            const qint64 got = m_sent + qMax<qint64>(bytes.size(), 0);
            stopped();
            Reset();
            ui::prompts().msgBox(QStringLiteral("Unable to read the file ") + RAWFile
                                     + QStringLiteral(":\r\nit gave %1 of the %2 bytes it held at the reset.")
                                           .arg(got)
                                           .arg(m_fileLength),
                                 ui::vbCritical, QStringLiteral("File Error"));
            return;
        }
        m_sent += chunk;
        m_remaining = m_fileLength - m_sent;
        lblInfo[2]->setText(QString::number(m_sent));
        lblInfo[3]->setText(QString::number(m_remaining));
        const qint64 percent = m_fileLength > 0 ? m_sent * 100 / m_fileLength : 0;
        progress->setValue(m_fileLength > 0 ? int(m_sent * 1000 / m_fileLength) : 0);
        lblInfo[4]->setText(QString::number(percent) + QLatin1Char('%'));
        rateAndEstimate();
        if (!frm) {
            stopped();
            closeFile();
            return;
        }
        frm->SendRawData(QString::fromLatin1(bytes));
    }
    if (m_remaining < 1) {
        lblInfo[2]->setText(QString::number(m_sent));
        lblInfo[3]->setText(QString::number(m_remaining));
        progress->setValue(progress->maximum());
        lblInfo[4]->setText(QStringLiteral("100%"));
        lblInfo[6]->setText(QStringLiteral("0"));
        closeFile();
        stopped();
    }
}

void frmSendRawFile::closeFile()
{
    if (m_file.isOpen())
        m_file.close();
}

frmSendRawFile &SendRawFileDialog()
{
    static frmSendRawFile *dialog = new frmSendRawFile;
    return *dialog;
}

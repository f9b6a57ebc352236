#include "platform/transports/SerialControl.h"
#include "platform/transports/PacedReader.h"
#include "platform/transports/SerialPortMap.h"
#include "platform/transports/WriteOut.h"
#include "platform/ui/ModalWait.h"

#include <QMutex>
#include <QSerialPort>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace transports {

namespace {

// The path the port was opened with (QSerialPort keeps only its short name).
constexpr const char *kDeviceProperty = "zelmorDevicePath";

QMutex g_modemMutex;
QList<ModemDefinition> g_modems;
// Devices whose last hang-up the modem never answered: a call may still be up on them.
QSet<QString> g_callsMayBeUp;

const char *const kFailureResults[] = {
    "BUSY", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE", "NO ANSWER", "ERROR", "DELAYED",
    "BLACKLISTED",
};

// How long the modem may take to answer a command (ATH lets the line go first).
constexpr int kAnswerBoundMs = 5000;
// Read errors in a row, with nothing read between them, after which a device that does not
// report a hang-up counts as failed all the same.
constexpr int kPassingErrorLimit = 1000;

bool isFailureResult(const QByteArray &line)
{
    for (const char *r : kFailureResults)
        if (line == r)
            return true;
    return false;
}

// A modem set to numeric results (V0) answers with a code alone on its line: the code as
// the words it stands for. Codes 0-8 and the call-progress codes 24 and 32 are the same
// on every Hayes modem; the others from 9 up are its CONNECT codes at their speeds (the
// carrier, protocol and compression reports show only with W1/W2, which the dialler
// never sets). Any other line stays as it is.
QByteArray resultWords(const QByteArray &line)
{
    if (line.isEmpty() || line.size() > 3)
        return line;
    for (char c : line)
        if (c < '0' || c > '9')
            return line;
    static const char *const kWords[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "CONNECT 1200",
                                         "NO DIALTONE", "BUSY", "NO ANSWER"};
    const int code = line.toInt();
    if (code < 9)
        return kWords[code];
    if (code == 24)
        return "DELAYED";
    if (code == 32)
        return "BLACKLISTED";
    return "CONNECT";
}

// The value an init string gives register reg ("S0=2"), or -1 when it sets none.
int registerIn(const QString &init, const QString &reg)
{
    const QString key = reg + QLatin1Char('=');
    const int at = int(init.indexOf(key, 0, Qt::CaseInsensitive));
    if (at < 0)
        return -1;
    int i = at + int(key.size());
    int value = 0;
    bool any = false;
    while (i < init.size() && init[i].isDigit()) {
        value = value * 10 + init[i++].digitValue();
        any = true;
    }
    return any ? value : 0;
}

// A modem whose initialisation sets register S0 above 0 answers calls by itself.
bool answersByItself(const QString &init)
{
    return registerIn(init, QStringLiteral("S0")) > 0;
}

} // namespace

const QString SerialControl::DefaultAnswerCommand = QStringLiteral("ATA");
const QString SerialControl::DefaultInitCommand = QStringLiteral("ATE0L1M0Q0V1&C1&D2&S1S0=0");

SerialControl::SerialControl(QObject *parent)
    : QObject(parent)
    , m_lines(std::make_unique<TtySerialLines>())
    , m_transfer([this](const QByteArray &data) { writeNow(data); })
{
    connect(&m_transfer, &transfer::FileTransfer::transferEvent, this, &SerialControl::transferEvent);
    m_transfer.setLineHeld([this] { return outputPending(); });
    // A driver's queue drains without an event of its own: watched while a run goes on.
    m_drainWatch.setInterval(10);
    connect(&m_drainWatch, &QTimer::timeout, this, [this] {
        if (!m_port || !m_transfer.isRunning()) {
            m_drainWatch.stop();
            return;
        }
        m_transfer.lineTookMore();
    });
    m_reader = new PacedReader(
        this, [this] { return readingWaits(); }, [this](const QByteArray &data) { takeInput(data); });
    m_linePoll.setInterval(200);
    connect(&m_linePoll, &QTimer::timeout, this, &SerialControl::pollLines);
    m_dialTimer.setInterval(1000);
    connect(&m_dialTimer, &QTimer::timeout, this, &SerialControl::dialTick);
    m_hangUpTimer.setSingleShot(true);
    m_hangUpTimer.setTimerType(Qt::PreciseTimer); // the quiet before an escape is never cut short
    connect(&m_hangUpTimer, &QTimer::timeout, this, &SerialControl::hangUpStep);
}

SerialControl::~SerialControl()
{
    closePort();
}

void SerialControl::setInstalledModems(const QList<ModemDefinition> &modems)
{
    QMutexLocker lock(&g_modemMutex);
    g_modems = modems;
}

QList<ModemDefinition> SerialControl::installedModems()
{
    QMutexLocker lock(&g_modemMutex);
    return g_modems;
}

void SerialControl::setLineSignals(std::unique_ptr<SerialLines> lines)
{
    m_lines = std::move(lines);
    m_lines->attach(m_port ? int(m_port->handle()) : -1);
}

// The error text of a device that went away while open: what happened, in a user's words.
static QString vanishedDeviceText(const QString &device, const QString &systemText)
{
    QString text = QStringLiteral("The serial device %1 was removed or stopped answering.").arg(device);
    if (!systemText.isEmpty())
        text += QStringLiteral(" (System message: %1)").arg(systemText);
    return text;
}

bool SerialControl::fail(Error error, const QString &text)
{
    m_lastError = error;
    m_lastErrorText = text;
    return false;
}

bool SerialControl::setSettings(const QString &text)
{
    const QStringList f = text.split(',');
    if (f.size() != 4)
        return fail(InvalidSettings, QStringLiteral("Invalid settings: %1").arg(text));
    int baud = m_baud;
    if (!f[0].trimmed().isEmpty()) {
        bool ok = false;
        baud = f[0].trimmed().toInt(&ok);
        if (!ok || baud <= 0)
            return fail(InvalidSettings, QStringLiteral("Invalid baud rate: %1").arg(f[0]));
    }
    const QString parity = f[1].trimmed().toLower();
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        return fail(InvalidSettings, QStringLiteral("Invalid parity: %1").arg(f[1]));
    bool ok = false;
    const int dataBits = f[2].trimmed().toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8)
        return fail(InvalidSettings,
                    QStringLiteral("%1 data bits are not supported by the serial driver").arg(f[2]));
    const int stopBits = f[3].trimmed().toInt(&ok);
    if (!ok || (stopBits != 1 && stopBits != 2))
        return fail(InvalidSettings, QStringLiteral("Invalid stop bits: %1").arg(f[3]));
    m_baud = baud;
    m_parity = parity[0].toLatin1();
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    return !m_port || applySettings();
}

QString SerialControl::settings() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(m_baud).arg(QChar(m_parity)).arg(m_dataBits).arg(m_stopBits);
}

bool SerialControl::applySettings()
{
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (m_parity) {
    case 'e': parity = QSerialPort::EvenParity; break;
    case 'o': parity = QSerialPort::OddParity; break;
    case 'm': parity = QSerialPort::MarkParity; break;
    case 's': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    const bool ok = m_port->setBaudRate(m_baud) && m_port->setParity(parity)
                    && m_port->setDataBits(QSerialPort::DataBits(m_dataBits))
                    && m_port->setStopBits(m_stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (!ok)
        return fail(InvalidSettings, QStringLiteral("The port refused the settings %1: %2")
                                         .arg(settings(), m_port->errorString()));
    return true;
}

bool SerialControl::setHandshaking(int code)
{
    if (code < 0 || code > 7)
        return fail(InvalidSettings, QStringLiteral("Invalid flow control: %1").arg(code));
    m_handshaking = code;
    return !m_port || applyHandshaking();
}

bool SerialControl::applyHandshaking()
{
    const bool hardware = m_handshaking == 2 || m_handshaking == 3 || m_handshaking == 6
                          || m_handshaking == 7;
    const bool software = m_handshaking % 2 == 1;
    if (!m_port->setFlowControl(hardware ? QSerialPort::HardwareControl
                                         : (software ? QSerialPort::SoftwareControl
                                                     : QSerialPort::NoFlowControl)))
        return fail(InvalidSettings, m_port->errorString());
    if (hardware && software) {
        termios t {};
        const int fd = int(m_port->handle());
        if (tcgetattr(fd, &t) != 0)
            return fail(InvalidSettings, QStringLiteral("Cannot read the line settings"));
        t.c_iflag |= IXON | IXOFF;
        if (tcsetattr(fd, TCSANOW, &t) != 0)
            return fail(InvalidSettings, QStringLiteral("Cannot set XON/XOFF"));
    }
    return true;
}

void SerialControl::setDtr(bool on)
{
    m_dtr = on;
    if (m_port)
        m_lines->setDtr(on || m_handshaking == 4 || m_handshaking == 5);
}

void SerialControl::setRts(bool on)
{
    m_rts = on;
    if (m_port)
        m_lines->setRts(on);
}

void SerialControl::setBreakState(bool on)
{
    m_break = on;
    if (m_port)
        m_lines->setBreak(on);
}

QString SerialControl::modemName() const
{
    const QList<ModemDefinition> modems = installedModems();
    return m_modemIndex >= 0 && m_modemIndex < modems.size() ? modems[m_modemIndex].name : QString();
}

int SerialControl::modemCount() const
{
    return int(installedModems().size());
}

bool SerialControl::isPortOpen() const
{
    return m_port && m_port->isOpen();
}

bool SerialControl::setPortOpen(bool open)
{
    m_lastError = NoError;
    m_lastErrorText.clear();
    if (!open) {
        closePort();
        return true;
    }
    closePort();

    QString device;
    m_modemInit.clear();
    if (m_lineMode == LineModem) {
        const QList<ModemDefinition> modems = installedModems();
        if (modems.isEmpty())
            return fail(ModemNotFound, QStringLiteral("No modem is configured"));
        if (m_modemIndex < 0 || m_modemIndex >= modems.size())
            return fail(ModemNotFound, QStringLiteral("No modem is selected (%1 configured)").arg(modems.size()));
        device = modems[m_modemIndex].device;
        if (modems[m_modemIndex].baudRate > 0)
            m_baud = modems[m_modemIndex].baudRate;
        m_modemInit = modems[m_modemIndex].initString;
    } else {
        device = SerialPortMap::devicePath(m_portNumber);
        if (device.isEmpty())
            return fail(InvalidPortNumber, QStringLiteral("COM%1 names no serial device").arg(m_portNumber));
    }

    m_port = new QSerialPort(device, this);
    m_port->setProperty(kDeviceProperty, device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const bool inUse = m_port->error() == QSerialPort::PermissionError
                           && m_port->errorString().contains(QLatin1String("lock"), Qt::CaseInsensitive);
        const QString why = m_port->errorString();
        delete m_port;
        m_port = nullptr;
        if (inUse)
            return fail(PortInUse, QStringLiteral("Port %1 is already in use").arg(device));
        return fail(InvalidPortNumber, QStringLiteral("Cannot open %1: %2").arg(device, why));
    }
    m_lines->attach(int(m_port->handle()));
    if (!applySettings() || !applyHandshaking()) {
        const int error = m_lastError;
        const QString text = m_lastErrorText;
        closePort();
        return fail(Error(error), text);
    }
    if (m_lineMode == LineRs485 && !m_lines->setRs485(true)) {
        closePort();
        return fail(Rs485Unsupported,
                    QStringLiteral("%1 has no RS-485 mode").arg(device));
    }
    setDtr(m_dtr);
    setRts(m_rts);
    m_port->clear();
    m_droppedInput = 0;
    m_reader->attach(m_port);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onPortError(int(e)); });
    // The line's quiet, for the escape of a hang-up, counts from the last byte that went.
    m_lastWrite.start();
    connect(m_port, &QSerialPort::bytesWritten, this, [this] {
        m_lastWrite.start();
        m_transfer.lineTookMore();
    });
    m_lastInputs = m_lines->inputs();
    m_linePoll.start();
    return true;
}

void SerialControl::closePort()
{
    if (m_transfer.isRunning()) {
        // A run ends by what it got: every byte the line still holds reaches it first, and
        // a file whose data and end arrived before the line went is a file received.
        if (m_port)
            m_reader->drain();
        m_transfer.lineClosed();
    }
    m_linePoll.stop();
    m_dialTimer.stop();
    m_hangUpTimer.stop();
    m_drainWatch.stop();
    if (m_dialState == DialHangingUp && m_port) {
        // The port closes before the modem said the call ended (the owner's bound ran out,
        // or the device went): told by hangUpUnanswered(), not by dialEnded().
        noteHangUpOutcome(false);
    }
    m_dialAfterHangUp = false;
    m_dialState = DialIdle;
    m_carrier = false;
    // What the last connection left unread is not the next one's.
    m_input.clear();
    m_modemLine.clear();
    m_carrierTail.clear();
    m_lineFeedAfterConnect = false;
    m_passingErrors = 0;
    if (!m_port)
        return;
    m_lines->attach(-1);
    m_reader->detach();
    QSerialPort *port = m_port;
    m_port = nullptr;
    port->disconnect(this);
    port->flush(); // what was written goes out before the port closes
    port->close();
    ui::releaseLater(port);
}

QByteArray SerialControl::readInput()
{
    QByteArray out;
    out.swap(m_input);
    m_reader->resume();
    return out;
}

bool SerialControl::send(const QByteArray &data)
{
    // Nothing may break the quiet around the escape of a hang-up.
    if (!isPortOpen() || m_dialState == DialHangingUp)
        return false;
    return m_port->write(data) == data.size();
}

void SerialControl::flush(QDeadlineTimer deadline)
{
    if (!isPortOpen())
        return;
    const QPointer<QSerialPort> port = m_port;
    const qint64 before = port->bytesToWrite();
    const QSerialPort::SerialPortError errorBefore = port->error();
    writeOut(*port, deadline);
    if (port->bytesToWrite() < before) {
        // What the port's bytesWritten would have done (its signals were held).
        m_lastWrite.start();
        QMetaObject::invokeMethod(this, [this, port] {
            if (port && port == m_port)
                m_transfer.lineTookMore();
        }, Qt::QueuedConnection);
    }
    if (const int error = port->error(); error != errorBefore && error != QSerialPort::NoError) {
        QMetaObject::invokeMethod(this, [this, port, error] {
            if (port && port == m_port)
                onPortError(error);
        }, Qt::QueuedConnection);
    }
}

qint64 SerialControl::outputPending() const
{
    if (!m_port || !m_port->isOpen())
        return 0;
    int queued = 0;
    if (::ioctl(int(m_port->handle()), TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    return m_port->bytesToWrite() + queued;
}

QString SerialControl::devicePath() const
{
    return m_port ? m_port->property(kDeviceProperty).toString() : QString();
}

void SerialControl::dropTransferOutput()
{
    // The port's buffer, and the device's queue (tcflush) where the driver allows it. The
    // run learns how much went, so that its cancel meets the far end where it reads. A run
    // telling the far end of its cancel keeps what it wrote for that.
    if (m_port && m_transfer.isRunning() && !m_transfer.cancelling()) {
        const qint64 held = outputPending();
        m_port->clear(QSerialPort::Output);
        m_transfer.outputDropped(held);
    }
}

bool SerialControl::carrierPresent()
{
    const SerialLines::Inputs in = m_lines->inputs();
    return in.known ? in.dcd : m_carrier;
}

void SerialControl::writeNow(const QByteArray &data)
{
    if (!m_port)
        return;
    // Straight to the device while nothing waits before it (the descriptor does not
    // block); what it does not take now goes after, by the port's own writing.
    qsizetype done = 0;
    if (m_port->bytesToWrite() == 0) {
        const int fd = int(m_port->handle());
        while (done < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        if (done > 0)
            m_lastWrite.start();
    }
    if (done < data.size())
        m_port->write(data.constData() + done, data.size() - done);
}

bool SerialControl::carrierDetect()
{
    const SerialLines::Inputs in = m_lines->inputs();
    if (in.known)
        return in.dcd;
    if (m_dialState != DialIdle || m_carrier)
        return m_carrier;
    return isPortOpen();
}

void SerialControl::raiseCommEvent(int code)
{
    m_commEventCode = code;
    emit commEvent();
}

void SerialControl::takeInput(QByteArray data)
{
    if (!m_port || data.isEmpty())
        return;
    m_passingErrors = 0;
    // Once a hang-up has begun, what comes is the modem's answer, even while a run that was
    // stopped for it is still ending.
    if (m_transfer.isRunning() && m_dialState != DialHangingUp) {
        m_transfer.feed(data);
        return;
    }
    if (m_dialState != DialIdle && m_dialState != DialConnected) {
        // The modem's answers to the dialler are not session data; what follows the line
        // that connected the call is.
        data = takeModemLines(data);
        if (data.isEmpty())
            return;
    } else if (m_lineFeedAfterConnect) {
        m_lineFeedAfterConnect = false;
        if (data.startsWith('\n'))
            data.remove(0, 1);
        if (data.isEmpty())
            return;
    }
    keepInput(data);
    const bool carrierLost = m_dialState == DialConnected && !m_lines->inputs().known && sawNoCarrier(data);
    if (m_eventChar >= 0 && data.contains(char(m_eventChar)))
        raiseCommEvent(EV_EVENT_CHAR);
    else
        raiseCommEvent(EV_RX_CHAR);
    // Told last: the window reads what came with the loss before it ends the call.
    if (carrierLost && m_dialState == DialConnected) {
        m_carrier = false;
        raiseCommEvent(EV_CD);
    }
}

bool SerialControl::holdsSenderBack() const
{
    // Codes 0 and 4 run without flow control (see setHandshaking).
    return m_handshaking != 0 && m_handshaking != 4;
}

bool SerialControl::readingWaits() const
{
    // A transfer and the dialler take every byte as it comes.
    if (m_transfer.isRunning() || dialBusy())
        return false;
    // A reader that takes the input is waited for, with room left for the next read: the
    // device holds its writer back meanwhile, and nothing is dropped.
    if (m_inputTaken && m_inputTaken())
        return m_input.size() + PacedReader::BlockSize + 1 > MaxWaitingInput;
    // Nobody takes it: a line that can hold its sender back is not read while a block waits
    // unread; one that cannot is read on, into a bounded input (keepInput).
    return holdsSenderBack() && m_input.size() >= PacedReader::BlockSize;
}

void SerialControl::keepInput(const QByteArray &data)
{
    const qint64 room = std::max<qint64>(0, MaxWaitingInput - m_input.size());
    if (data.size() <= room) {
        m_input.append(data);
        return;
    }
    m_input.append(data.first(room));
    m_droppedInput += data.size() - room;
    emit inputDropped(m_droppedInput);
}

QByteArray SerialControl::takeModemLines(const QByteArray &data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n') {
            m_modemLine.append(c);
            continue;
        }
        const QByteArray line = m_modemLine.trimmed();
        m_modemLine.clear();
        if (!line.isEmpty())
            handleModemLine(line);
        if (m_dialState == DialConnected) {
            qsizetype from = i + 1;
            if (c == '\r') {
                // The line's LF belongs to it, in this read or at the start of the next.
                if (from == data.size())
                    m_lineFeedAfterConnect = true;
                else if (data.at(from) == '\n')
                    ++from;
            }
            return data.mid(from);
        }
        if (m_dialState == DialIdle)
            break;
    }
    return {};
}

bool SerialControl::sawNoCarrier(const QByteArray &data)
{
    static constexpr QByteArrayView kNoCarrier("NO CARRIER");
    // The text may arrive split over reads: look across the seam with the previous read.
    const QByteArray seam = m_carrierTail + data.left(kNoCarrier.size() - 1);
    const bool seen = seam.contains(kNoCarrier) || data.contains(kNoCarrier);
    const qsizetype keep = kNoCarrier.size() - 1;
    if (seen)
        m_carrierTail.clear();
    else
        m_carrierTail = data.size() >= keep ? data.right(keep) : seam.right(keep);
    return seen;
}

bool SerialControl::passingError(int error) const
{
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return false;
    // A read that found the bytes it had been told of gone (another reader took them) ends
    // with EAGAIN, or with nothing read and whatever errno held. A device that went away (an
    // adapter unplugged, the far end of a pty closed) shows a hang-up on its descriptor.
    pollfd line {int(m_port->handle()), POLLIN, 0};
    const bool gone = ::poll(&line, 1, 0) < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL));
    return !gone && m_passingErrors < kPassingErrorLimit;
}

void SerialControl::onPortError(int error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (m_port && passingError(error)) {
        // Another process read the tty for a moment: the device is there, read on.
        ++m_passingErrors;
        m_port->clearError();
        m_reader->rearm();
        return;
    }
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError) {
        // The device went away (an adapter unplugged, the far end of a pty gone): close it
        // so the notifier stops, and tell the window once.
        // The system's own words ("Inappropriate ioctl for device") do not tell a user what
        // happened: say it, and keep them behind for whoever looks closer.
        const QString device = m_port ? m_port->property(kDeviceProperty).toString() : QString();
        const QString why = m_port ? m_port->errorString() : QString();
        const bool wasReading = error != QSerialPort::WriteError;
        const bool hangingUp = m_dialState == DialHangingUp;
        closePort();
        fail(DeviceError, vanishedDeviceText(device, why));
        if (hangingUp)
            emit dialEnded(); // nothing is left to hang up (closing the port said so)
        raiseCommEvent(wasReading ? SCOMM_ER_RXFAILED : SCOMM_ER_TXFAILED);
    }
}

void SerialControl::pollLines()
{
    const SerialLines::Inputs in = m_lines->inputs();
    if (!in.known)
        return;
    const SerialLines::Inputs was = m_lastInputs;
    m_lastInputs = in;
    if (in.dcd != was.dcd) {
        if (m_dialState == DialConnected && !in.dcd)
            m_carrier = false;
        raiseCommEvent(EV_CD);
    }
    if (in.cts != was.cts)
        raiseCommEvent(EV_CTS);
    if (in.dsr != was.dsr)
        raiseCommEvent(EV_DSR);
    if (in.ri && !was.ri)
        raiseCommEvent(EV_RING);
}

// --- the dialler -------------------------------------------------------------------------

void SerialControl::setAnswerCommand(const QString &command)
{
    m_answerCommand = command.isEmpty() ? DefaultAnswerCommand : command;
}

void SerialControl::setInitCommand(const QString &command)
{
    m_initCommand = command.isEmpty() ? DefaultInitCommand : command;
}

QString SerialControl::initForDial() const
{
    return m_lineMode == LineModem && !m_modemInit.isEmpty() ? m_modemInit : m_initCommand;
}

int SerialControl::escapeGuardTime() const
{
    const int s12 = registerIn(initForDial(), QStringLiteral("S12"));
    return s12 >= 0 ? s12 * 20 : m_guardMs;
}

// A good deal longer than the guard time: the modem's clock and ours differ, and a byte
// handed to the device is on its way for a moment yet.
int SerialControl::escapeQuietTime() const
{
    const int guard = escapeGuardTime();
    return guard + guard / 4 + 100;
}

int SerialControl::hangUpTimeLimit() const
{
    // The quiet, the escape's wait, the same again for its second time, and ATH's answer.
    return 2 * (escapeQuietTime() + escapeGuardTime() + kAnswerBoundMs) + kAnswerBoundMs;
}

int SerialControl::quietLeftBeforeEscape() const
{
    return int(qMax<qint64>(0, escapeQuietTime() - m_lastWrite.elapsed()));
}

bool SerialControl::setDialActive(bool active)
{
    if (!active) {
        if (m_dialState == DialConnected) {
            startHangUp();
        } else if (m_dialState == DialHangingUp && m_dialAfterHangUp) {
            // A dial cancelled while the modem was being freed for it.
            m_hangUpTimer.stop();
            m_dialAfterHangUp = false;
            m_dialState = DialIdle;
            emit dialEnded();
        } else if (m_dialState != DialIdle && m_dialState != DialHangingUp) {
            // Any character aborts a dial in progress.
            m_dialTimer.stop();
            m_dialState = DialIdle;
            if (isPortOpen()) {
                m_port->write("\r");
                m_port->write("ATH\r");
            }
            emit dialEnded();
        }
        return true;
    }
    if (!isPortOpen())
        return fail(InvalidPortNumber, QStringLiteral("The port is not open"));
    startDial();
    return true;
}

void SerialControl::sendCommand(const QString &command)
{
    if (isPortOpen())
        m_port->write(command.toLatin1() + '\r');
}

void SerialControl::startDial()
{
    m_hangUpTimer.stop();
    m_failureText.clear();
    m_modemLine.clear();
    m_input.clear();
    m_lineFeedAfterConnect = false;
    m_listening = m_lineMode == LineModem && m_phoneNumber.trimmed().isEmpty();
    if (m_lineMode == LineModem && !m_listening)
        m_dialCommand = QStringLiteral("ATDT") + m_phoneNumber;
    m_dialClock.start();
    if (callMayBeUp(devicePath())) {
        // The last hang-up on this device had no answer: the modem may still be in a call,
        // where an init string would go as data. It is hung up first.
        m_dialAfterHangUp = true;
        m_dialState = DialHangingUp;
        m_hangUpUnanswered = false;
        m_escapeRepeated = false;
        m_hangUpPhase = QuietBeforeEscape;
        m_hangUpTimer.start(quietLeftBeforeEscape());
        return;
    }
    sendInit();
}

void SerialControl::sendInit()
{
    m_modemLine.clear();
    m_dialTimer.start();
    m_dialState = DialInit;
    const QString init = initForDial();
    if (init.isEmpty()) {
        handleModemLine("OK");
        return;
    }
    sendCommand(init);
}

void SerialControl::handleModemLine(const QByteArray &text)
{
    QByteArray line = resultWords(text);
    if (m_dialState == DialHangingUp) {
        // A far end that echoes the call's data sends the escape back before the modem's
        // answer to it, on the same line when the answer is a bare code ("+++0"): what
        // follows the escape is the answer.
        const qsizetype escape = text.lastIndexOf("+++");
        if (escape >= 0 && escape + 3 < text.size())
            line = resultWords(text.mid(escape + 3).trimmed());
    }
    switch (m_dialState) {
    case DialInit:
        if (line == "OK") {
            if (m_listening) {
                m_dialState = DialListening;
            } else {
                m_dialState = DialDialing;
                sendCommand(m_dialCommand);
            }
        } else if (line == "ERROR") {
            dialFailed(QStringLiteral("The modem refused the init string %1 (ERROR)").arg(initForDial()));
        }
        break;
    case DialDialing:
    case DialAnswering:
        if (line.startsWith("CONNECT")) {
            m_dialState = DialConnected;
            m_carrier = true;
            m_carrierTail.clear();
            m_dialTimer.stop();
            emit modemEvent(ModemConnected, remainingSeconds());
        } else if (isFailureResult(line)) {
            dialFailed(QString::fromLatin1(line));
        }
        break;
    case DialListening:
        if (line == "RING") {
            emit modemEvent(ModemRing, remainingSeconds());
            if (m_dialState == DialListening && !answersByItself(initForDial())) {
                m_dialState = DialAnswering;
                sendCommand(m_answerCommand);
            }
        } else if (line.startsWith("CONNECT")) {
            m_dialState = DialAnswering;
            handleModemLine(line);
        }
        break;
    case DialHangingUp:
        if (line == "NO CARRIER")
            endHangUp(true); // the call ended meanwhile: nothing is left to hang up
        else if (m_hangUpPhase == AwaitEscapeAnswer && line == "OK")
            sendHangUpCommand();
        else if (m_hangUpPhase == AwaitHangUpAnswer && (line == "OK" || isFailureResult(line)))
            endHangUp(true); // the modem reads commands again: the call is not left in data mode
        break;
    case DialIdle:
    case DialConnected:
        break;
    }
}

void SerialControl::dialFailed(const QString &text)
{
    m_failureText = text;
    m_dialState = DialIdle;
    m_dialTimer.stop();
    emit modemEvent(ModemDialFailed, remainingSeconds());
}

int SerialControl::remainingSeconds() const
{
    const qint64 left = qint64(m_dialTimeout) - m_dialClock.elapsed() / 1000;
    return int(qMax<qint64>(0, left));
}

void SerialControl::dialTick()
{
    if (m_dialState == DialIdle || m_dialState == DialConnected || m_dialState == DialHangingUp) {
        m_dialTimer.stop();
        return;
    }
    if (m_dialClock.elapsed() >= qint64(m_dialTimeout) * 1000) {
        if (isPortOpen())
            m_port->write("\r");
        dialFailed(m_listening ? QStringLiteral("No call before the time-out")
                               : QStringLiteral("NO ANSWER"));
    }
}

bool SerialControl::callMayBeUp(const QString &device)
{
    QMutexLocker lock(&g_modemMutex);
    return g_callsMayBeUp.contains(device);
}

void SerialControl::startHangUp()
{
    m_dialTimer.stop();
    m_dialState = DialHangingUp;
    m_hangUpUnanswered = false;
    m_escapeRepeated = false;
    if (!isPortOpen() || !carrierPresent()) {
        // The modem has let the line go already (NO CARRIER): no escape is needed.
        endHangUp(true);
        return;
    }
    m_hangUpPhase = QuietBeforeEscape;
    // Bytes still waiting to go (in the port's buffer or the device driver's) count as going
    // now; on a line that has been quiet long enough the escape goes at once.
    if (outputPending() > 0)
        m_lastWrite.start();
    m_hangUpTimer.start(quietLeftBeforeEscape());
}

void SerialControl::hangUpStep()
{
    if (m_dialState != DialHangingUp || !isPortOpen()) {
        endHangUp(false);
        return;
    }
    switch (m_hangUpPhase) {
    case QuietBeforeEscape:
        // What went meanwhile (a transfer's cancel), or what the line still carries, needs
        // its own quiet after it.
        if (outputPending() > 0)
            m_lastWrite.start();
        if (const int left = quietLeftBeforeEscape(); left > 0) {
            m_hangUpTimer.start(left);
            break;
        }
        m_modemLine.clear(); // what follows is the modem's
        m_port->write("+++");
        m_hangUpPhase = AwaitEscapeAnswer;
        // The modem answers once the guard time after the escape has passed.
        m_hangUpTimer.start(escapeGuardTime() + kAnswerBoundMs);
        break;
    case AwaitEscapeAnswer:
        if (!m_escapeRepeated) {
            // No OK: the modem may have heard the line busy just before the escape (a device
            // that carries what it holds after we stopped writing). The line has been quiet
            // since: the escape once more.
            m_escapeRepeated = true;
            m_hangUpPhase = QuietBeforeEscape;
            m_hangUpTimer.start(quietLeftBeforeEscape());
            break;
        }
        // Still no OK (a modem set to keep quiet, Q1): the guard time has passed, ATH goes
        // anyway.
        sendHangUpCommand();
        break;
    case AwaitHangUpAnswer:
        endHangUp(false);
        break;
    }
}

void SerialControl::sendHangUpCommand()
{
    m_modemLine.clear();
    sendCommand(QStringLiteral("ATH"));
    m_hangUpPhase = AwaitHangUpAnswer;
    m_hangUpTimer.start(kAnswerBoundMs);
}

bool SerialControl::noteHangUpOutcome(bool answered)
{
    if (!answered && m_port) {
        // A carrier the device reports gone is the modem's word too.
        const SerialLines::Inputs in = m_lines->inputs();
        answered = in.known && !in.dcd;
    }
    if (const QString device = devicePath(); !device.isEmpty()) {
        QMutexLocker lock(&g_modemMutex);
        if (answered)
            g_callsMayBeUp.remove(device);
        else
            g_callsMayBeUp.insert(device);
    }
    m_hangUpUnanswered = !answered;
    if (!answered)
        m_failureText = QStringLiteral("The modem did not answer the hang-up: the call may still be up");
    return answered;
}

void SerialControl::endHangUp(bool answered)
{
    m_hangUpTimer.stop();
    const bool ended = m_dialState == DialHangingUp;
    if (ended)
        answered = noteHangUpOutcome(answered);
    m_dialState = DialIdle;
    m_carrier = false;
    if (!ended)
        return;
    if (std::exchange(m_dialAfterHangUp, false)) {
        // The hang-up before a dial: the dial goes on once the modem is free.
        m_hangUpUnanswered = false;
        if (answered) {
            sendInit();
        } else {
            m_failureText = QStringLiteral("The modem answered neither the escape nor ATH: a call may still be up");
            emit modemEvent(ModemDialFailed, remainingSeconds());
        }
        return;
    }
    emit dialEnded();
}

// --- file transfer -----------------------------------------------------------------------

bool SerialControl::setSending(bool on)
{
    return startOrStopTransfer(true, on);
}

bool SerialControl::setReceiving(bool on)
{
    return startOrStopTransfer(false, on);
}

bool SerialControl::startOrStopTransfer(bool sendingRun, bool on)
{
    if (on && !isPortOpen()) {
        const QString why = QStringLiteral("The port is not open");
        m_transfer.refuse(why);
        return fail(InvalidPortNumber, why);
    }
    // What an aborted or failed run left in the line (the far end's last blocks, our
    // cancel's echo) would be taken as the start of this one.
    if (on && !m_transfer.isRunning() && m_transfer.lastRunBroken())
        m_port->clear();
    if (!on && (sendingRun ? m_transfer.sending() : m_transfer.receiving()))
        dropTransferOutput();
    if (!(sendingRun ? m_transfer.setSending(on) : m_transfer.setReceiving(on)))
        return fail(InvalidSettings, m_transfer.lastErrorText());
    // Reading may have stopped while a block of unread session data waited: the run takes
    // whatever the line brings from now on.
    if (on) {
        m_reader->readBlock();
        if (m_transfer.isRunning())
            m_drainWatch.start();
    }
    return true;
}

void SerialControl::setTransferBusy(bool busy)
{
    if (busy)
        return;
    // A run whose line has gone already ends by what it received (closePort): stopping it
    // now would report a file that arrived whole as interrupted.
    if (isPortOpen()) {
        dropTransferOutput();
        m_transfer.abort();
    }
    setDialActive(false);
}

} // namespace transports

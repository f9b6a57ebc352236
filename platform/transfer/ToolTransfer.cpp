#include "platform/transfer/ToolTransfer.h"
#include "platform/process/ChildDescriptors.h"
#include "platform/transfer/TransferProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace transfer {

namespace {

constexpr char kCan = 0x18;
constexpr char kNak = 0x15;
constexpr char kAck = 0x06;

// What lrzsz sends to cancel a transfer: CANs, then as many backspaces.
QByteArray lrzszCancel()
{
    return QByteArray(10, kCan) + QByteArray(10, char(0x08));
}

// How long the far end may stay silent after our cancel before the run takes it as told:
// an XMODEM receiver inside a block waits for the rest (a second with lrzsz), then for the
// line's quiet, before its NAK; a KERMIT one answers at once or not at all.
constexpr int kBlockQuietMs = 3000;
constexpr int kKermitQuietMs = 1500;
constexpr int kSettleBoundMs = 15000;
// Answers to the far end's packets after the cancel, at most.
constexpr int kMostAnswers = 4;

} // namespace

ToolTransfer::ToolTransfer(Writer writer, QObject *parent)
    : TransferEngine(std::move(writer), parent)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ToolTransfer::onStatus);
    connect(&m_process, &QProcess::finished, this, &ToolTransfer::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            setFailure(QStringLiteral("Cannot start %1: %2").arg(m_process.program(), m_process.errorString()));
            endRun(false, 0);
        }
    });
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &ToolTransfer::pollReceived);
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(3000);
    connect(&m_killTimer, &QTimer::timeout, &m_process, &QProcess::kill);
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        // Our cancel may still be on its way: the far end's quiet counts once it has gone.
        if (m_settling && lineHeld() > 0)
            m_quiet.start();
        else
            settled();
    });
    m_settleBound.setSingleShot(true);
    m_settleBound.setInterval(kSettleBoundMs);
    connect(&m_settleBound, &QTimer::timeout, this, &ToolTransfer::settled);
}

ToolTransfer::~ToolTransfer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    closeToolLine();
}

void ToolTransfer::closeToolLine()
{
    delete m_toolReadable;
    delete m_toolWritable;
    m_toolReadable = m_toolWritable = nullptr;
    if (m_toolLine >= 0)
        ::close(m_toolLine);
    m_toolLine = -1;
    m_toTool.clear();
}

bool ToolTransfer::handles(int protocol)
{
    switch (protocol) {
    case TransferProtocol::Xmodem:
    case TransferProtocol::XmodemCrc:
    case TransferProtocol::Xmodem1K:
    case TransferProtocol::Ymodem:
    case TransferProtocol::Zmodem:
    case TransferProtocol::ZmodemSave:
    case TransferProtocol::Kermit:
        return true;
    default:
        return false;
    }
}

bool ToolTransfer::isKermit() const
{
    return m_job.protocol == TransferProtocol::Kermit;
}

bool ToolTransfer::start(const TransferJob &job, QString *error)
{
    m_job = job;
    m_aborted = false;
    m_resume = job.protocol == TransferProtocol::ZmodemSave && !job.sending;
    m_fileHeader = ZmodemFileHeader();
    m_statusBuffer.clear();
    m_problem.clear();
    m_lastRetry.clear();
    m_sendIndex = -1;
    m_sendDoneReported = false;
    m_sent = m_sentShown = m_sentTotal = m_receivedTotal = 0;
    m_receivingName.clear();
    m_fileHeaders = 0;
    m_writeFailed = false;
    m_failedAt = m_receivedSeen = 0;
    m_written = m_dropped = 0;
    m_ourPackets = KermitPackets();
    m_farPackets = KermitPackets();
    m_ourRecent.clear();
    m_ourLongest = 0;
    m_farLast.reset();
    m_farSpokeLast = false;
    m_initAsked = 0;
    m_initOurs = false;
    m_blockCheck = 1;
    m_settling = false;
    m_answers = 0;
    m_farCan = false;
    m_toolEnded = false;

    const int p = job.protocol;
    QString program;
    QStringList args;
    QString workDir;
    if (job.sending) {
        if (job.files.isEmpty()) {
            if (error)
                *error = QStringLiteral("No file to send");
            return false;
        }
        QStringList files = job.files;
        switch (p) {
        case TransferProtocol::Zmodem: program = "sz"; args = {"-b", "-vv"}; break;
        case TransferProtocol::ZmodemSave: program = "sz"; args = {"-b", "-r", "-vv"}; break;
        case TransferProtocol::Ymodem: program = "sb"; args = {"-b", "-k", "-vv"}; break;
        case TransferProtocol::Kermit: program = "gkermit"; args = {"-X", "-i", "-s"}; break;
        default:
            // XMODEM carries one file.
            program = "sx";
            args = {"-b", "-vv"};
            if (p == TransferProtocol::Xmodem1K)
                args << "-k";
            files = files.mid(0, 1);
            break;
        }
        if (!isKermit())
            args << "--";
        args << files;
        workDir = QFileInfo(files.first()).absolutePath();
    } else if (TransferProtocol::carriesNames(p)) {
        if (!m_folder.open(job.receiveFolder, error))
            return false;
        workDir = m_folder.workPath();
        switch (p) {
        // lrzsz refuses names with "../" or a leading "/" by itself; whatever else arrives
        // in the work folder is moved out under a confined name.
        case TransferProtocol::Zmodem: program = "rz"; args = {"-b", "-vv"}; break;
        case TransferProtocol::ZmodemSave: program = "rz"; args = {"-b", "-r", "-vv"}; break;
        case TransferProtocol::Ymodem: program = "rb"; args = {"-b", "-vv"}; break;
        default: program = "gkermit"; args = {"-X", "-i", "-K", "-r"}; break;
        }
    } else {
        const QFileInfo target(job.receiveFile);
        if (job.receiveFile.trimmed().isEmpty() || !m_folder.open(target.absolutePath(), error)) {
            if (error && job.receiveFile.trimmed().isEmpty())
                *error = QStringLiteral("No file to receive into");
            return false;
        }
        workDir = m_folder.workPath();
        program = "rx";
        args = {"-b", "-vv"};
        if (p != TransferProtocol::Xmodem)
            args << "-c";
        args << "--" << "incoming";
        m_receivingName = QStringLiteral("incoming");
    }

    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The transfer program %1 is not installed").arg(program);
        return false;
    }
    // The tool's standard input and output are both its end of one socket pair (a socket,
    // so that writing to a tool that has gone raises no signal); the other end is ours.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        if (error)
            *error = QStringLiteral("Cannot connect the transfer program: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    closeToolLine();
    m_inputEnded = false;
    m_toolOutputEnded = false;
    m_waitingForLine = false;
    m_toolLine = ends[0];
    ::fcntl(m_toolLine, F_SETFL, ::fcntl(m_toolLine, F_GETFL) | O_NONBLOCK);
    m_toolReadable = new QSocketNotifier(m_toolLine, QSocketNotifier::Read, this);
    connect(m_toolReadable, &QSocketNotifier::activated, this, &ToolTransfer::onOutput);
    m_toolWritable = new QSocketNotifier(m_toolLine, QSocketNotifier::Write, this);
    m_toolWritable->setEnabled(false);
    connect(m_toolWritable, &QSocketNotifier::activated, this, &ToolTransfer::writeToTool);
    const int toolEnd = ends[1];
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([toolEnd] {
        ::dup2(toolEnd, STDIN_FILENO);
        ::dup2(toolEnd, STDOUT_FILENO);
        // Every descriptor above the standard streams closes at the exec, including any the
        // program inherited from whoever started it (ours are close-on-exec already), so the
        // helper holds no connection it knows nothing of.
        ChildDescriptors::closeAboveStandardStreamsOnExec();
    });

    begin();
    if (job.sending)
        sendFileBegins(0);
    else if (!TransferProtocol::carriesNames(p))
        setCurrentFile(job.receiveFile, 0);
    m_process.setWorkingDirectory(workDir);
    m_process.start(path, args);
    ::close(toolEnd);
    m_poll.start();
    return true;
}

void ToolTransfer::feed(const QByteArray &data)
{
    if (m_aborted) {
        // The tool is ending: what the far end says now is its answer to our cancel.
        if (m_settling)
            settleFeed(data);
        return;
    }
    if (m_process.state() == QProcess::NotRunning || m_toolLine < 0 || m_inputEnded)
        return;
    if (isKermit())
        kermitFromFar(data);
    if (m_resume) {
        // The receiver must find the partial file when it reads the header: copied in now.
        for (const QString &name : m_fileHeader.feed(data))
            m_folder.prepareResume(name);
    }
    m_toTool += data;
    writeToTool();
}

void ToolTransfer::writeToTool()
{
    while (!m_toTool.isEmpty() && m_toolLine >= 0) {
        const ssize_t n = ::send(m_toolLine, m_toTool.constData(), size_t(m_toTool.size()), MSG_NOSIGNAL);
        if (n > 0) {
            m_toTool.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_toolWritable->setEnabled(true); // the rest when the tool has read on
            return;
        }
        m_toTool.clear(); // the tool closed its input: nothing more reaches it
    }
    if (m_toolWritable)
        m_toolWritable->setEnabled(false);
    if (m_inputEnded && m_toolLine >= 0)
        ::shutdown(m_toolLine, SHUT_WR);
}

void ToolTransfer::lineClosed()
{
    if (m_settling) {
        settled(); // nothing more reaches the far end
        return;
    }
    if (!isRunning() || m_aborted || m_inputEnded)
        return;
    m_inputEnded = true;
    writeToTool();
    m_killTimer.start();
}

void ToolTransfer::abort()
{
    stop(QStringLiteral("Aborted"));
}

void ToolTransfer::outputDropped(qint64 bytes)
{
    if (isRunning() && !m_aborted)
        m_dropped += qMax<qint64>(0, bytes);
}

void ToolTransfer::stop(const QString &why)
{
    if (!isRunning() || m_aborted)
        return;
    m_aborted = true;
    setFailure(why);
    cancelFarEnd();
    m_process.terminate();
    m_killTimer.start();
}

void ToolTransfer::cancelFarEnd()
{
    const int p = m_job.protocol;
    if (p == TransferProtocol::Zmodem || p == TransferProtocol::ZmodemSave) {
        write(lrzszCancel());
        return;
    }
    m_settling = true;
    m_answers = 0;
    m_farCan = false;
    m_quiet.setInterval(isKermit() ? kKermitQuietMs : kBlockQuietMs);
    m_settleBound.start();
    settleWrite(isKermit() ? kermitCancel() : lrzszCancel());
}

QByteArray ToolTransfer::kermitCancel() const
{
    static const QByteArray text = QByteArrayLiteral("Canceled");
    // How far the far end got in what the tool wrote: the line dropped the rest. The packet
    // it is left inside is completed with its own bytes, so that it reads the error packet
    // as the next one.
    const qint64 reached = m_written - m_dropped;
    const KermitPackets::Packet *inHand = nullptr;
    for (const KermitPackets::Packet &p : m_ourRecent) {
        if (p.start < reached)
            inHand = &p;
    }
    int seq = inHand ? KermitPackets::nextSeq(*inHand) : 0;
    QByteArray out;
    if (inHand && reached < inHand->end())
        out = inHand->bytes.mid(reached - inHand->start) + '\r';
    if (m_farSpokeLast && m_farLast) {
        // The far end answered our last packet, which it has whole: nothing of ours is in
        // its way.
        seq = KermitPackets::answerSeq(*m_farLast);
    } else if (m_ourLongest > out.size()) {
        // A line may drop what it held without telling (a pty does): whatever packet the
        // far end is inside, these bytes complete it (no SOH among them, so the far end then
        // waits for the next packet's start).
        out += QByteArray(m_ourLongest - out.size(), 'X');
    }
    return out + KermitPackets::errorPacket(seq, text, m_blockCheck);
}

void ToolTransfer::settleWrite(const QByteArray &data)
{
    write(data);
    m_quiet.start();
}

void ToolTransfer::settleFeed(const QByteArray &data)
{
    m_quiet.start();
    if (isKermit()) {
        for (const KermitPackets::Packet &p : m_farPackets.feed(data)) {
            if (p.type == 'E') {
                settled(); // the far end gave up, and said so
                return;
            }
            // It answered something else first, or never read ours: answer this packet.
            if (m_answers++ < kMostAnswers)
                settleWrite(KermitPackets::errorPacket(KermitPackets::answerSeq(p), "Canceled", m_blockCheck));
        }
        return;
    }
    bool answer = false;
    for (char c : data) {
        if (c == kCan && m_farCan) {
            settled(); // the receiver cancelled too: it read ours
            return;
        }
        m_farCan = c == kCan;
        // A receiver asks for a block with these, each time at a block's start.
        if (m_job.sending && (c == kNak || c == kAck || c == 'C'))
            answer = true;
    }
    if (answer && m_answers++ < kMostAnswers)
        settleWrite(lrzszCancel());
}

void ToolTransfer::settled()
{
    if (!m_settling)
        return;
    m_settling = false;
    m_quiet.stop();
    m_settleBound.stop();
    if (m_toolEnded)
        endAfterTool();
}

// What the tool has written, up to limit bytes.
QByteArray ToolTransfer::readFromTool(qsizetype limit)
{
    QByteArray data;
    char buffer[65536];
    while (m_toolLine >= 0 && data.size() < limit) {
        const size_t want = size_t(qMin<qsizetype>(qsizetype(sizeof buffer), limit - data.size()));
        const ssize_t n = ::recv(m_toolLine, buffer, want, 0);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            m_toolOutputEnded = true; // the tool closed its output
            if (m_toolReadable)
                m_toolReadable->setEnabled(false);
        }
        break;
    }
    return data;
}

// What the tool has written goes on at once, a bounded share per turn (the notifier comes
// back for the rest), and only while the line has room: otherwise the notifier rests until
// the line has carried more, and the tool waits in its write. After an abort the cancel was
// the last word: the tool's own output is dropped.
void ToolTransfer::onOutput()
{
    constexpr qsizetype kPerTurn = 256 * 1024;
    qsizetype taken = 0;
    while (taken < kPerTurn && !m_toolOutputEnded && m_toolLine >= 0) {
        if (!m_aborted && !lineHasRoom()) {
            m_waitingForLine = true;
            if (m_toolReadable)
                m_toolReadable->setEnabled(false);
            return;
        }
        const QByteArray data = readFromTool(TransferEngine::LineAhead);
        if (data.isEmpty())
            return;
        taken += data.size();
        passOn(data);
    }
}

void ToolTransfer::lineTookMore()
{
    if (m_job.sending && isRunning())
        reportSent();
    if (!m_waitingForLine || !lineHasRoom())
        return;
    m_waitingForLine = false;
    if (m_toolReadable && !m_toolOutputEnded)
        m_toolReadable->setEnabled(true);
}

void ToolTransfer::passOn(const QByteArray &data)
{
    if (data.isEmpty() || m_aborted)
        return;
    if (isKermit())
        kermitFromUs(data);
    write(data);
    m_written += data.size();
}

void ToolTransfer::onStatus()
{
    m_statusBuffer += m_process.readAllStandardError();
    qsizetype from = 0;
    for (qsizetype i = 0; i < m_statusBuffer.size(); ++i) {
        const char c = m_statusBuffer[i];
        if (c == '\r' || c == '\n') {
            const QString line = QString::fromLatin1(m_statusBuffer.mid(from, i - from)).trimmed();
            if (!line.isEmpty())
                statusLine(line);
            from = i + 1;
        }
    }
    m_statusBuffer.remove(0, from);
}

void ToolTransfer::statusLine(const QString &line)
{
    // lrzsz names its complaints after itself ("rz:\tSecurity Violation"), beside its news
    // ("rx: ready to receive f", "rx: f removed."), and says what went wrong with a block
    // as "Retry 1: Sender Cancelled". The first complaint, else the last such word, says why
    // a run failed.
    const QString tool = QFileInfo(m_process.program()).fileName() + ':';
    if (m_problem.isEmpty() && line.startsWith(tool)) {
        const QString said = line.mid(tool.size()).trimmed();
        if (!said.startsWith(QLatin1String("ready to receive")) && !said.endsWith(QLatin1String(" removed.")))
            m_problem = said;
    }
    static const QRegularExpression sending(QStringLiteral("^Sending:? (.+?)(, \\d+ blocks.*)?$"));
    static const QRegularExpression bytesSent(QStringLiteral("^Bytes Sent:\\s*(\\d+)"));
    static const QRegularExpression sectors(QStringLiteral("sectors/kbytes sent:\\s*(\\d+)/"));
    static const QRegularExpression receiving(QStringLiteral("^Receiving: (.+)$"));

    if (m_job.sending) {
        QRegularExpressionMatch m = sending.match(line);
        if (m.hasMatch()) {
            sendFileBegins(m_fileHeaders++);
            return;
        }
        m = bytesSent.match(line);
        if (m.hasMatch()) {
            m_sent = qMax(m_sent, qMin(m.captured(1).toLongLong(), currentFileSize()));
            reportSent();
            return;
        }
        m = sectors.match(line);
        if (m.hasMatch()) {
            m_sent = qMax(m_sent, qMin(m.captured(1).toLongLong() * 128, currentFileSize()));
            reportSent();
            return;
        }
    } else {
        const QRegularExpressionMatch m = receiving.match(line);
        if (m.hasMatch()) {
            receiveFileBegins(m.captured(1));
            return;
        }
    }
    if (line.startsWith(QLatin1String("Retry "))) {
        m_lastRetry = line.section(':', 1).trimmed();
        report(Retrying, m_job.sending ? m_sentShown : receivedSoFar());
    }
}

void ToolTransfer::sendFileBegins(int index)
{
    if (index > m_sendIndex && m_sendIndex >= 0 && !m_sendDoneReported)
        sendFileDone();
    if (index >= m_job.files.size() || index == m_sendIndex)
        return;
    m_sendIndex = index;
    m_sendDoneReported = false;
    m_sent = m_sentShown = 0;
    const QString file = m_job.files[index];
    setCurrentFile(file, QFileInfo(file).size());
}

void ToolTransfer::sendFileDone()
{
    if (m_sendIndex < 0 || m_sendDoneReported)
        return;
    m_sendDoneReported = true;
    m_sentTotal += currentFileSize();
    m_sentShown = currentFileSize();
    progress(Transmitting, currentFileSize(), true);
    fileDone(FileSent, currentFile(), currentFileSize());
}

void ToolTransfer::receiveFileBegins(const QString &name)
{
    keepFinishedFiles(name);
    m_receivingName = name;
    setCurrentFile(m_folder.folder() + '/' + ReceiveFolder::confinedName(name), 0);
}

void ToolTransfer::keepFinishedFiles(const QString &except)
{
    for (const QString &rel : m_folder.pendingFiles()) {
        if (rel == except)
            continue;
        const QString kept = m_folder.keepReceived(rel);
        if (kept.isEmpty())
            continue;
        const qint64 size = QFileInfo(kept).size();
        m_receivedTotal += size;
        progress(Receiving, size, true);
        fileDone(FileReceived, kept, size);
    }
}

qint64 ToolTransfer::receivedSoFar() const
{
    if (!m_receivingName.isEmpty())
        return QFileInfo(m_folder.workPath() + '/' + m_receivingName).size();
    const QStringList pending = m_folder.pendingFiles();
    return pending.isEmpty() ? 0 : QFileInfo(m_folder.workPath() + '/' + pending.last()).size();
}

void ToolTransfer::pollReceived()
{
    if (!isRunning() || m_aborted)
        return;
    if (m_job.sending) {
        reportSent();
        return;
    }
    const qint64 received = receivedSoFar();
    m_receivedSeen = received;
    // The tool goes on reading what the far end sends when its writes fail, and says so
    // only at the file's end: a full disk stops the run now, and the far end with it.
    if (noRoomLeft()) {
        m_writeFailed = true;
        m_failedAt = received;
        stop(QStringLiteral("Cannot write into %1: %2").arg(m_folder.folder(), QString::fromLocal8Bit(strerror(ENOSPC))));
        return;
    }
    progress(Receiving, received);
}

bool ToolTransfer::noRoomLeft() const
{
    // The blocks the tool may still take (it runs as we do: root takes the reserved ones).
    struct statvfs disk {};
    const QString work = m_folder.workPath();
    if (work.isEmpty() || ::statvfs(QFile::encodeName(work).constData(), &disk) != 0)
        return false;
    return (::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) == 0;
}

qint64 ToolTransfer::sentOverLine() const
{
    // lrzsz counts what it has written; KERMIT's count is what we took from the tool.
    // Neither has crossed the line while it waits unread or in the line.
    qint64 notYet = lineHeld();
    int unread = 0;
    if (!isKermit() && m_toolLine >= 0 && ::ioctl(m_toolLine, FIONREAD, &unread) == 0)
        notYet += unread;
    return qBound<qint64>(0, m_sent - notYet, currentFileSize());
}

void ToolTransfer::reportSent()
{
    // After an abort what the tool had written and the line had not taken is dropped: the
    // tool's count goes on to include it, and the shown figure stays at what the line took.
    if (m_sendDoneReported || m_aborted)
        return;
    m_sentShown = qMax(m_sentShown, sentOverLine());
    progress(Transmitting, m_sentShown);
}

void ToolTransfer::kermitInit(const KermitPackets::Packet &p, bool ours)
{
    // The send-init packet asks for a block check, its acknowledgement (packet 0) answers
    // with the one the other end asks for; the two agree, or type 1 is used.
    if (p.type == 'S' || p.type == 'I') {
        m_initAsked = p.blockCheckAsked();
        m_initOurs = ours;
        m_blockCheck = 1;
    } else if (p.type == 'Y' && p.seq == 0 && m_initAsked && ours != m_initOurs) {
        m_blockCheck = p.blockCheckAsked() == m_initAsked ? m_initAsked - '0' : 1;
        m_initAsked = 0;
    }
}

void ToolTransfer::kermitFromUs(const QByteArray &data)
{
    for (const KermitPackets::Packet &p : m_ourPackets.feed(data)) {
        kermitInit(p, true);
        m_ourLongest = qMax(m_ourLongest, qint64(p.bytes.size()) + 1); // and its end of line
        m_ourRecent.append(p);
        if (m_ourRecent.size() > 8)
            m_ourRecent.removeFirst();
        m_farSpokeLast = false;
        if (m_job.sending && p.type == 'F')
            sendFileBegins(m_fileHeaders++);
    }
    if (m_job.sending)
        m_sent += data.size();
}

void ToolTransfer::kermitFromFar(const QByteArray &data)
{
    for (const KermitPackets::Packet &p : m_farPackets.feed(data)) {
        kermitInit(p, false);
        m_farLast = p;
        m_farSpokeLast = true;
        // The receiver has not seen this header yet: everything in the work folder is
        // complete.
        if (!m_job.sending && p.type == 'F' && m_fileHeaders++ > 0)
            keepFinishedFiles(QString());
    }
}

void ToolTransfer::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_poll.stop();
    m_killTimer.stop();
    passOn(readFromTool(std::numeric_limits<qsizetype>::max()));
    closeToolLine();
    onStatus();
    if (!isRunning())
        return;
    m_toolEnded = true;
    m_exitCode = exitCode;
    m_exitStatus = status;
    // A tool that gave up by itself while receiving may have met a full disk.
    if (!m_aborted && !m_job.sending && (status != QProcess::NormalExit || exitCode != 0) && noRoomLeft()) {
        m_writeFailed = true;
        m_failedAt = qMax(receivedSoFar(), m_receivedSeen); // the tool may have removed it
        setFailure(QStringLiteral("Cannot write into %1: %2")
                       .arg(m_folder.folder(), QString::fromLocal8Bit(strerror(ENOSPC))));
    }
    if (!m_settling)
        endAfterTool();
}

void ToolTransfer::endAfterTool()
{
    if (!isRunning())
        return;
    const int exitCode = m_exitCode;
    const QProcess::ExitStatus status = m_exitStatus;
    const bool ok = !m_aborted && status == QProcess::NormalExit && exitCode == 0;
    if (!ok) {
        const QString program = QFileInfo(m_process.program()).fileName();
        QString why = status == QProcess::NormalExit
                          ? QStringLiteral("%1 ended with exit code %2").arg(program).arg(exitCode)
                          : QStringLiteral("%1 stopped").arg(program);
        const QString problem = m_problem.isEmpty() ? m_lastRetry : m_problem;
        if (!problem.isEmpty())
            why += QStringLiteral(": ") + problem;
        setFailure(why);
    }

    if (m_job.sending) {
        if (ok) {
            sendFileDone();
            endRun(true, m_sentTotal);
        } else {
            endRun(false, m_sentShown);
        }
        return;
    }

    if (m_writeFailed) {
        // What could not be written whole is not kept: the file in hand goes, and the report
        // says how much of it had come.
        if (!m_receivingName.isEmpty())
            QFile::remove(m_folder.workPath() + '/' + m_receivingName);
        keepFinishedFiles(m_receivingName);
        endRun(false, m_failedAt);
        return;
    }
    if (!TransferProtocol::carriesNames(m_job.protocol)) {
        // The file the user chose (or a name of its own beside it): the partial file of a
        // failed run is kept too.
        const qint64 size = QFileInfo(m_folder.workPath() + "/incoming").size();
        const QString kept = placeReceivedFile(QStringLiteral("incoming"));
        setCurrentFile(kept.isEmpty() ? m_job.receiveFile : kept, size);
        if (ok && !kept.isEmpty()) {
            progress(Receiving, size, true);
            fileDone(FileReceived, kept, size);
            endRun(true, size);
        } else {
            endRun(false, kept.isEmpty() ? 0 : size);
        }
        return;
    }

    if (ok) {
        keepFinishedFiles(QString());
        endRun(true, m_receivedTotal);
        return;
    }
    // The files before the one in hand were kept as they completed; the one in hand is kept
    // as far as it came, and named in the report.
    qint64 partial = 0;
    for (const QString &rel : m_folder.pendingFiles()) {
        const QString kept = m_folder.keepReceived(rel);
        if (!kept.isEmpty()) {
            partial = QFileInfo(kept).size();
            setCurrentFile(kept, partial);
        }
    }
    endRun(false, partial);
}

} // namespace transfer

/*
 * Runs a block protocol in both directions as a state machine driven by feed(), two timers and
 * lineTookMore(). A sender waits for the receiver's letter, then sends one block per
 * acknowledgement or, when streaming(), as many as the line has room for. A receiver collects
 * bytes in m_buffer, cuts whole blocks from it and writes them to a work file, which keepOutput()
 * moves to its place at EOT. Errors, cancels and most timeouts meet in fail(), which stops the
 * timers, keeps a partial file and ends the run.
 */
#include "platform/transfer/BlockTransfer.h"
#include "platform/transfer/TransferProtocol.h"

#include <QFileInfo>

namespace transfer {

namespace {

constexpr char SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;
constexpr char SUB = 0x1a;
constexpr int kMaxRetries = 10;
constexpr int kBlocksPerTurn = 32;

// Header bytes and their block sizes; SOH and STX are those of XMODEM.
struct Header { char byte; int size; };
constexpr Header kHeaders[] = {
    {SOH, 128}, {STX, 1024}, {0x0e, 512}, {0x0f, 2048}, {0x10, 8192}, {0x12, 32768}, {0x14, 65536},
};

// Zero means that the byte opens no known block; receiverInput() relies on this to skip noise.
int sizeOfHeader(char byte)
{
    for (const Header &h : kHeaders)
        if (h.byte == byte)
            return h.size;
    return 0;
}

char headerOfSize(int size)
{
    for (const Header &h : kHeaders)
        if (h.size == size)
            return h.byte;
    return STX;
}

} // namespace

BlockTransfer::BlockTransfer(Writer writer, QObject *parent)
    : TransferEngine(std::move(writer), parent)
{
    // m_timer is one-shot and is restarted by each accepted step, while m_asker repeats until the
    // first block arrives.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BlockTransfer::onTimeout);
    m_asker.setInterval(3000);
    connect(&m_asker, &QTimer::timeout, this, &BlockTransfer::askForBlocks);
}

bool BlockTransfer::handles(int protocol)
{
    return protocol == TransferProtocol::YmodemG || TransferProtocol::extendedBlockSize(protocol) > 0;
}

void BlockTransfer::setTimeouts(int startSeconds, int blockSeconds)
{
    m_startSeconds = startSeconds;
    m_blockSeconds = blockSeconds;
}

// Bitwise CRC-16 with polynomial 0x1021, high bit first, starting from zero. The single byte 0x01
// enters as 0x0100, seven shifts make it 0x8000, and the eighth shifts that bit out and leaves
// 0x1021.
quint16 BlockTransfer::crc16(const char *data, qsizetype size)
{
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint16(uchar(data[i])) << 8;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

bool BlockTransfer::streaming() const
{
    return m_job.protocol == TransferProtocol::YmodemG;
}

bool BlockTransfer::start(const TransferJob &job, QString *error)
{
    m_job = job;
    m_blockSize = streaming() ? 1024 : TransferProtocol::extendedBlockSize(job.protocol);
    m_retries = m_cans = 0;
    m_waitingForLine = false;
    m_total = 0;
    m_buffer.clear();
    if (job.sending) {
        if (job.files.isEmpty()) {
            if (error)
                *error = QStringLiteral("No file to send");
            return false;
        }
        // Every file is checked before begin(), so one missing file refuses the whole batch and
        // not just its own turn.
        for (const QString &f : job.files) {
            if (!QFileInfo(f).isFile()) {
                if (error)
                    *error = QStringLiteral("Cannot read %1").arg(f);
                return false;
            }
        }
        // Without a header block there is nothing to separate files, so only the first one is
        // sent.
        if (!streaming())
            m_job.files = job.files.mid(0, 1);
        m_fileIndex = -1;
        begin();
        openNextFile();
        m_state = WaitStart;
    } else {
        const QString folder = streaming() ? job.receiveFolder
                                           : QFileInfo(job.receiveFile).absolutePath();
        if (!streaming() && job.receiveFile.trimmed().isEmpty()) {
            if (error)
                *error = QStringLiteral("No file to receive into");
            return false;
        }
        if (!m_folder.open(folder, error))
            return false;
        m_inFile = false;
        m_wholeSoFar = true;
        // Block 0 is the header in YMODEM-G; XMODEM data starts directly at block 1.
        m_expected = streaming() ? 0 : 1;
        begin();
        // XMODEM brings no name, so its work file is opened now; a streamed file is opened when
        // its header arrives.
        if (!streaming()) {
            m_outName = QStringLiteral("incoming");
            m_out.setFileName(m_folder.workPath() + '/' + m_outName);
            m_out.open(QIODevice::WriteOnly);
            m_inFile = true;
            setCurrentFile(job.receiveFile, 0);
        }
        m_state = ReceiveBlocks;
        m_asks = 0;
        askForBlocks();
        m_asker.start();
    }
    m_timer.start(m_startSeconds * 1000);
    return true;
}

bool BlockTransfer::openNextFile()
{
    m_in.close();
    ++m_fileIndex;
    // Past the last file the index stays equal to the list's size, which is how sendHeaderBlock()
    // knows to send the closing header.
    if (m_fileIndex >= m_job.files.size())
        return false;
    m_in.setFileName(m_job.files[m_fileIndex]);
    m_in.open(QIODevice::ReadOnly);
    m_offset = 0;
    m_blockNumber = 1;
    setCurrentFile(m_in.fileName(), m_in.size());
    return true;
}

// Layout: header byte, number, inverted number, payload, CRC with its high byte first, hence
// payload plus 5 bytes. Only the low eight bits of the number travel: block 257 goes out as 0x01
// followed by 0xfe.
QByteArray BlockTransfer::block(int number, const QByteArray &payload) const
{
    const int size = payload.size();
    QByteArray b;
    b.reserve(size + 5);
    b += size == 128 ? SOH : headerOfSize(size);
    b += char(number & 0xff);
    b += char(~number & 0xff);
    b += payload;
    const quint16 crc = crc16(payload.constData(), size);
    b += char(crc >> 8);
    b += char(crc & 0xff);
    return b;
}

void BlockTransfer::sendHeaderBlock()
{
    // Left empty after the last file, so the block is 128 NULs, the sign that the batch is over.
    // Otherwise a 300-byte a.txt gives its name, a NUL, the digits 300 and NULs up to 128 bytes.
    QByteArray payload;
    if (m_fileIndex < m_job.files.size()) {
        const QFileInfo info(m_in.fileName());
        payload = info.fileName().toUtf8() + '\0' + QByteArray::number(info.size());
    }
    payload.append(QByteArray(128 - qMin<qsizetype>(payload.size(), 128), '\0'));
    write(block(0, payload.left(128)));
}

void BlockTransfer::sendDataBlock()
{
    QByteArray payload = m_in.read(m_blockSize);
    // Counts file bytes only, without the padding. With 1024-byte blocks a 1500-byte file ends in
    // a block of 476 bytes and 548 SUBs, and the offset is still 1500.
    m_offset += payload.size();
    if (payload.size() < m_blockSize)
        payload.append(QByteArray(m_blockSize - payload.size(), SUB));
    // The finished block is kept so that a NAK can be answered with the same bytes, without moving
    // back in the file.
    m_lastBlock = block(m_blockNumber++, payload);
    write(m_lastBlock);
}

void BlockTransfer::sendNextOrEnd()
{
    // An empty file is at its end from the start, so it goes out as a lone EOT.
    if (m_in.atEnd()) {
        write(QByteArray(1, EOT));
        m_state = WaitEotAck;
    } else {
        sendDataBlock();
        m_state = WaitBlockAck;
    }
}

void BlockTransfer::streamSome()
{
    // A queued call can arrive after the run has failed or ended; the state tells it to do
    // nothing.
    if (m_state != Streaming)
        return;
    // Blocks go while the line has room; what it still holds is not shown as sent.
    for (int i = 0; i < kBlocksPerTurn && !m_in.atEnd() && lineHasRoom(); ++i)
        sendDataBlock();
    progress(Transmitting, qMax<qint64>(0, m_offset - lineHeld()));
    if (m_in.atEnd()) {
        write(QByteArray(1, EOT));
        m_state = WaitEotAck;
        // The answer timer was stopped while blocks streamed, since none of them is answered; EOT
        // is the first thing that is.
        m_timer.start(m_blockSeconds * 1000);
        return;
    }
    // With room left, the next share waits for a new turn of the event loop, so a long file does
    // not block it. Without room, lineTookMore() is the one that continues.
    if (lineHasRoom())
        QTimer::singleShot(0, this, &BlockTransfer::streamSome);
    else
        m_waitingForLine = true;
}

void BlockTransfer::lineTookMore()
{
    if (!m_waitingForLine || !lineHasRoom())
        return;
    m_waitingForLine = false;
    streamSome();
}

void BlockTransfer::feed(const QByteArray &data)
{
    if (!isRunning())
        return;
    if (m_state == ReceiveBlocks) {
        // Blocks may arrive split or joined over several calls, so the receiver has to collect
        // them, while a sender can take the far end's answers one byte at a time.
        m_buffer += data;
        receiverInput();
        return;
    }
    for (char c : data) {
        if (!isRunning())
            return;
        senderByte(c);
    }
}

void BlockTransfer::senderByte(char c)
{
    if (c == CAN) {
        // It takes two CANs in a row to cancel, since a single one may be noise; any other byte
        // resets the count.
        if (++m_cans >= 2)
            fail(false, QStringLiteral("Cancelled by the far end"));
        return;
    }
    m_cans = 0;
    switch (m_state) {
    case WaitStart:
        if (streaming() && c == 'G') {
            sendHeaderBlock();
            m_state = WaitDataStart;
        } else if (!streaming() && c == 'C') {
            sendNextOrEnd();
        } else {
            // Unexpected bytes leave without restarting the timer, so noise cannot prolong the
            // wait.
            return;
        }
        m_timer.start(m_blockSeconds * 1000);
        break;
    case WaitBlockAck:
        if (c == ACK) {
            m_retries = 0;
            progress(Transmitting, m_offset);
            sendNextOrEnd();
        } else if (c == NAK) {
            // A block is resent up to ten times; the eleventh NAK in a row for it ends the run. An
            // ACK resets the count for the next block.
            if (++m_retries > kMaxRetries)
                return fail(true, QStringLiteral("Too many errors"));
            report(Retrying, m_offset);
            write(m_lastBlock);
        } else {
            return;
        }
        m_timer.start(m_blockSeconds * 1000);
        break;
    case WaitDataStart:
        if (c != 'G')
            return;
        m_state = Streaming;
        m_timer.stop();
        streamSome();
        break;
    case WaitEotAck:
        // Some receivers refuse the first EOT to make sure that it was no noise, so it is simply
        // repeated.
        if (c == NAK) {
            write(QByteArray(1, EOT));
        } else if (c == ACK) {
            m_total += currentFileSize();
            progress(Transmitting, currentFileSize(), true);
            fileDone(FileSent, currentFile(), currentFileSize());
            if (!streaming()) {
                m_timer.stop();
                endRun(true, m_total);
                return;
            }
            // The result is not needed here: after the last file the next G gets the empty header,
            // and the state becomes WaitEndAck.
            openNextFile();
            m_state = WaitHeaderStart;
        } else {
            return;
        }
        m_timer.start(m_blockSeconds * 1000);
        break;
    case WaitHeaderStart:
        if (c != 'G')
            return;
        sendHeaderBlock();
        m_state = m_fileIndex < m_job.files.size() ? WaitDataStart : WaitEndAck;
        m_timer.start(m_blockSeconds * 1000);
        break;
    case WaitEndAck:
        if (c == ACK || c == 'G') {
            m_timer.stop();
            endRun(true, m_total);
        }
        break;
    default:
        break;
    }
}

void BlockTransfer::askForBlocks()
{
    // Ten asks are sent and the eleventh call gives up, about 30 seconds after the first at one
    // every 3 seconds.
    if (++m_asks > kMaxRetries)
        return fail(true, QStringLiteral("No answer from the far end"));
    write(QByteArray(1, streaming() ? 'G' : 'C'));
}

// Takes one complete item at a time from the front of m_buffer. An item that is still incomplete
// stays there for the next feed().
void BlockTransfer::receiverInput()
{
    while (isRunning() && !m_buffer.isEmpty()) {
        const char h = m_buffer[0];
        if (h == CAN) {
            // A lone CAN at the end cannot be judged until the byte after it has come.
            if (m_buffer.size() < 2)
                return;
            if (m_buffer[1] == CAN)
                return fail(false, QStringLiteral("Cancelled by the far end"));
            m_buffer.remove(0, 1);
            continue;
        }
        if (h == EOT) {
            m_buffer.remove(0, 1);
            receiverEot();
            continue;
        }
        const int size = sizeOfHeader(h);
        if (size == 0) {
            m_buffer.remove(0, 1); // line noise between blocks
            continue;
        }
        if (m_buffer.size() < size + 5)
            return;
        if (!receiveBlock(size, h))
            return;
    }
}

// False means that the run has ended and receiverInput() must stop; a block that was refused,
// skipped or repeated still returns true.
bool BlockTransfer::receiveBlock(int size, int)
{
    m_asker.stop();
    m_timer.start(m_blockSeconds * 1000);
    const QByteArray b = m_buffer.left(size + 5);
    m_buffer.remove(0, size + 5);
    const int number = uchar(b[1]);
    // The payload starts at offset 3, so for 128 bytes the CRC is at offsets 131 and 132.
    const quint16 crc = quint16((uchar(b[size + 3]) << 8) | uchar(b[size + 4]));
    const bool good = uchar(b[2]) == (~number & 0xff) && crc16(b.constData() + 3, size) == crc;
    if (!good) {
        // A streaming sender does not go back, so one damaged block costs the whole run; XMODEM
        // can ask for it again.
        if (streaming()) {
            fail(true, QStringLiteral("A damaged block"));
            return false;
        }
        if (++m_retries > kMaxRetries) {
            fail(true, QStringLiteral("Too many errors"));
            return false;
        }
        report(Retrying, m_out.size());
        write(QByteArray(1, NAK));
        return true;
    }
    m_retries = 0;
    const QByteArray payload = b.mid(3, size);
    if (streaming() && !m_inFile) {
        // Until a header has named a file there is nowhere to write data blocks, so they are
        // passed over.
        if (number != 0)
            return true;
        // Block 0: the name, a NUL, the size in decimal (and more we do not use).
        const qsizetype nul = payload.indexOf('\0');
        const QByteArray name = payload.left(nul < 0 ? payload.size() : nul);
        // An empty name closes the batch, and with it the run.
        if (name.isEmpty()) {
            write(QByteArray(1, ACK));
            m_timer.stop();
            endRun(true, m_total);
            return false;
        }
        const QByteArray rest = nul < 0 ? QByteArray() : payload.mid(nul + 1);
        bool ok = false;
        // The size ends at the first space if there is one, else at the first NUL: "300 7" and
        // "300" followed by NULs both give 300.
        m_expectedSize = rest.left(rest.indexOf(' ') < 0 ? rest.indexOf('\0') : rest.indexOf(' '))
                             .toLongLong(&ok);
        // -1 stands for an unknown size, which turns off both the length check and the trimming in
        // receiverEot().
        if (!ok)
            m_expectedSize = -1;
        // The name comes from the far end, so it is confined before it becomes part of a path.
        const QString confined = ReceiveFolder::confinedName(QString::fromUtf8(name));
        m_outName = confined;
        m_out.setFileName(m_folder.workPath() + '/' + m_outName);
        m_out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        m_inFile = true;
        m_expected = 1;
        setCurrentFile(m_folder.folder() + '/' + confined, 0);
        // The ACK answers the header and the G asks for the data to start.
        write(QByteArray(1, ACK) + 'G');
        return true;
    }
    // Numbers wrap at 256: with m_expected at 257, a repeat carries 0 and the next block 1. The
    // repeat is acknowledged but not written, or its data would be in the file twice.
    if (number == ((m_expected - 1) & 0xff) && !streaming()) {
        write(QByteArray(1, ACK)); // our answer was lost: the block again
        return true;
    }
    if (number != (m_expected & 0xff)) {
        fail(true, QStringLiteral("A block out of order"));
        return false;
    }
    ++m_expected;
    m_out.write(payload);
    if (!streaming())
        write(QByteArray(1, ACK));
    progress(Receiving, m_out.size());
    return true;
}

void BlockTransfer::receiverEot()
{
    // With no file open this can be an EOT sent again because its ACK was lost, so it is only
    // acknowledged.
    if (!m_inFile) {
        write(QByteArray(1, ACK));
        return;
    }
    m_out.flush();
    if (m_expectedSize >= 0 && streaming() && m_out.size() < m_expectedSize)
        m_wholeSoFar = false; // the sender ended it short of its size
    // Cuts the padding of the last block: a 1500-byte file arrives as two blocks of 1024, and 2048
    // is cut to 1500. XMODEM gives no size, so its padding stays.
    if (m_expectedSize >= 0 && streaming() && m_out.size() > m_expectedSize)
        m_out.resize(m_expectedSize);
    const qint64 size = m_out.size();
    m_out.close();
    m_inFile = false;
    m_total += size;
    const QString kept = keepOutput();
    // The ACK waits until the file is in its place; otherwise the sender would count as delivered
    // a file that was not kept.
    if (kept.isEmpty())
        return fail(true, QStringLiteral("Cannot keep the received file"));
    write(QByteArray(1, ACK));
    progress(Receiving, size, true);
    fileDone(FileReceived, kept, size);
    if (!streaming()) {
        m_timer.stop();
        endRun(true, m_total);
        return;
    }
    // Back to waiting for a header; the G below asks for the next one.
    m_expected = 0;
    m_expectedSize = -1;
    write(QByteArray(1, 'G'));
    m_timer.start(m_blockSeconds * 1000);
}

bool BlockTransfer::betweenWholeFiles() const
{
    return streaming() && !m_job.sending && !m_inFile && m_wholeSoFar && !completedFiles().isEmpty();
}

void BlockTransfer::onTimeout()
{
    // The wait for an answer counts from when the line has carried what we sent: a long
    // block on a slow line is not an unanswered one.
    if (m_job.sending && m_state != WaitStart && lineHeld() > 0) {
        m_timer.start(m_blockSeconds * 1000);
        return;
    }
    // The files arrived whole and each was acknowledged, but the sender's empty header that
    // closes the batch never came (a sender that ends can lose its own last bytes on the
    // way): the files are received, and the run says that its batch was never closed.
    if (betweenWholeFiles()) {
        setCompletionNote(QStringLiteral("The sender never closed the batch."));
        endRun(true, m_total);
        return;
    }
    fail(true, QStringLiteral("No answer from the far end"));
}

void BlockTransfer::abort()
{
    fail(true, QStringLiteral("Aborted"));
}

void BlockTransfer::keepPartial()
{
    // Between files there is nothing partial to save; completed files were already moved by
    // receiverEot().
    if (!m_inFile)
        return;
    m_out.close();
    m_inFile = false;
    const QString kept = keepOutput();
    if (!kept.isEmpty())
        setCurrentFile(kept, QFileInfo(kept).size());
}

QString BlockTransfer::keepOutput()
{
    if (streaming())
        return m_folder.keep(m_outName);
    return placeReceivedFile(m_outName);
}

void BlockTransfer::fail(bool tellPeer, const QString &why)
{
    if (!isRunning())
        return;
    setFailure(why);
    m_timer.stop();
    m_asker.stop();
    // Leaving Streaming makes a streamSome() that is still queued return at once.
    m_state = WaitStart;
    if (tellPeer)
        write(QByteArray(8, CAN));
    qint64 count = 0;
    if (m_job.sending) {
        count = m_offset;
        m_in.close();
    } else {
        // Must come before the count is read, since it makes the kept file and its size the
        // current ones.
        keepPartial();
        count = currentFileSize();
    }
    endRun(false, count);
}

} // namespace transfer

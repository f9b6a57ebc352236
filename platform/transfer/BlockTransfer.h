#pragma once

#include "platform/transfer/TransferEngine.h"

#include <QFile>
#include <QTimer>

namespace transfer {

// Our own block protocols, where the lrzsz tools do not serve: YMODEM-G (streamed 1 KiB
// blocks, batch with names and sizes in block 0) and XMODEM with larger blocks (CRC-16,
// one acknowledgement per block). Blocks of 128 and 1024 bytes use the SOH and STX headers
// of XMODEM, so those two sizes also work with any XMODEM/CRC peer; the larger sizes have
// header bytes of their own.
class BlockTransfer : public TransferEngine
{
    Q_OBJECT
public:
    explicit BlockTransfer(Writer writer, QObject *parent = nullptr);

    static bool handles(int protocol);
    static quint16 crc16(const char *data, qsizetype size);

    bool start(const TransferJob &job, QString *error) override;
    void feed(const QByteArray &data) override;
    void abort() override;
    void lineTookMore() override;

    // Seconds without an answer before the run fails (default 10; 60 before the first one).
    void setTimeouts(int startSeconds, int blockSeconds);

private:
    enum State {
        WaitStart,      // sender: for the receiver's first C or G
        WaitBlockAck,   // sender (XMODEM): for the answer to a block
        WaitDataStart,  // sender (YMODEM-G): for the G after block 0
        Streaming,      // sender (YMODEM-G): writing blocks
        WaitEotAck,     // sender: for the answer to EOT
        WaitHeaderStart,// sender (YMODEM-G): for the G before the next block 0
        WaitEndAck,     // sender (YMODEM-G): for the answer to the empty block 0
        ReceiveBlocks,  // receiver
    };

    bool streaming() const;
    QByteArray block(int number, const QByteArray &payload) const;
    void sendHeaderBlock();
    bool openNextFile();
    void sendDataBlock();
    void streamSome();
    // XMODEM: the next block, or EOT after the last.
    void sendNextOrEnd();
    void senderByte(char c);
    void receiverInput();
    bool receiveBlock(int size, int header);
    void receiverEot();
    // YMODEM-G: the run waits for the next file's header, and every file so far arrived
    // whole.
    bool betweenWholeFiles() const;
    void askForBlocks();
    void onTimeout();
    void fail(bool tellPeer, const QString &why);
    void keepPartial();
    // Moves the file just written to where it belongs; its path, or empty.
    QString keepOutput();

    QTimer m_timer;
    QTimer m_asker;
    int m_startSeconds = 60;
    int m_blockSeconds = 10;
    State m_state = WaitStart;
    int m_blockSize = 1024;
    int m_retries = 0;
    int m_cans = 0;
    bool m_waitingForLine = false; // YMODEM-G: the stream waits for the line's room

    // Sending.
    int m_fileIndex = -1;
    QFile m_in;
    qint64 m_offset = 0;
    int m_blockNumber = 1;
    QByteArray m_lastBlock;
    qint64 m_total = 0;

    // Receiving.
    QFile m_out;
    QString m_outName;
    qint64 m_expectedSize = -1;
    int m_expected = 0;
    bool m_inFile = false;
    bool m_wholeSoFar = true; // every file so far reached the size its header gave
    int m_asks = 0;
    QByteArray m_buffer;
};

} // namespace transfer

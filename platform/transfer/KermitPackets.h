#pragma once

#include <QByteArray>
#include <QList>

namespace transfer {

// Reads KERMIT packets out of one direction of a link, the bytes coming in pieces. A packet
// starts with SOH (control characters inside packets are prefixed, so SOH marks packets
// only) and is framed by its length field, short or long; what lies between packets (the
// end-of-line character, padding, noise) is passed over.
class KermitPackets
{
public:
    struct Packet {
        qint64 start = 0;  // where its SOH lies in the stream, counted from the first byte fed
        QByteArray bytes;  // SOH up to its block check (the end-of-line character is not part)
        int seq = 0;
        char type = 0;
        qint64 end() const { return start + bytes.size(); }
        // The send-init parameters that S packets and their acknowledgement carry: the block
        // check type asked for ('1', '2' or '3'), or 0 when the packet does not say.
        char blockCheckAsked() const;
    };

    // The packets that these bytes complete, in order.
    QList<Packet> feed(const QByteArray &data);
    // Bytes fed so far.
    qint64 position() const { return m_position; }

    // An error packet, which makes the far end give up at once, with the sequence number
    // it expects and the block check type both ends agreed on (1, 2 or 3).
    static QByteArray errorPacket(int seq, const QByteArray &text, int blockCheck);
    // The sequence number the other end expects of the packet after this one: a NAK asks
    // for the packet of its own number again; every other packet is answered with the next.
    static int nextSeq(const Packet &p) { return p.type == 'N' ? p.seq : (p.seq + 1) % 64; }
    // The sequence number of an answer to the other end's packet: after its acknowledgement
    // the packet that follows the one acknowledged; a NAK's own number; every other packet
    // is answered with its own.
    static int answerSeq(const Packet &p) { return p.type == 'Y' ? (p.seq + 1) % 64 : p.seq; }

private:
    qint64 m_position = 0;
    QByteArray m_packet; // the packet being read, from its SOH
    qint64 m_start = 0;
    int m_length = -1;   // its whole length once known
};

} // namespace transfer

#include "platform/transfer/KermitPackets.h"

namespace transfer {

namespace {

constexpr char kSoh = 0x01;
// The longest packet the protocol frames (a long packet's length field tops out here).
constexpr int kLongest = 95 * 95 + 8;

int unchar(char c)
{
    return int(uchar(c)) - 32;
}

char tochar(int n)
{
    return char(n + 32);
}

quint16 crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (char c : data) {
        crc ^= uchar(c);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc;
}

} // namespace

char KermitPackets::Packet::blockCheckAsked() const
{
    // SOH LEN SEQ TYPE, then the parameters: MAXL TIME NPAD PADC EOL QCTL QBIN CHKT ...
    // (init packets are short, with the one-character check).
    if ((type != 'S' && type != 'Y' && type != 'I') || bytes.size() < 4 + 8 + 1 || unchar(bytes[1]) < 3)
        return 0;
    const char chkt = bytes[4 + 7];
    return chkt == '1' || chkt == '2' || chkt == '3' ? chkt : char('1');
}

QList<KermitPackets::Packet> KermitPackets::feed(const QByteArray &data)
{
    QList<Packet> out;
    for (char c : data) {
        const qint64 at = m_position++;
        if (c == kSoh) {
            // A packet begins; one cut short before it is given up.
            m_packet = QByteArray(1, c);
            m_start = at;
            m_length = -1;
            continue;
        }
        if (m_packet.isEmpty())
            continue;
        m_packet += c;
        if (m_length < 0) {
            const int len = unchar(m_packet[1]);
            if (len >= 3) {
                m_length = 2 + len;
            } else if (len != 0) {
                m_packet.clear(); // no packet: its length is no length
                continue;
            } else if (m_packet.size() == 6) {
                // A long packet: SOH, LEN 0, SEQ, TYPE, LENX1, LENX2, then a header check.
                m_length = 7 + unchar(m_packet[4]) * 95 + unchar(m_packet[5]);
                if (m_length > kLongest) {
                    m_packet.clear();
                    continue;
                }
            }
        }
        if (m_length > 0 && m_packet.size() >= m_length) {
            Packet p;
            p.start = m_start;
            p.bytes = m_packet;
            p.seq = unchar(m_packet[2]) & 63;
            p.type = m_packet[3];
            out.append(p);
            m_packet.clear();
        }
    }
    return out;
}

QByteArray KermitPackets::errorPacket(int seq, const QByteArray &text, int blockCheck)
{
    const int check = blockCheck == 2 || blockCheck == 3 ? blockCheck : 1;
    QByteArray p;
    p += tochar(int(text.size()) + 2 + check); // LEN: SEQ, TYPE, DATA and the check
    p += tochar(seq & 63);
    p += 'E';
    p += text;
    if (check == 3) {
        const quint16 crc = crc16(p);
        p += tochar((crc >> 12) & 0x0f);
        p += tochar((crc >> 6) & 0x3f);
        p += tochar(crc & 0x3f);
    } else {
        int sum = 0;
        for (char c : p)
            sum += uchar(c);
        if (check == 2) {
            p += tochar((sum >> 6) & 0x3f);
            p += tochar(sum & 0x3f);
        } else {
            p += tochar((sum + ((sum & 192) >> 6)) & 63);
        }
    }
    return kSoh + p + '\r';
}

} // namespace transfer

/*
 * Follows a ZMODEM byte stream one byte at a time and returns the file names it announces. Scan
 * and Zdle find the start of a binary header, Header lets only ZFILE through, Skip passes its
 * flags and CRC, and Name collects bytes up to the terminating zero. The state lives in members,
 * so a header split between two calls is picked up where it stopped.
 */
#include "platform/transfer/ZmodemFileHeader.h"

#include <QFile>

namespace transfer {

namespace {

constexpr uchar kZdle = 0x18;
constexpr uchar kBinaryHeader = 'A';   // 16-bit CRC
constexpr uchar kBinary32Header = 'C'; // 32-bit CRC
constexpr uchar kZfile = 4;
constexpr int kFlagBytes = 4;
constexpr int kLongestName = 4096;

} // namespace

QStringList ZmodemFileHeader::feed(const QByteArray &data)
{
    QStringList names;
    for (const char ch : data) {
        uchar c = uchar(ch);
        if (m_state == State::Scan) {
            if (c == kZdle)
                m_state = State::Zdle;
            continue;
        }
        if (m_state == State::Zdle) {
            if (c == kBinaryHeader || c == kBinary32Header) {
                m_crcBytes = c == kBinaryHeader ? 2 : 4;
                m_state = State::Header;
                m_escaped = false;
            } else {
                // A second ZDLE may itself start a header: 0x18 0x18 'A' is still recognised.
                m_state = c == kZdle ? State::Zdle : State::Scan;
            }
            continue;
        }
        // Inside a header or subpacket: ZDLE escapes the next byte.
        if (m_escaped) {
            m_escaped = false;
            if (c >= 'h' && c <= 'k') { // end of a subpacket
                m_state = State::Scan;
                continue;
            }
            // Other escaped bytes come back by flipping bit 6: ZDLE 0x58 yields 0x18.
            c = c == 'l' ? 0x7f : c == 'm' ? 0xff : uchar(c ^ 0x40);
        } else if (c == kZdle) {
            m_escaped = true;
            continue;
        }
        switch (m_state) {
        case State::Header:
            if (c == kZfile) {
                // Counted after unescaping: 4 + 2 = 6 bytes for an 'A' header, 4 + 4 = 8 for a 'C'
                // header.
                m_left = kFlagBytes + m_crcBytes;
                m_state = State::Skip;
            } else {
                m_state = State::Scan;
            }
            break;
        case State::Skip:
            if (--m_left == 0) {
                m_name.clear();
                m_state = State::Name;
            }
            break;
        case State::Name:
            if (c == 0) {
                if (!m_name.isEmpty())
                    names.append(QFile::decodeName(m_name));
                m_state = State::Scan;
            } else if (m_name.size() < kLongestName) {
                m_name += char(c);
            } else {
                // A name still without its zero after 4096 bytes is dropped, which bounds m_name
                // on arbitrary data.
                m_state = State::Scan;
            }
            break;
        default:
            break;
        }
    }
    return names;
}

} // namespace transfer

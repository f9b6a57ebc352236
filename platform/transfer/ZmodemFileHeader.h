#pragma once

#include <QByteArray>
#include <QStringList>

namespace transfer {

// Reads along the bytes a ZMODEM sender sends and picks out the file name of every file
// header (a binary ZFILE header and the name at the start of its data subpacket), so that
// the receiving side can prepare for a file before the receiver sees its header. Bytes in
// any pieces; names longer than a file name may be are ignored.
class ZmodemFileHeader
{
public:
    // The names of the file headers that end in data, in order.
    QStringList feed(const QByteArray &data);

private:
    enum class State { Scan, Zdle, Header, Skip, Name };

    State m_state = State::Scan;
    bool m_escaped = false; // the last byte was a ZDLE inside a header or subpacket
    int m_crcBytes = 0;     // of the header being read
    int m_left = 0;         // header bytes still to skip
    QByteArray m_name;
};

} // namespace transfer

#include "platform/transports/TelnetCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <libtelnet.h>

namespace {

// What we agree to: we do TTYPE, NAWS and SGA; the server may do ECHO, SGA and BINARY.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_COMPRESS2, TELNET_WONT, TELNET_DONT},
    {-1, 0, 0},
};

constexpr uchar kIac = TELNET_IAC;
constexpr uchar kSb = TELNET_SB;
constexpr uchar kSe = TELNET_SE;

bool isNegotiation(uchar c)
{
    return c == TELNET_WILL || c == TELNET_WONT || c == TELNET_DO || c == TELNET_DONT;
}

} // namespace

TelnetCodec::TelnetCodec(int echoSetting, int sgaSetting, const QByteArray &terminalType, int columns,
                         int rows)
    : m_echoSetting(echoSetting), m_sgaSetting(sgaSetting), m_terminalType(terminalType),
      m_columns(columns), m_rows(rows)
{
    m_telnet = telnet_init(kOptions, &TelnetCodec::handler, 0, this);
}

TelnetCodec::~TelnetCodec()
{
    if (m_telnet)
        telnet_free(m_telnet);
}

void TelnetCodec::start()
{
    if (m_echoSetting == Request)
        telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_ECHO);
    if (m_sgaSetting == Request)
        telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_SGA);
}

void TelnetCodec::receive(const QByteArray &wire, QByteArray *data)
{
    m_data = data;
    const QByteArray filtered = withoutCompressionMarker(wire);
    telnet_recv(m_telnet, filtered.constData(), size_t(filtered.size()));
    m_data = nullptr;
}

// Follows the wire as libtelnet does (a subnegotiation ends at IAC SE, or at an IAC followed
// by anything but IAC or SE, which then counts as a command) and leaves out every
// IAC SB COMPRESS2 ... IAC SE. An IAC, or IAC SB, at the end of a piece is held back until
// the next piece shows what it starts.
QByteArray TelnetCodec::withoutCompressionMarker(const QByteArray &wire)
{
    QByteArray out;
    out.reserve(wire.size() + 2);
    for (const char ch : wire) {
        const uchar c = uchar(ch);
        switch (m_wire) {
        case Wire::Data:
            if (c == kIac)
                m_wire = Wire::Iac;
            else
                out += ch;
            continue;
        case Wire::Option:
            out += ch;
            m_wire = Wire::Data;
            continue;
        case Wire::SbOption:
            if (c == TELNET_TELOPT_COMPRESS2) {
                m_wire = Wire::Marker;
            } else {
                out += char(kIac);
                out += char(kSb);
                out += ch;
                m_wire = Wire::SbData;
            }
            continue;
        case Wire::SbData:
            if (c == kIac)
                m_wire = Wire::SbIac;
            else
                out += ch;
            continue;
        case Wire::Marker:
            if (c == kIac)
                m_wire = Wire::MarkerIac;
            continue;
        case Wire::SbIac:
            if (c == kIac || c == kSe) {
                out += char(kIac);
                out += ch;
                m_wire = c == kIac ? Wire::SbData : Wire::Data;
                continue;
            }
            // The subnegotiation ended here, and c is a command: libtelnet is told the end
            // in its own form, as the IAC that ended it may be left out with c.
            out += char(kIac);
            out += char(kSe);
            break;
        case Wire::MarkerIac:
            if (c == kIac || c == kSe) {
                m_wire = c == kIac ? Wire::Marker : Wire::Data;
                continue;
            }
            break;
        case Wire::Iac:
            break;
        }
        // c follows an IAC outside a subnegotiation.
        if (c == kSb) {
            m_wire = Wire::SbOption;
            continue;
        }
        out += char(kIac);
        out += ch;
        m_wire = isNegotiation(c) ? Wire::Option : Wire::Data;
    }
    return out;
}

void TelnetCodec::send(const QByteArray &data)
{
    telnet_send(m_telnet, data.constData(), size_t(data.size()));
}

void TelnetCodec::setWindowSize(int columns, int rows)
{
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    if (m_nawsOn)
        sendWindowSize();
}

QByteArray TelnetCodec::takeOutput()
{
    QByteArray out;
    out.swap(m_output);
    return out;
}

void TelnetCodec::sendWindowSize()
{
    const auto clamp = [](int v) { return quint16(std::clamp(v, 0, 0xffff)); };
    const quint16 c = clamp(m_columns);
    const quint16 r = clamp(m_rows);
    const char size[4] = {char(c >> 8), char(c & 0xff), char(r >> 8), char(r & 0xff)};
    telnet_begin_sb(m_telnet, TELNET_TELOPT_NAWS);
    telnet_send(m_telnet, size, sizeof size); // doubles a 0xFF byte, as NAWS wants
    telnet_finish_sb(m_telnet);
}

void TelnetCodec::takeData(const char *bytes, size_t size)
{
    const auto append = [this](const char *from, const char *to) {
        if (m_data && to > from)
            m_data->append(from, qsizetype(to - from));
    };
    const char *at = bytes;
    const char *const end = bytes + size;
    if (m_binaryIn) {
        append(at, end);
        return;
    }
    if (m_afterCr && at < end && *at == '\0')
        ++at; // the pair began in the piece before
    while (at < end) {
        const auto *cr = static_cast<const char *>(std::memchr(at, '\r', size_t(end - at)));
        if (!cr) {
            append(at, end);
            break;
        }
        append(at, cr + 1);
        at = cr + 1;
        if (at < end && *at == '\0')
            ++at;
    }
    if (size > 0)
        m_afterCr = bytes[size - 1] == '\r';
}

void TelnetCodec::handler(telnet_t *, telnet_event_t *event, void *user)
{
    auto *self = static_cast<TelnetCodec *>(user);
    switch (event->type) {
    case TELNET_EV_DATA:
        self->takeData(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SEND:
        self->m_output.append(event->data.buffer, qsizetype(event->data.size));
        break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
        if (event->neg.telopt == TELNET_TELOPT_BINARY) {
            self->m_binaryIn = event->type == TELNET_EV_WILL;
            self->m_afterCr = false;
        }
        break;
    case TELNET_EV_DO:
        if (event->neg.telopt == TELNET_TELOPT_NAWS) {
            self->m_nawsOn = true;
            self->sendWindowSize();
        }
        break;
    case TELNET_EV_DONT:
        if (event->neg.telopt == TELNET_TELOPT_NAWS)
            self->m_nawsOn = false;
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(self->m_telnet, self->m_terminalType.constData());
        break;
    default:
        break;
    }
}

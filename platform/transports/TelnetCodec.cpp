#include "platform/transports/TelnetCodec.h"

#include <algorithm>
#include <cstddef>
#include <libtelnet.h>

namespace {

// What we agree to: we do TTYPE, NAWS and SGA; the server may do ECHO and SGA.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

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
    telnet_recv(m_telnet, wire.constData(), size_t(wire.size()));
    m_data = nullptr;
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

void TelnetCodec::handler(telnet_t *, telnet_event_t *event, void *user)
{
    auto *self = static_cast<TelnetCodec *>(user);
    switch (event->type) {
    case TELNET_EV_DATA:
        if (self->m_data)
            self->m_data->append(event->data.buffer, qsizetype(event->data.size));
        break;
    case TELNET_EV_SEND:
        self->m_output.append(event->data.buffer, qsizetype(event->data.size));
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

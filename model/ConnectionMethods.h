#pragma once

#include <QtGlobal>

#include <iterator>
#include <optional>

// The connection methods, once: the codes, the method list of the property sheet and the
// new-session dialog, the names the manager and the window captions show, and how the
// session window opens, reads and writes each method are all expanded from this list.
//
// The list is in the order the user sees the methods. Each line:
//
//   X(code, method, text, name, tag, port, link, serial, status, atOnce)
//
//   code     the value a session's ConnectionMethod holds (session files store it: never
//            renumber)
//   method   the code's name in the program (cmTelnet, ...)
//   text     the method list's entry
//   name     the name the session manager's tip and the serial captions show
//   tag      the name a network session's window caption starts with
//   port     the port a new session of the method starts with (0: none of its own)
//   link     the transport that opens, closes and writes the session:
//              NetworkClient  telnet, SSH and raw TCP client
//              Service        the one-shot service client (rexec, rsh, rlogin, echo, ...)
//              Udp            the datagram socket
//              TcpServer      the listening TCP socket
//              SerialLine     the serial control on an RS232, RS422 or RS485 line
//              Modem          the serial control dialing through an installed modem
//            (the link kind also decides which handlers take the link's arrivals and events)
//   serial   true for the methods on the serial control: file transfer, break signals and
//            the serial status belong to these
//   status   true where the server answers with a status byte before any text (rexec, rsh):
//            the first byte received after a connect is dropped
//   atOnce   true where the link is up as soon as its open() returns and down as soon as it
//            closes (the datagram socket, the listening socket): no completion event follows,
//            the connected and disconnected states are applied at once
#define CONNECTION_METHODS(X) \
    X(0, cmTelnet, "TELNET", "TELNET", "TELNET", 23, NetworkClient, false, false, false) \
    X(1, cmRS232, "SERIAL (RS232)", "RS232", "", 0, SerialLine, true, false, false) \
    X(12, cmRS422, "SERIAL (RS422)", "RS422", "", 0, SerialLine, true, false, false) \
    X(13, cmRS485, "SERIAL (RS485)", "RS485", "", 0, SerialLine, true, false, false) \
    X(14, cmModem, "Dial Up (Modem)", "MODEM", "", 0, Modem, true, false, false) \
    X(11, cmSSHAuto, "SSH Auto", "SSH", "SSH", 22, NetworkClient, false, false, false) \
    X(9, cmSSH1, "SSH 1", "SSH1", "SSH1", 22, NetworkClient, false, false, false) \
    X(10, cmSSH2, "SSH 2", "SSH2", "SSH2", 22, NetworkClient, false, false, false) \
    X(2, cmREXEC, "REXEC", "REXEC", "REXEC", 512, Service, false, true, false) \
    X(3, cmRSH, "RSH", "RSH", "RSH", 514, Service, false, true, false) \
    X(4, cmRLogin, "RLOGIN", "RLOGIN", "RLOGIN", 513, Service, false, false, false) \
    X(5, cmEcho, "ECHO", "ECHO", "ECHO", 7, Service, false, false, false) \
    X(6, cmDaytime, "DAYTIME", "DATETIME", "DT", 13, Service, false, false, false) \
    X(7, cmChargen, "CHARGEN", "CHARGEN", "CG", 19, Service, false, false, false) \
    X(8, cmRawTcpClient, "RAW-TCP-Client", "RAW-TCP-Client", "RAW-TCP-Client", 0, NetworkClient, false, false, false) \
    X(15, cmRawUdp, "RAW-UDP", "RAW-UDP", "", 0, Udp, false, false, true) \
    X(16, cmRawTcpServer, "RAW-TCP-Server", "RAW-TCP-Server", "", 8081, TcpServer, false, false, true)

// The values of a session's ConnectionMethod.
enum ConnectionMethodCode : qint16 {
#define CONNECTION_METHOD_CODE(code, method, ...) method = code,
    CONNECTION_METHODS(CONNECTION_METHOD_CODE)
#undef CONNECTION_METHOD_CODE
};

enum class MethodLink { NetworkClient, Service, Udp, TcpServer, SerialLine, Modem };

struct ConnectionMethodRow {
    ConnectionMethodCode code;
    const char *text;
    const char *name;
    const char *tag;
    qint16 port;
    MethodLink link;
    bool serial;
    bool statusByte;
    bool upAtOnce;
};

inline constexpr ConnectionMethodRow kConnectionMethods[] = {
#define CONNECTION_METHOD_ROW(code, method, text, name, tag, port, link, serial, status, atOnce) \
    {method, text, name, tag, port, MethodLink::link, serial, status, atOnce},
    CONNECTION_METHODS(CONNECTION_METHOD_ROW)
#undef CONNECTION_METHOD_ROW
};

// Each code 0 to 16 has one row.
constexpr bool connectionMethodCodesAreUnique()
{
    for (int code = 0; code < int(std::size(kConnectionMethods)); ++code) {
        int rows = 0;
        for (const ConnectionMethodRow &row : kConnectionMethods)
            rows += row.code == code ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return std::size(kConnectionMethods) == 17;
}
static_assert(connectionMethodCodesAreUnique());

// The row of a ConnectionMethod value; null for a value outside the table (a session
// object keeps whatever it is given).
constexpr const ConnectionMethodRow *connectionMethod(qint32 code)
{
    for (const ConnectionMethodRow &row : kConnectionMethods) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

constexpr std::optional<MethodLink> methodLink(qint32 code)
{
    const ConnectionMethodRow *row = connectionMethod(code);
    return row ? std::optional(row->link) : std::nullopt;
}

// A link that carries messages rather than a stream: each write is one message (a
// datagram), so what was written separately must not be joined.
constexpr bool sendsMessages(qint32 code)
{
    return methodLink(code) == MethodLink::Udp;
}

constexpr bool isSerialMethod(qint32 code)
{
    const ConnectionMethodRow *row = connectionMethod(code);
    return row && row->serial;
}

constexpr bool isSshMethod(qint32 code)
{
    return code == cmSSH1 || code == cmSSH2 || code == cmSSHAuto;
}

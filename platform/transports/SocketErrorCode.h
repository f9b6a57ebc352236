#pragma once

#include <QAbstractSocket>
#include <QString>

namespace transports {

// The numeric error codes that the service client and the sockets report, and that the
// session window branches on. They are the Windows socket numbers the program was written
// against, plus three of the service client's own:
//   10053 the connection broke under us (the session ignores it),
//   11103 an operation the connection's state does not allow (ignored as well),
//   12011 the host could not be found or the failure has no better name.
class SocketErrorCode
{
public:
    enum Code {
        None = 0,
        AccessDenied = 10013,
        WouldBlock = 10035,
        InProgress = 10036,
        MessageTooLong = 10040,
        NotSupported = 10045,
        AddressInUse = 10048,
        AddressNotAvailable = 10049,
        NetworkUnreachable = 10051,
        ConnectionAborted = 10053,
        ConnectionReset = 10054,
        NoBufferSpace = 10055,
        TimedOut = 10060,
        ConnectionRefused = 10061,
        InvalidOperation = 11103,
        CheckConnection = 12011,
    };

    // The code for a Qt socket error. A remote close maps to ConnectionReset: callers that
    // can tell an orderly end from a reset report the orderly one as no error at all.
    // NetworkError while connecting means the host cannot be reached; on an established
    // connection it means the connection broke.
    static int fromSocketError(QAbstractSocket::SocketError error, bool connecting = false);
    // A short English description of a code ("Connection refused").
    static QString text(int code);
};

} // namespace transports

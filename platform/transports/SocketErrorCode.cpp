/*
 * Translates Qt's socket errors into the program's numeric codes, and those codes into short
 * English phrases. The two switches are separate tables without state, so a new code needs an
 * entry in both. ServiceClient sends its socket failures through the first; it takes the phrase
 * from the second for a refusal, a timeout or a reset and otherwise keeps Qt's own text.
 */
#include "platform/transports/SocketErrorCode.h"

namespace transports {

int SocketErrorCode::fromSocketError(QAbstractSocket::SocketError error, bool connecting)
{
    // The connecting flag matters for NetworkError alone: true gives 10051, false gives 10053,
    // which the session ignores.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ConnectionRefused;
    // ServiceClient::onSocketError deals with a remote close before it calls this, because an
    // orderly end must not come out as 10054.
    case QAbstractSocket::RemoteHostClosedError: return ConnectionReset;
    case QAbstractSocket::HostNotFoundError: return CheckConnection;
    case QAbstractSocket::SocketAccessError: return AccessDenied;
    case QAbstractSocket::SocketResourceError: return NoBufferSpace;
    case QAbstractSocket::SocketTimeoutError: return TimedOut;
    case QAbstractSocket::DatagramTooLargeError: return MessageTooLong;
    case QAbstractSocket::NetworkError: return connecting ? NetworkUnreachable : ConnectionAborted;
    case QAbstractSocket::AddressInUseError: return AddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError: return AddressNotAvailable;
    case QAbstractSocket::UnsupportedSocketOperationError: return NotSupported;
    case QAbstractSocket::UnfinishedSocketOperationError: return InProgress;
    case QAbstractSocket::OperationError: return InvalidOperation;
    case QAbstractSocket::TemporaryError: return WouldBlock;
    // Errors without a case, such as Qt's proxy and TLS ones, share 12011 with a host that was not
    // found.
    default: return CheckConnection;
    }
}

QString SocketErrorCode::text(int code)
{
    switch (code) {
    case None: return {};
    case AccessDenied: return QStringLiteral("Permission denied");
    case WouldBlock: return QStringLiteral("Resource temporarily unavailable");
    case InProgress: return QStringLiteral("Operation now in progress");
    case MessageTooLong: return QStringLiteral("Message too long");
    case NotSupported: return QStringLiteral("Operation not supported");
    case AddressInUse: return QStringLiteral("Address already in use");
    case AddressNotAvailable: return QStringLiteral("Cannot assign requested address");
    case NetworkUnreachable: return QStringLiteral("Network is unreachable");
    case ConnectionAborted: return QStringLiteral("Software caused connection abort");
    case ConnectionReset: return QStringLiteral("Connection reset by peer");
    case NoBufferSpace: return QStringLiteral("No buffer space available");
    case TimedOut: return QStringLiteral("Connection timed out");
    case ConnectionRefused: return QStringLiteral("Connection refused");
    case InvalidOperation: return QStringLiteral("Operation not allowed in the current state");
    case CheckConnection: return QStringLiteral("Host not found or connection failed");
    // An unlisted code keeps its number in the text: 10050 gives "Socket error 10050".
    default: return QStringLiteral("Socket error %1").arg(code);
    }
}

} // namespace transports

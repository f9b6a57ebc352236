#pragma once

// Error codes that the network client reports with its connect-completion event.
// The socket codes follow the numbering that users of terminal programs know from
// Windows sockets; the 30000 range is the SSH and proxy layer's.
namespace NetworkError {

enum Code : int {
    None = 0,

    // Socket layer.
    SocketFailed = 10000,       // any socket failure without a better code
    NetworkUnreachable = 10051,
    ConnectionAborted = 10053,
    ConnectionReset = 10054,
    TimedOut = 10060,
    ConnectionRefused = 10061,
    HostUnreachable = 10065,
    HostNotFound = 11001,

    // Logon: the session window acts on these three.
    NoCredentials = 30002,      // the server wants credentials that were not given
    LogonRefused = 30016,       // the credentials offered were refused
    BadPrivateKey = 30024,      // the private key (or its pass phrase) cannot be used

    HostKeyRejected = 30030,    // the host-key handler did not accept the server's key
    SshFailed = 30031,          // key exchange, channel or other SSH protocol failure
    ProtocolNotAvailable = 30032, // SSH protocol 1
    LogonKindNotAvailable = 30033, // NTLM logon
    ProxyFailed = 30040,        // the proxy refused or broke off the tunnel
    ProxyTypeNotAvailable = 30041,
    BadArgument = 30050,        // empty host name, port out of range
};

} // namespace NetworkError

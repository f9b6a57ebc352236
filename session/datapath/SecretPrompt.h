#pragma once

#include <QByteArray>

// Whether a peer waits for a secret: the last line it sent is a password, pass-phrase or
// PIN prompt. A line typed at such a prompt is sent but never kept (the command history is
// saved with the session).
class SecretPrompt
{
public:
    // The last line after received arrived behind lineTail: the bytes after the last line
    // break as received, escape sequences and all, without NUL bytes (Telnet's CR NUL), its
    // last kTailBytes only.
    static void follow(QByteArray &lineTail, const QByteArray &received);

    // The line is judged as the user sees it: escape sequences (CSI, strings such as a window
    // title, the two-byte ones; one still unfinished too) and control characters show
    // nothing. Ignoring case, it ends in "password", "passphrase", "pass phrase" or the word
    // "PIN", with nothing after it but colons, question marks and blanks ("Password:",
    // "Enter PIN ", "PIN?"); or it names one of them and ends in a colon, blanks allowed
    // after it ("[sudo] password for ann:", "Enter passphrase for key 'id':"). A line that
    // names one elsewhere ("password reset done", "Shipping address:") asks for nothing.
    static bool asksForSecret(const QByteArray &lineTail);

    static constexpr qsizetype kTailBytes = 1024;
};

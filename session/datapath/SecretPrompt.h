#pragma once

#include <QByteArray>

// Whether a peer waits for a secret: the last line it sent is a password, pass-phrase or
// PIN prompt. A line typed at such a prompt is sent but never kept (the command history is
// saved with the session).
class SecretPrompt
{
public:
    // The last line after received arrived behind lineTail: the bytes after the last line
    // break, without NUL bytes (Telnet's CR NUL), its last kTailBytes only.
    static void follow(QByteArray &lineTail, const QByteArray &received);

    // Ignoring case and blanks at its end, the line ends in "password:", "PIN:",
    // "passphrase" or "pass phrase" (a colon may follow), or names a password or pass
    // phrase and ends in a colon ("[sudo] password for ann:", "Enter passphrase for key
    // 'id':").
    static bool asksForSecret(const QByteArray &lineTail);

    static constexpr qsizetype kTailBytes = 256;
};

#include "session/datapath/SecretPrompt.h"

#include "session/display/EscapeStripper.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

void SecretPrompt::follow(QByteArray &lineTail, const QByteArray &received)
{
    const auto lineBreak = std::find_if(received.crbegin(), received.crend(), [](char c) { return c == '\r' || c == '\n'; });
    if (lineBreak != received.crend())
        lineTail = received.right(lineBreak - received.crbegin());
    else
        lineTail += received;
    lineTail.removeIf([](char c) { return c == '\0'; });
    if (lineTail.size() > kTailBytes)
        lineTail = lineTail.right(kTailBytes);
}

bool SecretPrompt::asksForSecret(const QByteArray &lineTail)
{
    // PIN only as a word of its own: "spin" or "shipping" ask for nothing.
    static const QRegularExpression endsInSecret(QStringLiteral("(password|passphrase|pass phrase|\\bpin)[\\s:?]*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression namesSecret(QStringLiteral("(password|passphrase|pass phrase|\\bpin\\b).*:\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The line as the user sees it: escape sequences (colour, bold, cursor moves, a title)
    // and control characters show nothing, and a sequence still unfinished is not text.
    EscapeStripper stripper;
    QByteArray seen = stripper.feed(lineTail);
    seen.removeIf([](char c) { return static_cast<uchar>(c) < 0x20 && c != '\t'; });
    const QString line = QString::fromLatin1(seen);
    return endsInSecret.match(line).hasMatch() || namesSecret.match(line).hasMatch();
}

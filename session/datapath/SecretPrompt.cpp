#include "session/datapath/SecretPrompt.h"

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
    QByteArray line = lineTail.toLower();
    while (line.endsWith(' ') || line.endsWith('\t'))
        line.chop(1);
    if (line.endsWith("password:") || line.endsWith("pin:"))
        return true;
    const bool colon = line.endsWith(':');
    if (colon)
        line.chop(1);
    if (line.endsWith("passphrase") || line.endsWith("pass phrase"))
        return true;
    return colon && (line.contains("password") || line.contains("passphrase") || line.contains("pass phrase"));
}

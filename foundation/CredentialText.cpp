/*
 * Turns credentials into enciphered hexadecimal text and back. Enciphering goes from text to
 * UTF-16 bytes, through cCrypto, to hexadecimal digits; deciphering takes the same steps in
 * reverse. The pass phrase passes through the same byte conversion both ways, so a change to
 * toBytes would make stored credentials unreadable.
 */
#include "foundation/CredentialText.h"

#include "foundation/cCrypto.h"

#include <algorithm>

QByteArray CredentialText::toBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // "A" (U+0041) becomes the bytes 41 00, whatever the byte order of the machine.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString CredentialText::fromBytes(const QByteArray &bytes)
{
    QString text;
    text.reserve((bytes.size() + 1) / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto low = uchar(bytes.at(i));
        // An odd last byte gets a high byte of 0.
        const auto high = i + 1 < bytes.size() ? uchar(bytes.at(i + 1)) : uchar(0);
        text.append(QChar(char16_t(low | (high << 8))));
    }
    return text;
}

QString CredentialText::toHex(const QByteArray &cipher)
{
    return QString::fromLatin1(cipher.toHex().toUpper());
}

std::optional<QByteArray> CredentialText::fromHex(const QString &text)
{
    if (text.size() % 2)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        auto digit = [](QChar c) -> int {
            const char16_t u = c.unicode();
            if (u >= '0' && u <= '9')
                return u - '0';
            if (u >= 'A' && u <= 'F')
                return u - 'A' + 10;
            if (u >= 'a' && u <= 'f')
                return u - 'a' + 10;
            // Marks a character that is no hexadecimal digit; blanks and separators are refused as
            // well.
            return -1;
        };
        const int h = digit(text.at(i));
        const int l = digit(text.at(i + 1));
        if (h < 0 || l < 0)
            return std::nullopt;
        // The first digit is the high half: "4F" gives 4 * 16 + 15 = 79.
        bytes.append(char((h << 4) | l));
    }
    return bytes;
}

QString CredentialText::encipher(const QString &credential, const QString &passPhrase)
{
    // Only the space character makes a credential blank.
    if (std::all_of(credential.cbegin(), credential.cend(), [](QChar c) { return c == u' '; }))
        return QString();
    cCrypto crypto;
    const auto cipher = crypto.EncryptData(toBytes(credential), toBytes(passPhrase));
    // When no cipher is produced the result is the empty text, the same as for a blank credential.
    return cipher ? toHex(*cipher) : QString();
}

std::optional<QString> CredentialText::decipher(const QString &hexText, const QString &passPhrase)
{
    // The counterpart of encipher's blank case: an empty text is a valid, empty credential and not
    // a malformed one.
    if (hexText.isEmpty())
        return QString();
    const auto cipher = fromHex(hexText);
    if (!cipher)
        return std::nullopt;
    cCrypto crypto;
    return fromBytes(crypto.DecryptData(*cipher, toBytes(passPhrase)));
}

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How stored credentials travel between text and cipher: text becomes bytes as UTF-16
// code units, low byte first (no byte-order mark, no terminator), and cipher bytes are
// written as two upper-case hexadecimal digits each.
class CredentialText
{
public:
    static QByteArray toBytes(const QString &text);
    // Each pair of bytes is one code unit, low byte first; an odd last byte is a code unit
    // of its own.
    static QString fromBytes(const QByteArray &bytes);

    // The hexadecimal text form of cipher bytes.
    static QString toHex(const QByteArray &cipher);
    // The bytes of a hexadecimal text (either letter case); std::nullopt when the text has
    // an odd length or a pair that is not two hexadecimal digits.
    static std::optional<QByteArray> fromHex(const QString &text);

    // The credential enciphered with the pass phrase, as hexadecimal text. A credential
    // that is empty or only blanks gives the empty text.
    static QString encipher(const QString &credential, const QString &passPhrase);
    // The credential deciphered from hexadecimal text: std::nullopt for malformed text (the
    // reader's error), the empty text for an empty text or a cipher that does not decipher
    // to a consistent length.
    static std::optional<QString> decipher(const QString &hexText, const QString &passPhrase);
};

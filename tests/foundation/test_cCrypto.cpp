/*
 * Checks the Rijndael cipher with 32-byte blocks and the credential text built on it.
 * CredentialText turns text into two bytes per character, has it enciphered and writes the result
 * as hexadecimal; deciphering goes the other way. EncryptData puts a four-byte length before the
 * message, fills up with zeros to whole blocks and enciphers each block by itself. Used directly,
 * the cipher needs gentables, then gkey, before Encrypt or Decrypt, which change the block in
 * place. Fixed vectors and libmcrypt serve as the measure.
 */
#include "foundation/CredentialText.h"
#include "foundation/cCrypto.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <mcrypt.h>

namespace {

// The bytes 0, 1, 2 and so on, used both as key and as plain block.
QByteArray counting(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i);
    return b;
}

// libmcrypt's rijndael-256 in ECB: the same cipher, written by others.
QByteArray mcryptEncipher(QByteArray data, QByteArray key)
{
    // Cutting comes first, so the count of zeros appended can't be negative. A short key thus
    // equals the same key filled up with zeros.
    key = key.left(32);
    key.append(32 - key.size(), '\0');
    MCRYPT td = mcrypt_module_open(const_cast<char *>("rijndael-256"), nullptr,
                                   const_cast<char *>("ecb"), nullptr);
    // The empty result can't match a real cipher text, so a missing module shows up as a failed
    // comparison.
    if (td == MCRYPT_FAILED)
        return {};
    mcrypt_generic_init(td, key.data(), 32, nullptr);
    // Works in place on the local copy. The size must be a multiple of 32, which framed()
    // provides.
    mcrypt_generic(td, data.data(), int(data.size()));
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

// The framed message that EncryptData enciphers.
QByteArray framed(const QByteArray &message)
{
    // The length goes in lowest byte first and leaves out the padding: five characters are 10
    // bytes, stored as 0A 00 00 00.
    QByteArray f(4, '\0');
    const qint32 n = qint32(message.size());
    for (int i = 0; i < 4; ++i)
        f[i] = char((n >> (8 * i)) & 0xFF);
    f += message;
    // Adds nothing when the frame already ends on a block boundary, as with 28 bytes of message.
    while (f.size() % 32)
        f.append('\0');
    return f;
}

} // namespace

TEST(cCrypto, KnownVectors)
{
    EXPECT_EQ(CredentialText::encipher("admin", "VELDRA28"),
              "20156086BB0B98801CA2E95FE398A22589475D4DE0BF9D45070EA65F977C35C2");
    EXPECT_EQ(CredentialText::encipher("secret", "KRm7BQN38x"),
              "F0EE04D968193D8C8D84444DD1D176A61309FD0CE89C5AB07696FD075A66D0FD");

    cCrypto crypto;
    crypto.gentables();
    // Eight 32-bit words each for block and key, that is 32 bytes.
    crypto.gkey(8, 8, counting(32));
    QByteArray block = counting(32);
    crypto.Encrypt(block);
    EXPECT_EQ(CredentialText::toHex(block),
              "623D2BD4CA3796DC3D02ECF2F37FB637FD3DA58509CEBB67AB9265B04DB51E7D");
    crypto.Decrypt(block);
    EXPECT_EQ(block, counting(32));
}

TEST(cCrypto, FramingLengths)
{
    struct Case { int characters; int hexLength; };
    // The lengths sit around the block limits. 14 characters take 4 + 28 = 32 bytes, one block or
    // 64 digits; 15 take 34 bytes and so two blocks; 30 fill two exactly with 64 bytes; 31 need a
    // third.
    for (const Case c : {Case{1, 64}, Case{14, 64}, Case{15, 128}, Case{28, 128}, Case{30, 128}, Case{31, 192}}) {
        const QString credential(c.characters, QLatin1Char('x'));
        const QString hex = CredentialText::encipher(credential, "VELDRA28");
        EXPECT_EQ(hex.size(), c.hexLength) << c.characters;
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(CredentialText::decipher(hex, "VELDRA28"), credential) << c.characters;
    }
}

TEST(cCrypto, BlocksAreIndependentAndKeysUseSixteenCharacters)
{
    const QString a = CredentialText::encipher("abcdefghijklmnXYZ", "pass");
    const QString b = CredentialText::encipher("abcdefghijklmnQRS", "pass");
    // The length and the first 14 characters fill the first block, and both texts agree that far.
    EXPECT_EQ(a.left(64), b.left(64));
    EXPECT_NE(a.mid(64), b.mid(64));
    // Nothing random enters, so equal input gives equal output.
    EXPECT_EQ(a, CredentialText::encipher("abcdefghijklmnXYZ", "pass"));

    // Sixteen characters are the 32 bytes of the key. These phrases differ only after that; the
    // next pair differs in the sixteenth character, which still counts.
    EXPECT_EQ(CredentialText::encipher("x", "0123456789ABCDEFone"),
              CredentialText::encipher("x", "0123456789ABCDEFtwo"));
    EXPECT_NE(CredentialText::encipher("x", "0123456789ABCDE1"),
              CredentialText::encipher("x", "0123456789ABCDE2"));
}

TEST(cCrypto, TextKeepsEveryCodeUnit)
{
    // The zero character survives because the length prefix, not a terminator, marks the end.
    const QString text = QString::fromUtf8("Ä€ z\u00FF") + QChar(0) + QChar(0x1234);
    EXPECT_EQ(CredentialText::toBytes("Ab"), QByteArray("A\0b\0", 4));
    EXPECT_EQ(CredentialText::decipher(CredentialText::encipher(text, "KRm7BQN38x"), "KRm7BQN38x"),
              text);
    // Blanks alone are not enciphered; a tab is not a blank.
    EXPECT_EQ(CredentialText::encipher("   ", "p"), QString());
    EXPECT_EQ(CredentialText::encipher(" \t ", "p").size(), 64);
}

TEST(cCrypto, DecipherRefusals)
{
    cCrypto crypto;
    const QByteArray key = CredentialText::toBytes("VELDRA28");
    const QByteArray good = *crypto.EncryptData(CredentialText::toBytes("admin"), key);
    ASSERT_EQ(good.size(), 32);

    // Builds inputs of exactly these sizes, none of them a positive multiple of 32. Beyond 32
    // bytes, filler is appended to the good block.
    for (int size : {0, 31, 33, 63})
        EXPECT_TRUE(crypto.DecryptData(good.left(size) + QByteArray(qMax(0, size - 32), 'x'), key)
                        .isEmpty())
            << size;
    EXPECT_TRUE(crypto.DecryptData(std::nullopt, key).isEmpty());
    EXPECT_TRUE(crypto.DecryptData(good, std::nullopt).isEmpty());
    EXPECT_EQ(crypto.EncryptData(std::nullopt, key), QByteArray());
    // An empty message gives no value at all, whereas an absent one gives an empty array.
    EXPECT_EQ(crypto.EncryptData(QByteArray(), key), std::nullopt);

    // Length prefixes that do not fit the blocks that follow them: 0, negative, too large.
    for (qint32 prefix : {0, -1, 29, 1000}) {
        QByteArray plain(32, 'z');
        for (int i = 0; i < 4; ++i)
            plain[i] = char((prefix >> (8 * i)) & 0xFF);
        // EncryptData would write a correct prefix, so the block is enciphered directly.
        crypto.gentables();
        crypto.gkey(8, 8, key);
        crypto.Encrypt(plain);
        EXPECT_TRUE(crypto.DecryptData(plain, key).isEmpty()) << prefix;
    }
    {
        QByteArray plain(32, 'z');
        plain[0] = 28, plain[1] = plain[2] = plain[3] = 0;
        // Relies on the tables and the key set up in the loop above. 28 is the largest length that
        // fits, and all of it comes back.
        crypto.Encrypt(plain);
        EXPECT_EQ(crypto.DecryptData(plain, key), QByteArray(28, 'z'));
    }

    // The other pass phrase never fails loudly; for these texts it gives nothing.
    const QString hex = CredentialText::encipher("secret", "KRm7BQN38x");
    EXPECT_EQ(CredentialText::decipher(hex, "VELDRA28"), QString());

    // Malformed text is the reader's error; well-formed text of the wrong length is empty.
    EXPECT_EQ(CredentialText::decipher(hex.left(63), "KRm7BQN38x"), std::nullopt);
    EXPECT_EQ(CredentialText::decipher(hex.left(62) + "G0", "KRm7BQN38x"), std::nullopt);
    // 62 digits are readable as 31 bytes, but those aren't a whole block.
    EXPECT_EQ(CredentialText::decipher(hex.left(62), "KRm7BQN38x"), QString());
    EXPECT_EQ(CredentialText::decipher(hex.toLower(), "KRm7BQN38x"), QString("secret"));
    EXPECT_EQ(CredentialText::decipher(QString(), "KRm7BQN38x"), QString());
}

TEST(cCrypto, AgreesWithLibmcrypt)
{
    // The fixed seed gives the same texts on each run, so a failing index can be reproduced.
    QRandomGenerator random(20261214);
    cCrypto crypto;
    for (int i = 0; i < 1000; ++i) {
        QString text;
        // From 1 to 40 characters: never empty, which EncryptData answers with no value, and up to
        // three blocks. The characters stay below the surrogates and leave out zero.
        const int length = 1 + random.bounded(40);
        for (int k = 0; k < length; ++k)
            text.append(QChar(char16_t(random.bounded(1, 0xD800))));
        QString passPhrase;
        // From 0 to 19 characters, which covers the empty phrase, keys filled with zeros and keys
        // cut after sixteen.
        const int phraseLength = random.bounded(20);
        for (int k = 0; k < phraseLength; ++k)
            passPhrase.append(QChar(char16_t(random.bounded(32, 127))));

        const QByteArray message = CredentialText::toBytes(text);
        const QByteArray key = CredentialText::toBytes(passPhrase);
        const auto ours = crypto.EncryptData(message, key);
        // Stops the test before an absent value is dereferenced.
        ASSERT_TRUE(ours);
        ASSERT_EQ(*ours, mcryptEncipher(framed(message), key)) << i;
        ASSERT_EQ(crypto.DecryptData(*ours, key), message) << i;
    }
}

#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

// Rijndael with a 256-bit block and a 256-bit key (not AES, whose block is 128 bits), and
// the message framing that stored credentials use: a little-endian 32-bit length, the
// message, zero bytes up to whole 32-byte blocks, every block enciphered alone.
//
// Arguments of EncryptData/DecryptData are optional: an absent one (std::nullopt) gives
// the empty result. An empty but present pass phrase is a key of 32 zero bytes.
class cCrypto
{
public:
    cCrypto() = default;

    // Builds the field, S-box and round tables.
    void gentables();
    // Sets the block and key length in words (4, 6 or 8 each) and computes the round keys
    // of both directions from the first 4 * Nk bytes of key (missing bytes count as 0).
    void gkey(int Nb, int Nk, const QByteArray &key);
    // Enciphers / deciphers the block at the start of buff in place (4 * Nb bytes;
    // a shorter buffer is left alone).
    void Encrypt(QByteArray &buff) const;
    void Decrypt(QByteArray &buff) const;

    // The enciphered framed message. An empty message is refused: the result is then
    // std::nullopt (the caller's error). An absent argument gives an empty array.
    std::optional<QByteArray> EncryptData(const std::optional<QByteArray> &bytMessage,
                                          const std::optional<QByteArray> &bytPassword);
    // The message deciphered from a cipher text, or an empty array when the cipher text is
    // absent, empty, not whole blocks, or its length prefix does not fit.
    QByteArray DecryptData(const std::optional<QByteArray> &bytIn,
                           const std::optional<QByteArray> &bytPassword);

private:
    static constexpr int kMaxWords = 8;
    static constexpr int kMaxRoundKeyWords = 120;

    void makeKey(const QByteArray &password);
    uint32_t invMixColumn(uint32_t x) const;
    uint32_t subWord(uint32_t x) const;
    uint8_t product(uint8_t x, uint8_t y) const;
    void transformBlock(QByteArray &buff, const std::array<uint32_t, kMaxRoundKeyWords> &keys,
                        const std::array<uint32_t, 256> &table,
                        const std::array<uint8_t, 256> &substitution,
                        const std::array<int, kMaxWords * 3> &offsets) const;

    std::array<uint8_t, 256> m_log{};
    std::array<uint8_t, 256> m_antilog{};
    std::array<uint8_t, 256> m_sbox{};
    std::array<uint8_t, 256> m_inverseSbox{};
    std::array<uint32_t, 30> m_roundConstants{};
    std::array<uint32_t, 256> m_forwardTable{};
    std::array<uint32_t, 256> m_reverseTable{};

    int m_Nb = 0;
    int m_Nk = 0;
    int m_Nr = 0;
    std::array<int, kMaxWords * 3> m_forwardOffsets{};
    std::array<int, kMaxWords * 3> m_reverseOffsets{};
    std::array<uint32_t, kMaxRoundKeyWords> m_encryptKeys{};
    std::array<uint32_t, kMaxRoundKeyWords> m_decryptKeys{};
};

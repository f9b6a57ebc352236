/*
 * Enciphers and deciphers byte arrays with the Rijndael cipher, using blocks and keys of 32 bytes.
 * EncryptData puts the message length in front, pads with zeros and runs each block through
 * Encrypt; DecryptData reverses this and cuts the message out by that length. Both first call
 * makeKey, which fills the lookup tables and then the round keys held in the object. Encrypt and
 * Decrypt only read that state and share transformBlock, so they need the key set beforehand.
 */
#include "foundation/cCrypto.h"

#include <QtEndian>
#include <algorithm>

namespace {

// Must equal four times the block words makeKey passes to gkey (4 * 8), because transformBlock
// leaves a shorter buffer unchanged.
constexpr int kBlockBytes = 32;

// Doubles a in the cipher's byte field: when the top bit is shifted out, 0x1B folds the result
// back into eight bits, so 0x80 gives 0x1B.
uint8_t xtime(uint8_t a)
{
    return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

uint32_t rotl8(uint32_t x)  { return (x << 8) | (x >> 24); }
uint32_t rotl16(uint32_t x) { return (x << 16) | (x >> 16); }
uint32_t rotl24(uint32_t x) { return (x << 24) | (x >> 8); }

// The lowest byte comes first whatever the machine's byte order; the shifts and table rotations in
// transformBlock count on this.
uint32_t pack(const uint8_t *b)
{
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

void unpack(uint32_t a, uint8_t *b)
{
    b[0] = uint8_t(a);
    b[1] = uint8_t(a >> 8);
    b[2] = uint8_t(a >> 16);
    b[3] = uint8_t(a >> 24);
}

uint32_t packBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint8_t b[4] = {b0, b1, b2, b3};
    return pack(b);
}

// Combines x with its four left rotations and 0x63. For 1 that is 0x1F ^ 0x63 = 0x7C, the
// substitution for 1.
uint8_t affine(uint8_t x)
{
    uint8_t y = x;
    for (int i = 0; i < 4; ++i) {
        x = uint8_t((x << 1) | (x >> 7));
        y ^= x;
    }
    return y ^ 0x63;
}

} // namespace

uint8_t cCrypto::product(uint8_t x, uint8_t y) const
{
    // Zero has no logarithm, so it is handled apart. Other factors multiply by adding logarithms
    // modulo 255: 2 and 3 have 25 and 1, and entry 26 is 6.
    if (x == 0 || y == 0)
        return 0;
    return m_antilog[(m_log[x] + m_log[y]) % 255];
}

uint32_t cCrypto::subWord(uint32_t x) const
{
    uint8_t b[4];
    unpack(x, b);
    return packBytes(m_sbox[b[0]], m_sbox[b[1]], m_sbox[b[2]], m_sbox[b[3]]);
}

uint32_t cCrypto::invMixColumn(uint32_t x) const
{
    uint8_t a[4];
    unpack(x, a);
    uint8_t r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = product(0x0E, a[i]) ^ product(0x0B, a[(i + 1) % 4]) ^ product(0x0D, a[(i + 2) % 4])
               ^ product(0x09, a[(i + 3) % 4]);
    }
    return pack(r);
}

void cCrypto::gentables()
{
    // Powers of 3 run through every non-zero byte before repeating. The power 255 is 1 again, so
    // its logarithm is not stored and m_log[1] stays 0.
    m_antilog[0] = 1;
    m_log[1] = 0;
    for (int i = 1; i < 256; ++i) {
        const uint8_t previous = m_antilog[i - 1];
        m_antilog[i] = previous ^ xtime(previous);
        if (i < 255)
            m_log[m_antilog[i]] = uint8_t(i);
    }
    m_sbox[0] = 0x63;
    m_inverseSbox[0x63] = 0;
    for (int i = 1; i < 256; ++i) {
        const uint8_t inverse = m_antilog[(255 - m_log[i]) % 255];
        const uint8_t s = affine(inverse);
        m_sbox[i] = s;
        m_inverseSbox[s] = uint8_t(i);
    }
    uint8_t rc = 1;
    for (auto &c : m_roundConstants) {
        c = rc;
        rc = xtime(rc);
    }
    // Each entry joins the substitution of a byte with its column mixing, so a round needs just
    // look-ups, rotations and XORs. product reads the logarithm tables, which therefore have to be
    // complete by now.
    for (int v = 0; v < 256; ++v) {
        const uint8_t s = m_sbox[v];
        m_forwardTable[v] = packBytes(product(2, s), s, s, product(3, s));
        const uint8_t t = m_inverseSbox[v];
        m_reverseTable[v] = packBytes(product(0x0E, t), product(0x09, t), product(0x0D, t),
                                      product(0x0B, t));
    }
}

void cCrypto::gkey(int Nb, int Nk, const QByteArray &key)
{
    Nb = std::clamp(Nb, 4, kMaxWords);
    Nk = std::clamp(Nk, 4, kMaxWords);
    m_Nb = Nb;
    m_Nk = Nk;
    m_Nr = std::max(Nb, Nk) + 6;
    // Row shifts are 1, 2 and 3 columns, but 1, 3 and 4 for eight-column blocks. With Nb 8, column
    // 0 draws on columns 1, 3 and 4 when enciphering and on 7, 5 and 4 when deciphering.
    const int c2 = Nb < 8 ? 2 : 3;
    const int c3 = Nb < 8 ? 3 : 4;
    for (int j = 0, m = 0; j < Nb; ++j, m += 3) {
        m_forwardOffsets[m] = (j + 1) % Nb;
        m_forwardOffsets[m + 1] = (j + c2) % Nb;
        m_forwardOffsets[m + 2] = (j + c3) % Nb;
        m_reverseOffsets[m] = (Nb + j - 1) % Nb;
        m_reverseOffsets[m + 1] = (Nb + j - c2) % Nb;
        m_reverseOffsets[m + 2] = (Nb + j - c3) % Nb;
    }

    // Key bytes past 4 * Nk are not used, and a shorter key is filled up with zero bytes.
    QByteArray keyBytes = key.left(4 * Nk);
    keyBytes.append(4 * Nk - keyBytes.size(), '\0');
    const auto *k = reinterpret_cast<const uint8_t *>(keyBytes.constData());

    const int n = Nb * (m_Nr + 1);
    for (int i = 0; i < Nk; ++i)
        m_encryptKeys[i] = pack(k + 4 * i);
    // Each further word is the one Nk places back XORed with its predecessor, which is first
    // altered at set places. With Nk 8, word 8 takes rotation, substitution and a round constant,
    // word 12 substitution alone.
    for (int i = Nk, round = 0; i < n; ++i) {
        uint32_t previous = m_encryptKeys[i - 1];
        if (i % Nk == 0)
            previous = subWord(rotl24(previous)) ^ m_roundConstants[round++];
        else if (Nk > 6 && i % Nk == 4)
            previous = subWord(previous);
        m_encryptKeys[i] = m_encryptKeys[i - Nk] ^ previous;
    }

    // Deciphering keys: rounds in reverse order, the middle ones through the inverse mixing.
    for (int j = 0; j < Nb; ++j)
        m_decryptKeys[j + n - Nb] = m_encryptKeys[j];
    // The reverse table mixes columns before the round key is added, so these keys have to be
    // mixed as well. With 120 words and Nb 8, words 8 to 15 land at 104 to 111.
    for (int i = Nb; i < n - Nb; i += Nb) {
        const int target = n - Nb - i;
        for (int j = 0; j < Nb; ++j)
            m_decryptKeys[target + j] = invMixColumn(m_encryptKeys[i + j]);
    }
    for (int j = n - Nb; j < n; ++j)
        m_decryptKeys[j - n + Nb] = m_encryptKeys[j];
}

void cCrypto::Encrypt(QByteArray &buff) const
{
    transformBlock(buff, m_encryptKeys, m_forwardTable, m_sbox, m_forwardOffsets);
}

void cCrypto::Decrypt(QByteArray &buff) const
{
    transformBlock(buff, m_decryptKeys, m_reverseTable, m_inverseSbox, m_reverseOffsets);
}

// One block through all rounds, in either direction: the direction is in the round keys,
// the round table, the substitution and the row-shift offsets it is given.
void cCrypto::transformBlock(QByteArray &buff, const std::array<uint32_t, kMaxRoundKeyWords> &keys,
                             const std::array<uint32_t, 256> &table,
                             const std::array<uint8_t, 256> &substitution,
                             const std::array<int, kMaxWords * 3> &offsets) const
{
    if (m_Nb == 0 || buff.size() < 4 * m_Nb)
        return;
    auto *bytes = reinterpret_cast<uint8_t *>(buff.data());
    uint32_t a[kMaxWords], b[kMaxWords];
    // Every output column reads four input columns, so a round writes to the other array and the
    // two swap roles afterwards.
    uint32_t *x = a, *y = b;
    for (int j = 0; j < m_Nb; ++j)
        a[j] = pack(bytes + 4 * j) ^ keys[j];
    int k = m_Nb;
    for (int round = 1; round < m_Nr; ++round) {
        for (int j = 0, m = 0; j < m_Nb; ++j, m += 3) {
            y[j] = keys[k++] ^ table[x[j] & 0xFF] ^ rotl8(table[(x[offsets[m]] >> 8) & 0xFF])
                   ^ rotl16(table[(x[offsets[m + 1]] >> 16) & 0xFF])
                   ^ rotl24(table[x[offsets[m + 2]] >> 24]);
        }
        std::swap(x, y);
    }
    // The last round has no column mixing, hence the plain substitution instead of the table.
    for (int j = 0, m = 0; j < m_Nb; ++j, m += 3) {
        y[j] = keys[k++]
               ^ packBytes(substitution[x[j] & 0xFF], substitution[(x[offsets[m]] >> 8) & 0xFF],
                           substitution[(x[offsets[m + 1]] >> 16) & 0xFF],
                           substitution[x[offsets[m + 2]] >> 24]);
    }
    for (int j = 0; j < m_Nb; ++j)
        unpack(y[j], bytes + 4 * j);
}

void cCrypto::makeKey(const QByteArray &password)
{
    // The tables come first: gkey uses the substitution and the field products to derive its keys.
    gentables();
    gkey(8, 8, password);
}

std::optional<QByteArray> cCrypto::EncryptData(const std::optional<QByteArray> &bytMessage,
                                               const std::optional<QByteArray> &bytPassword)
{
    if (!bytMessage || !bytPassword)
        return QByteArray();
    if (bytMessage->isEmpty())
        return std::nullopt;
    makeKey(*bytPassword);

    const qsizetype length = bytMessage->size();
    // Four bytes hold the length, then the total is rounded up to whole blocks: a 28-byte message
    // fills 32 bytes, one of 29 takes 64.
    qsizetype framed = length + 4;
    if (framed % kBlockBytes)
        framed += kBlockBytes - framed % kBlockBytes;
    QByteArray result(framed, '\0');
    qToLittleEndian<qint32>(qint32(length), result.data());
    std::copy(bytMessage->cbegin(), bytMessage->cend(), result.begin() + 4);
    for (qsizetype offset = 0; offset < framed; offset += kBlockBytes) {
        QByteArray block = result.mid(offset, kBlockBytes);
        Encrypt(block);
        std::copy(block.cbegin(), block.cend(), result.begin() + offset);
    }
    return result;
}

QByteArray cCrypto::DecryptData(const std::optional<QByteArray> &bytIn,
                                const std::optional<QByteArray> &bytPassword)
{
    if (!bytIn || !bytPassword)
        return QByteArray();
    const qsizetype framed = bytIn->size();
    if (framed == 0 || framed % kBlockBytes)
        return QByteArray();
    makeKey(*bytPassword);

    QByteArray plain(framed, '\0');
    for (qsizetype offset = 0; offset < framed; offset += kBlockBytes) {
        QByteArray block = bytIn->mid(offset, kBlockBytes);
        Decrypt(block);
        std::copy(block.cbegin(), block.cend(), plain.begin() + offset);
    }
    // EncryptData refuses empty messages, so a length of zero cannot be its work. For 64 bytes of
    // input, lengths from 1 to 60 are accepted; others, as a wrong password will usually produce,
    // give an empty result.
    const qint32 length = qFromLittleEndian<qint32>(plain.constData());
    if (length <= 0 || length > framed - 4)
        return QByteArray();
    return plain.mid(4, length);
}

#include "dvConverter2/ByteEngines.h"
#include "dvConverter2/NotationTables.h"
#include "dvConverter2/VectorSteps.h"

#include <atomic>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <sys/mman.h>

namespace dvConverter2 {

namespace {

enum class Frame { Value, Hex, Name };

struct Token {
    QByteArrayView text;
    int width;
    Frame frame;
};

Token tokenFor(const NotationTables &t, int code, int b)
{
    const bool control = b < 32;
    switch (code) {
    case cmAscii2Hex:
        return {t.hex[b], 2, Frame::Value};
    case cmAscii2Dec:
        return {t.decimal[b], 2, Frame::Value};
    case cmAscii2Oct:
        return {t.octal[b], 2, Frame::Value};
    case cmAscii2Bin:
        return {t.binary[b], 8, Frame::Value};
    case cmAscii2AsciiCC:
        return control ? Token {t.controlName[b], 1, Frame::Name}
                       : Token {t.character[b], 1, Frame::Value};
    case cmAscii2HexCC:
        return control ? Token {t.controlName[b], 1, Frame::Name}
                       : Token {t.hex[b], 2, Frame::Value};
    case cmAscii2AsciiHexMix:
        return (b >= 32 && b <= 127) ? Token {t.character[b], 1, Frame::Value}
                                     : Token {t.hex[b], 2, Frame::Hex};
    default: // cmAscii2AsciiHexMixCC
        if (control)
            return {t.controlName[b], 1, Frame::Name};
        return b <= 127 ? Token {t.character[b], 1, Frame::Value}
                        : Token {t.hex[b], 2, Frame::Hex};
    }
}

// The four pieces a byte can write, by its place in its group.
enum Role { Alone = 0, First = 1, Middle = 2, Last = 3 };

// What a byte writes in one role: the frame's prefix when it opens its group, the token
// (zero-filled to its width when asked), and the frame's suffix and the delimiter when it
// closes the group.
struct Piece {
    QByteArrayView prefix;
    qsizetype zeros = 0;
    QByteArrayView token, suffix, delimiter;

    qsizetype size() const
    {
        return prefix.size() + zeros + token.size() + suffix.size() + delimiter.size();
    }

    char *write(char *w) const
    {
        w = put(w, prefix);
        std::memset(w, '0', size_t(zeros));
        w = put(w + zeros, token);
        w = put(w, suffix);
        return put(w, delimiter);
    }

    static char *put(char *w, QByteArrayView part)
    {
        if (!part.isEmpty())
            std::memcpy(w, part.data(), size_t(part.size()));
        return w + part.size();
    }
};

// Every piece kept in a fixed slot so the hot loop copies a constant size and steps by
// the piece's real length.
constexpr int kSlot = 16;

struct PieceTable {
    alignas(16) char text[4][256][kSlot];
    quint8 length[4][256];
};

// Pieces too long for a slot: all of them one after another in one block, piece (r, b)
// starting at at[r * 256 + b] and ending where the next one starts.
struct PiecePool {
    QByteArray text;
    std::array<qsizetype, 4 * 256 + 1> at;

    QByteArrayView piece(int r, int b) const
    {
        const int k = r * 256 + b;
        return QByteArrayView(text.constData() + at[k], at[k + 1] - at[k]);
    }
};

// Output of many megabytes is written once, front to back: large pages spare the system
// most of the page faults of first touch. A large page is asked for only where the output is
// sure to fill it whole: one the output ends in would be resident whole, up to 2 MiB past the
// text. What is sure grows as the output is written, so the advice follows the writer.
class LargePageAdvice
{
public:
    static constexpr qsizetype kHuge = qsizetype(2) << 20;

    LargePageAdvice(char *data, qsizetype bound)
        : m_on(bound >= 4 * kHuge), m_next(alignUp(quintptr(data)))
    {
    }

    bool on() const { return m_on; }

    // The output is sure to reach `sureEnd`.
    void reach(const char *sureEnd)
    {
        if (!m_on)
            return;
        const quintptr end = quintptr(sureEnd) & ~quintptr(kHuge - 1);
        if (end <= m_next)
            return;
        madvise(reinterpret_cast<void *>(m_next), end - m_next, MADV_HUGEPAGE);
        m_next = end;
    }

private:
    static quintptr alignUp(quintptr p) { return (p + kHuge - 1) & ~quintptr(kHuge - 1); }

    bool m_on;
    quintptr m_next;
};

// Every pair's text joined, for large blocks: a pair then costs one look-up. The table comes
// straight from the system and goes back to it while the output still has more than the
// table's size to write, so a conversion's peak holds none of it.
class PairTable
{
public:
    static constexpr size_t kPairs = 65536;
    static constexpr quint8 kLineEnd = 0xFF; // a length that marks a pair holding a line end
    static constexpr size_t kBytes = kPairs * (sizeof(quint64) + 1);

    PairTable()
    {
        void *p = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED)
            m_text = static_cast<quint64 *>(p);
    }
    ~PairTable() { release(); }
    PairTable(const PairTable &) = delete;
    PairTable &operator=(const PairTable &) = delete;

    bool valid() const { return m_text != nullptr; }
    void release()
    {
        if (m_text)
            munmap(m_text, kBytes);
        m_text = nullptr;
    }
    // Indexed by the pair's two bytes read as one little-endian number.
    quint64 *text() const { return m_text; }
    quint8 *length() const { return reinterpret_cast<quint8 *>(m_text + kPairs); }

private:
    quint64 *m_text = nullptr;
};

// The vector steps read their input a page ahead: the processor's own prefetch stops at the
// end of each page, and a large input is often a file mapped in pages of its own.
constexpr qsizetype kReadAhead = 4096;

// Hexadecimal without the pieces' tables, for processors with vector instructions on bytes:
// whole groups a step, the input bytes spread to the places their digits take in the output,
// each digit looked up by its nibble, the frame's bytes (prefix, suffix, delimiter) between
// them, and the high digit of a byte below 16 squeezed out unless leading zeros are kept.
// A step's text is at most 64 bytes; the 16-byte steps take at most 16 input bytes.
struct HexSteps {
    alignas(64) quint8 source[64] = {};     // the input byte each output byte of a step shows
    alignas(64) char frame[64] = {};        // the frame's bytes in place; digit places hold zero
    alignas(64) quint8 highBytes[64] = {};  // 0xFF at a high digit's place
    alignas(64) quint8 digitBytes[64] = {}; // 0xFF at a digit's place
    quint64 highDigits = 0, digits = 0, span = 0; // the same places as bits, and the step's text
    quint8 groupsBefore[32] = {}; // the whole groups before each input byte of a step
    int groupBytes = 1, groupOut = 0, groups = 0;
    bool keepZeros = false, breaks = false;
    // A group holding a line end is written piece by piece from the call's pieces.
    const PieceTable *table = nullptr;
    const Role *pattern = nullptr;

    // False when a group's text is longer than a step.
    bool plan(const ByteEngineOptions &o, int g, int inputBytes)
    {
        groupBytes = g;
        groupOut = int(o.prefix.size() + 2 * g + o.suffix.size() + o.delimiter.size());
        if (groupOut > 64)
            return false;
        groups = qMin(64 / groupOut, inputBytes / g);
        int at = 0;
        auto put = [&](const QByteArray &part) {
            std::memcpy(frame + at, part.constData(), size_t(part.size()));
            at += int(part.size());
        };
        for (int group = 0; group < groups; ++group) {
            put(o.prefix);
            for (int k = 0; k < g; ++k) {
                source[at] = source[at + 1] = quint8(group * g + k);
                highBytes[at] = 0xFF;
                digitBytes[at] = digitBytes[at + 1] = 0xFF;
                highDigits |= quint64(1) << at;
                digits |= quint64(3) << at;
                at += 2;
            }
            put(o.suffix);
            put(o.delimiter);
        }
        span = at == 64 ? ~quint64(0) : (quint64(1) << at) - 1;
        for (int k = 0; k < 32; ++k)
            groupsBefore[k] = quint8(k / g);
        keepZeros = o.forceLeadingZeros;
        breaks = !o.excludeAsciiLF;
        return true;
    }

    qsizetype stepBytes() const { return qsizetype(groups) * groupBytes; }
};

// The group at i holds a line end: its pieces one at a time, each line end with its break.
// The data goes on past the group.
inline char *putLineEndGroup(const HexSteps &s, const char *in, qsizetype &i, char *w)
{
    for (int k = 0; k < s.groupBytes; ++k, ++i) {
        const quint8 b = quint8(in[i]);
        const Role r = s.pattern[k];
        std::memcpy(w, s.table->text[r][b], kSlot);
        w += s.table->length[r][b];
        if (b == '\n') {
            if (i > 0 && in[i - 1] == '\r')
                *w++ = '\r';
            *w++ = '\n';
        } else if (b == '\r' && in[i + 1] != '\n') {
            *w++ = '\r';
        }
    }
    return w;
}

// GCC 12 takes the intrinsics' own undefined vectors for uninitialized variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Both kernels: bytes [i, to) as far as whole steps go, written from w; `i` starts a group,
// and at least 64 bytes of the data follow `to`, so whatever a step stores past its text is
// written over later. They give back where the input and the output stopped.
struct Written {
    qsizetype i;
    char *w;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi")))
Written hexSteps64(const HexSteps &s, const char *in, qsizetype i, qsizetype to, char *w)
{
    const __m512i source = _mm512_load_si512(s.source);
    const __m512i frame = _mm512_load_si512(s.frame);
    const __m512i hexDigits = _mm512_broadcast_i32x4(
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'));
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i sixteen = _mm512_set1_epi8(16);
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    // Copies of the plan in registers: stores through `w` could otherwise be its bytes.
    const int g = s.groupBytes, wholeGroups = s.groups, groupOut = s.groupOut;
    const __mmask64 highDigits = s.highDigits, digits = s.digits, span = s.span;
    const bool keepZeros = s.keepZeros, breaks = s.breaks;
    const qsizetype step = s.stepBytes();
    const __mmask64 load = (quint64(1) << step) - 1; // a step takes at most 32 bytes
    while (to - i >= step) {
        _mm_prefetch(in + i + kReadAhead, _MM_HINT_T0);
        const __m512i x = _mm512_maskz_loadu_epi8(load, in + i);
        int groups = wholeGroups;
        __mmask64 keep = span;
        if (breaks) {
            const __mmask64 ends =
                (_mm512_cmpeq_epi8_mask(x, cr) | _mm512_cmpeq_epi8_mask(x, lf)) & load;
            if (ends) {
                groups = s.groupsBefore[_tzcnt_u64(ends)];
                keep &= (quint64(1) << (groups * groupOut)) - 1;
            }
        }
        const __m512i y = _mm512_permutexvar_epi8(source, x);
        const __m512i n = _mm512_mask_blend_epi8(highDigits, _mm512_and_si512(y, nibble),
                                                 _mm512_and_si512(_mm512_srli_epi16(y, 4), nibble));
        const __m512i text = _mm512_mask_shuffle_epi8(frame, digits, hexDigits, n);
        if (!keepZeros)
            keep &= ~_mm512_mask_cmplt_epu8_mask(highDigits, y, sixteen);
        _mm512_storeu_si512(w, _mm512_maskz_compress_epi8(keep, text));
        w += _mm_popcnt_u64(keep);
        i += qsizetype(groups) * g;
        if (groups < wholeGroups)
            w = putLineEndGroup(s, in, i, w);
    }
    return {i, w};
}

// For the 16-byte steps: the shuffle that moves the bytes an 8-bit mask keeps to the front of
// eight, for the low and the high eight of 16, and how many it keeps.
struct Squeeze {
    quint64 low[256], high[256];
    quint8 count[256];
};

constexpr Squeeze buildSqueeze()
{
    Squeeze q {};
    for (int m = 0; m < 256; ++m) {
        int n = 0;
        for (int b = 0; b < 8; ++b) {
            if (m & (1 << b)) {
                q.low[m] |= quint64(b) << (8 * n);
                q.high[m] |= quint64(b + 8) << (8 * n);
                ++n;
            }
        }
        for (int k = n; k < 8; ++k) {
            q.low[m] |= quint64(0x80) << (8 * k);
            q.high[m] |= quint64(0x80) << (8 * k);
        }
        q.count[m] = quint8(n);
    }
    return q;
}

constexpr Squeeze kSqueeze = buildSqueeze();

// A step's text in `Chunks` pieces of 16 bytes, each squeezed eight bytes at a time.
template <int Chunks>
__attribute__((target("ssse3")))
Written hexSteps16(const HexSteps &s, const char *in, qsizetype i, qsizetype to, char *w)
{
    constexpr int chunks = Chunks;
    __m128i source[chunks], frame[chunks], high[chunks], digit[chunks];
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) {
        source[c] = _mm_load_si128(reinterpret_cast<const __m128i *>(s.source + 16 * c));
        frame[c] = _mm_load_si128(reinterpret_cast<const __m128i *>(s.frame + 16 * c));
        high[c] = _mm_load_si128(reinterpret_cast<const __m128i *>(s.highBytes + 16 * c));
        digit[c] = _mm_load_si128(reinterpret_cast<const __m128i *>(s.digitBytes + 16 * c));
    }
    const __m128i hexDigits =
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i highNibble = _mm_set1_epi8(char(0xF0));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const int g = s.groupBytes, wholeGroups = s.groups, groupOut = s.groupOut;
    const quint64 highDigits = s.highDigits, span = s.span;
    const bool keepZeros = s.keepZeros, breaks = s.breaks;
    const qsizetype step = s.stepBytes();
    const unsigned load = (1u << step) - 1; // a step takes at most 16 bytes
    while (to - i >= step) {
        _mm_prefetch(in + i + kReadAhead, _MM_HINT_T0);
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        int groups = wholeGroups;
        quint64 keep = span;
        if (breaks) {
            const unsigned ends = unsigned(_mm_movemask_epi8(
                                      _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))))
                                  & load;
            if (ends) {
                groups = s.groupsBefore[__builtin_ctz(ends)];
                keep &= (quint64(1) << (groups * groupOut)) - 1;
            }
        }
        __m128i text[chunks];
        quint64 small = 0;
#pragma GCC unroll 4
        for (int c = 0; c < chunks; ++c) {
            const __m128i y = _mm_shuffle_epi8(x, source[c]);
            const __m128i n = _mm_or_si128(
                _mm_and_si128(high[c], _mm_and_si128(_mm_srli_epi16(y, 4), nibble)),
                _mm_andnot_si128(high[c], _mm_and_si128(y, nibble)));
            text[c] = _mm_or_si128(_mm_and_si128(digit[c], _mm_shuffle_epi8(hexDigits, n)), frame[c]);
            const __m128i below16 = _mm_cmpeq_epi8(_mm_and_si128(y, highNibble), _mm_setzero_si128());
            small |= quint64(unsigned(_mm_movemask_epi8(below16))) << (16 * c);
        }
        if (!keepZeros)
            keep &= ~(small & highDigits);
#pragma GCC unroll 4
        for (int c = 0; c < chunks; ++c) {
            const unsigned low = unsigned(keep >> (16 * c)) & 0xFF;
            const unsigned highHalf = unsigned(keep >> (16 * c + 8)) & 0xFF;
            const __m128i first = _mm_shuffle_epi8(
                text[c], _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kSqueeze.low[low])));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(w), first);
            w += kSqueeze.count[low];
            const __m128i second = _mm_shuffle_epi8(
                text[c], _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kSqueeze.high[highHalf])));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(w), second);
            w += kSqueeze.count[highHalf];
        }
        i += qsizetype(groups) * g;
        if (groups < wholeGroups)
            w = putLineEndGroup(s, in, i, w);
    }
    return {i, w};
}

#pragma GCC diagnostic pop

using StepsFunction = Written (*)(const HexSteps &, const char *, qsizetype, qsizetype, char *);

StepsFunction hexSteps16For(const HexSteps &s)
{
    switch ((s.groups * s.groupOut + 15) / 16) {
    case 1:
        return hexSteps16<1>;
    case 2:
        return hexSteps16<2>;
    case 3:
        return hexSteps16<3>;
    default:
        return hexSteps16<4>;
    }
}

bool have64ByteSteps()
{
    static const bool have = (__builtin_cpu_init(), true) && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                             && __builtin_cpu_supports("avx512vbmi")
                             && __builtin_cpu_supports("avx512vbmi2");
    return have;
}

bool have16ByteSteps()
{
    static const bool have = (__builtin_cpu_init(), true) && __builtin_cpu_supports("ssse3");
    return have;
}

// The steps taken: the widest the processor has unless set otherwise.
std::atomic<int> chosenSteps {-1};

VectorSteps widestSteps()
{
    return have64ByteSteps() ? VectorSteps::Bytes64
                             : (have16ByteSteps() ? VectorSteps::Bytes16 : VectorSteps::None);
}

VectorSteps currentSteps()
{
    const int chosen = chosenSteps.load(std::memory_order_relaxed);
    return chosen < 0 ? widestSteps() : VectorSteps(chosen);
}

} // namespace

QList<VectorSteps> availableVectorSteps()
{
    QList<VectorSteps> steps {VectorSteps::None};
    if (have16ByteSteps())
        steps.append(VectorSteps::Bytes16);
    if (have64ByteSteps())
        steps.append(VectorSteps::Bytes64);
    return steps;
}

VectorSteps setVectorSteps(VectorSteps steps)
{
    const VectorSteps was = currentSteps();
    chosenSteps.store(availableVectorSteps().contains(steps) ? int(steps) : -1);
    return was;
}

QByteArray ConvertBytes(const ByteEngineOptions &o, const QByteArray &data)
{
    const NotationTables &t = NotationTables::instance();
    const qsizetype n = data.size();
    if (n == 0)
        return QByteArray();
    const char *in = data.constData();
    const int g = engineGroupSize(o.groupBytes);
    const bool numberGroups = g >= 2 && (o.code == cmAscii2Dec || o.code == cmAscii2Oct);

    const QByteArray *prefixOf[3] = {&o.prefix, &o.hexPrefix, &o.controlCodePrefix};
    const QByteArray *suffixOf[3] = {&o.suffix, &o.hexSuffix, &o.controlCodeSuffix};

    if (numberGroups) {
        // Groups read as one number: written when the group ends, framed by the first
        // byte's prefix and the last byte's suffix.
        QByteArray out;
        out.reserve(n * 4 + 16);
        const int radix = o.code == cmAscii2Dec ? 10 : 8;
        quint64 value = 0;
        static const QByteArray none;
        for (qsizetype i = 0; i < n; ++i) {
            const int b = quint8(in[i]);
            const Token tok = tokenFor(t, o.code, b);
            if (i % g == 0) {
                out += *prefixOf[int(tok.frame)];
                value = 0;
            }
            value = value * 256 + quint64(b);
            if ((i + 1) % g == 0 || i + 1 == n) {
                const QByteArray number = groupNumberText(value, radix);
                if (o.forceLeadingZeros)
                    ZeroFill(out, none, number, none, 2);
                else
                    out += number;
                out += *suffixOf[int(tok.frame)];
                out += o.delimiter;
            }
            if (!o.excludeAsciiLF && (b == '\r' || b == '\n'))
                appendLineBreak(out, in, n, i);
        }
        return out;
    }

    auto pieceOf = [&](int r, int b) {
        const Token tok = tokenFor(t, o.code, b);
        Piece p;
        if (o.forceLeadingZeros && tok.text.size() < tok.width)
            p.zeros = tok.width - tok.text.size();
        p.token = tok.text;
        if (r == Alone || r == First)
            p.prefix = *prefixOf[int(tok.frame)];
        if (r == Alone || r == Last) {
            p.suffix = *suffixOf[int(tok.frame)];
            p.delimiter = o.delimiter;
        }
        return p;
    };

    // Size the pieces: they go in fixed slots when every one fits, else in a pool.
    qsizetype longest = 0;
    constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max();
    qsizetype shortest[4] = {kNone, kNone, kNone, kNone};
    for (int r = 0; r < 4; ++r) {
        for (int b = 0; b < 256; ++b) {
            const qsizetype size = pieceOf(r, b).size();
            longest = qMax(longest, size);
            shortest[r] = qMin(shortest[r], size);
        }
    }
    const bool fits = longest < kSlot;

    // Build this call's pieces once; the loops below only copy them.
    std::unique_ptr<PieceTable> table;
    std::unique_ptr<PiecePool> pool;
    if (fits) {
        table = std::make_unique<PieceTable>();
        for (int r = 0; r < 4; ++r) {
            for (int b = 0; b < 256; ++b) {
                const Piece p = pieceOf(r, b);
                std::memset(table->text[r][b], 0, kSlot);
                p.write(table->text[r][b]);
                table->length[r][b] = quint8(p.size());
            }
        }
    } else {
        pool = std::make_unique<PiecePool>();
        qsizetype total = 0;
        for (int k = 0; k < 4 * 256; ++k) {
            pool->at[k] = total;
            total += pieceOf(k / 256, k % 256).size();
        }
        pool->at[4 * 256] = total;
        pool->text.resize(total);
        char *p = pool->text.data();
        for (int k = 0; k < 4 * 256; ++k)
            p = pieceOf(k / 256, k % 256).write(p);
    }

    // Roles repeat with the group: First, Middle..., Last (Alone without groups); the
    // data's last byte closes its group early.
    Role pattern[kMaxGroupBytes];
    for (int k = 0; k < g; ++k)
        pattern[k] = g == 1 ? Alone : (k == 0 ? First : (k == g - 1 ? Last : Middle));

    // Largest output: every byte its longest piece and two line-break bytes, plus the
    // slack the fixed-size copies write past the end.
    QByteArray out;
    const qsizetype bound = n * (longest + (o.excludeAsciiLF ? 0 : 2)) + kSlot;
    out.resize(bound);
    char *w = out.data();
    LargePageAdvice advice(w, bound);

    const bool breaks = !o.excludeAsciiLF;
    auto lineBreak = [&](quint8 b, qsizetype i) {
        if (b == '\n') {
            if (i > 0 && in[i - 1] == '\r')
                *w++ = '\r';
            *w++ = '\n';
        } else if (i + 1 == n || in[i + 1] != '\n') {
            *w++ = '\r';
        }
    };
    auto roleAt = [&](qsizetype i) {
        const Role r = pattern[i % g];
        return i + 1 == n ? (r == Alone || r == First ? Alone : Last) : r;
    };
    auto pieceSize = [&](Role r, quint8 b) {
        return fits ? qsizetype(table->length[r][b]) : pool->piece(r, b).size();
    };

    // Hexadecimal takes the vector steps where the processor has them, and no pair table.
    HexSteps hexSteps;
    const VectorSteps steps = fits && o.code == cmAscii2Hex ? currentSteps() : VectorSteps::None;
    const bool vector = steps != VectorSteps::None
                        && hexSteps.plan(o, g, steps == VectorSteps::Bytes64 ? 64 : 16);
    hexSteps.table = table.get();
    hexSteps.pattern = pattern;
    StepsFunction runSteps = nullptr;
    if (vector)
        runSteps = steps == VectorSteps::Bytes64 ? hexSteps64 : hexSteps16For(hexSteps);

    // Otherwise, without groups or in groups of two, bytes go two a step: the two pieces (at
    // most four bytes each) are joined in a register and stored at once. Pairs holding a line
    // end take the single path.
    const Role r0 = g == 1 ? Alone : First;
    const Role r1 = g == 1 ? Alone : Last;
    bool pairs = !vector && fits && g <= 2;
    for (int b = 0; b < 256 && pairs; ++b)
        pairs = table->length[r0][b] <= 4 && table->length[r1][b] <= 4;
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pieces are joined low byte first");
    // A pair's entry: the piece's text in the low four bytes, its length above them.
    quint64 entry0[256], entry1[256];
    bool lineEnd[256];
    if (pairs) {
        for (int b = 0; b < 256; ++b) {
            quint32 text0, text1;
            std::memcpy(&text0, table->text[r0][b], 4);
            std::memcpy(&text1, table->text[r1][b], 4);
            entry0[b] = text0 | (quint64(table->length[r0][b]) << 32);
            entry1[b] = text1 | (quint64(table->length[r1][b]) << 32);
            lineEnd[b] = breaks && (b == '\n' || b == '\r');
        }
    }
    auto putPair = [&](quint8 b0, quint8 b1) {
        const quint64 e0 = entry0[b0], e1 = entry1[b1];
        const unsigned l0 = unsigned(e0 >> 32);
        const quint64 pair = quint32(e0) | (quint64(quint32(e1)) << (8 * l0));
        std::memcpy(w, &pair, 8);
        w += l0 + unsigned(e1 >> 32);
    };
    // A pair holding a line end: each byte alone, with its line break.
    auto putLineEndPair = [&](qsizetype i) {
        for (qsizetype j = i; j < i + 2; ++j) {
            const quint8 b = quint8(in[j]);
            const Role r = j == i ? r0 : r1;
            std::memcpy(w, table->text[r][b], kSlot);
            w += table->length[r][b];
            if (b == '\n' || b == '\r')
                lineBreak(b, j);
        }
    };
    PairTable pairTable;
    if (pairs && n >= (qsizetype(1) << 20) && pairTable.valid()) {
        quint64 *text = pairTable.text();
        quint8 *length = pairTable.length();
        for (int b1 = 0; b1 < 256; ++b1) {
            for (int b0 = 0; b0 < 256; ++b0) {
                const int k = b0 | (b1 << 8);
                const quint64 e0 = entry0[b0], e1 = entry1[b1];
                const unsigned l0 = unsigned(e0 >> 32);
                text[k] = quint32(e0) | (quint64(quint32(e1)) << (8 * l0));
                length[k] = (lineEnd[b0] || lineEnd[b1]) ? PairTable::kLineEnd : quint8(l0 + unsigned(e1 >> 32));
            }
        }
    } else {
        pairTable.release();
    }

    // What bytes [from, n) write, counted exactly: each byte's piece, and a line-break byte
    // for each CR and each LF (a CR LF pair breaks after the LF with both), one more when
    // `from` cuts such a pair.
    auto sizeFrom = [&](qsizetype from) {
        qsizetype length[4][256];
        for (int r = 0; r < 4; ++r)
            for (int b = 0; b < 256; ++b)
                length[r][b] = pieceSize(Role(r), quint8(b));
        qsizetype size = 0, ends = 0;
        int k = int(from % g);
        for (qsizetype i = from; i + 1 < n; ++i) {
            const quint8 b = quint8(in[i]);
            size += length[pattern[k]][b];
            ends += (b == '\r') | (b == '\n');
            if (++k == g)
                k = 0;
        }
        const quint8 b = quint8(in[n - 1]);
        size += length[pattern[k] == Alone || pattern[k] == First ? Alone : Last][b];
        ends += (b == '\r') | (b == '\n');
        if (from > 0 && in[from - 1] == '\r' && in[from] == '\n')
            ++ends;
        return breaks ? size + ends : size;
    };

    // The data goes in chunks of whole groups and pairs. Before each, the output is sure to
    // reach at least its shortest pieces for every whole group left; near the end, exactly
    // what the rest writes.
    qsizetype groupShortest = 0;
    for (int k = 0; k < g; ++k)
        groupShortest += shortest[pattern[k]];
    const qsizetype chunk = qsizetype(g) << 18;
    const char *end = nullptr;
    for (qsizetype c = 0; c < n; c += chunk) {
        // The pair table goes back while the output surely has twice its size left to write.
        if (pairTable.valid() && (n - c) / g * groupShortest < qsizetype(2 * PairTable::kBytes))
            pairTable.release();
        if (advice.on()) {
            const qsizetype left = n - c;
            if (!end && left <= 2 * chunk)
                end = w + sizeFrom(c);
            advice.reach(end ? end : w + left / g * groupShortest);
        }
        // Bytes [from, to): `from` starts a group and is even. The loops stay in this body,
        // where the output pointer is a plain local the compiler keeps in a register.
        const qsizetype from = c, to = qMin(n, c + chunk);
        qsizetype i = from;
        // The last 64 bytes of the data stay for the plain steps: they write over what the
        // vector steps store past their text.
        if (vector && qMin(to, n - 64) > i) {
            const Written done = runSteps(hexSteps, in, i, qMin(to, n - 64), w);
            i = done.i;
            w = done.w;
        }
        if (pairs) {
            // The data's last byte stays for the loop below: it closes its group early.
            const qsizetype pairEnd = to == n ? ((n - 1) & ~qsizetype(1)) : to;
            if (pairTable.valid()) {
                const quint64 *text = pairTable.text();
                const quint8 *length = pairTable.length();
                for (; i < pairEnd; i += 2) {
                    quint16 k;
                    std::memcpy(&k, in + i, 2);
                    const quint8 l = length[k];
                    if (l != PairTable::kLineEnd) {
                        std::memcpy(w, &text[k], 8);
                        w += l;
                        continue;
                    }
                    putLineEndPair(i);
                }
            }
            for (; i < pairEnd; i += 2) {
                const quint8 b0 = quint8(in[i]);
                const quint8 b1 = quint8(in[i + 1]);
                if (!(lineEnd[b0] | lineEnd[b1]))
                    putPair(b0, b1);
                else
                    putLineEndPair(i);
            }
        }
        if (fits) {
            int k = int(i % g);
            for (; i < to; ++i) {
                const quint8 b = quint8(in[i]);
                Role r = pattern[k];
                if (i + 1 == n)
                    r = (k == 0) ? Alone : Last;
                std::memcpy(w, table->text[r][b], kSlot);
                w += table->length[r][b];
                if (++k == g)
                    k = 0;
                if (breaks && (b == '\n' || b == '\r'))
                    lineBreak(b, i);
            }
        } else {
            for (; i < to; ++i) {
                const quint8 b = quint8(in[i]);
                const QByteArrayView p = pool->piece(roleAt(i), b);
                std::memcpy(w, p.data(), size_t(p.size()));
                w += p.size();
                if (breaks && (b == '\n' || b == '\r'))
                    lineBreak(b, i);
            }
        }
    }
    Q_ASSERT(!end || end == w);
    out.resize(w - out.constData());
    return out;
}

} // namespace dvConverter2

/*
 * Packs lines into heap blocks and keeps them in a ring addressed by age. The push methods trim
 * blanks from the end of a line, build a block and hand it to store, which overwrites the oldest
 * line once the ring is full. To read a line, block and slot find it by age, and cells or text
 * unpack it over a row of blanks as wide as the line was. The code that writes blocks (encode,
 * pushPlain) and the code that reads them must agree on the layout.
 */
#include "platform/terminal/TerminalBackLog.h"

#include <algorithm>
#include <cstring>

namespace {

// Block layout: header, characters, runs.
struct Header
{
    uint16_t width;
    uint16_t cells;
    uint16_t runs;
    uint8_t wide;
    uint8_t pad;
};
// Packed without padding: a 16-bit length, a flags byte and two colours. A run can begin at an odd
// address, so its fields are copied with memcpy.
constexpr int RunSize = 2 + 1 + sizeof(VTermColor) * 2;

bool isPlainBlank(const TerminalCell &c)
{
    return c.ch == U' ' && c.flags == 0 && VTERM_COLOR_IS_DEFAULT_FG(&c.fg)
        && VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
}

bool isDefaultLook(const TerminalCell &c)
{
    return c.flags == 0 && VTERM_COLOR_IS_DEFAULT_FG(&c.fg) && VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
}

} // namespace

TerminalBackLog::TerminalBackLog(int capacity)
{
    setCapacity(capacity);
}

void TerminalBackLog::setCapacity(int capacity)
{
    capacity = std::max(0, capacity);
    if (capacity == m_capacity)
        return;
    std::vector<Block> ring(static_cast<size_t>(capacity));
    const int keep = std::min(m_count, capacity);
    // slot still has to see the old ring, so the members change only after this loop. With 5 lines
    // and a new capacity of 3, ages 3, 2 and 1 move to slots 0, 1 and 2.
    for (int i = 0; i < keep; ++i) // newest lines, oldest first
        ring[size_t(i)] = std::move(m_ring[size_t(slot(keep - i))]);
    m_ring = std::move(ring);
    m_capacity = capacity;
    m_first = 0;
    m_count = keep;
}

void TerminalBackLog::clear()
{
    for (auto &b : m_ring)
        b.reset();
    m_first = 0;
    m_count = 0;
}

// The age must lie between 1 and m_count, which also rules out a capacity of 0 and so a division
// by zero. In a full ring of 3 with m_first at 1, age 1 is slot 0 and age 3 is slot 1.
int TerminalBackLog::slot(int age) const
{
    // age 1 is the newest line: m_first + m_count - 1
    return (m_first + m_count - age) % m_capacity;
}

const uint8_t *TerminalBackLog::block(int age) const
{
    if (age < 1 || age > m_count)
        return nullptr;
    return m_ring[size_t(slot(age))].get();
}

bool TerminalBackLog::push(int width, const VTermScreenCell *cells)
{
    if (m_capacity == 0)
        return false;
    // Only the cells up to the last one that is not a plain blank are converted.
    auto plainBlank = [](const VTermScreenCell &c) {
        // An empty cell (0) counts as a space, but a space with a colour or attribute of its own
        // is visible and must be kept.
        return (c.chars[0] == 0 || c.chars[0] == ' ') && !c.attrs.bold && !c.attrs.underline
            && !c.attrs.italic && !c.attrs.blink && !c.attrs.reverse && !c.attrs.strike
            && VTERM_COLOR_IS_DEFAULT_FG(&c.fg) && VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    };
    int n = std::max(0, width);
    while (n > 0 && plainBlank(cells[n - 1]))
        --n;
    TerminalCell line[1024];
    std::vector<TerminalCell> big;
    TerminalCell *out = line;
    if (width > 1024) {
        big.resize(size_t(width));
        out = big.data();
    }
    // w falls behind i at each right half, so the cells after it move left. For a double-width
    // character followed by `a`, n is 3, w ends at 2 and the last cell is filled with a blank.
    int w = 0;
    for (int i = 0; i < n; ++i) {
        // The right half of a double-width character carries no character of its own.
        if (cells[i].chars[0] == uint32_t(-1))
            continue;
        out[w++] = TerminalCell::fromScreenCell(cells[i]);
    }
    for (int i = w; i < n; ++i)
        out[i] = TerminalCell::blank();
    return store(encode(width, out, n));
}

bool TerminalBackLog::push(int width, const TerminalCell *cells)
{
    if (m_capacity == 0)
        return false;
    int n = std::max(0, width);
    while (n > 0 && isPlainBlank(cells[n - 1]))
        --n;
    return store(encode(width, cells, n));
}

bool TerminalBackLog::pushPlain(int width, const char *text, int len)
{
    if (m_capacity == 0)
        return false;
    width = std::clamp(width, 0, 0xffff);
    len = std::clamp(len, 0, width);
    while (len > 0 && text[len - 1] == ' ')
        --len;
    Block b(new uint8_t[sizeof(Header) + size_t(len)]);
    // Zero runs stand for the default look throughout, and wide at 0 for one byte per cell, so the
    // text can be copied unchanged.
    const Header h{uint16_t(width), uint16_t(len), 0, 0, 0};
    std::memcpy(b.get(), &h, sizeof h);
    std::memcpy(b.get() + sizeof h, text, size_t(len));
    return store(std::move(b));
}

// Needs a capacity above 0, which the push methods check first. In a full ring the new line takes
// the oldest slot and m_first steps past it, which makes that slot the newest.
bool TerminalBackLog::store(Block b)
{
    if (m_count < m_capacity) {
        m_ring[size_t((m_first + m_count) % m_capacity)] = std::move(b);
        ++m_count;
        return false;
    }
    m_ring[size_t(m_first)] = std::move(b);
    m_first = (m_first + 1) % m_capacity;
    return true;
}

// cells holds the first n cells of the line; the rest are plain blanks.
TerminalBackLog::Block TerminalBackLog::encode(int width, const TerminalCell *cells, int n) const
{
    // The header has 16-bit counts, so a longer line is cut at 65535 cells.
    width = std::clamp(width, 0, 0xffff);
    n = std::clamp(n, 0, width);
    bool wide = false;
    int runs = 0;
    bool allDefault = true;
    for (int i = 0; i < n; ++i) {
        if (cells[i].ch > 0xff)
            wide = true;
        // This count sizes the block, so it must split runs just as the writing loop below does; a
        // lower count would let that loop write past the end.
        if (i == 0 || !cells[i].sameLook(cells[i - 1]))
            ++runs;
        if (!isDefaultLook(cells[i]))
            allDefault = false;
    }
    if (allDefault)
        runs = 0;
    const size_t size = sizeof(Header) + size_t(n) * (wide ? 2 : 1) + size_t(runs) * RunSize;
    Block b(new uint8_t[size]);
    Header h{uint16_t(width), uint16_t(n), uint16_t(runs), uint8_t(wide), 0};
    std::memcpy(b.get(), &h, sizeof h);
    uint8_t *p = b.get() + sizeof h;
    for (int i = 0; i < n; ++i) {
        // A cell gets two bytes at most, so a character above 0xffff is stored as a question mark.
        const char32_t ch = cells[i].ch > 0xffff ? U'?' : cells[i].ch;
        if (wide) {
            const uint16_t v = uint16_t(ch);
            std::memcpy(p, &v, 2);
            p += 2;
        } else {
            *p++ = uint8_t(ch);
        }
    }
    for (int i = 0; i < n && runs;) {
        int j = i + 1;
        while (j < n && cells[j].sameLook(cells[i]))
            ++j;
        const uint16_t len = uint16_t(j - i);
        std::memcpy(p, &len, 2);
        p[2] = cells[i].flags;
        std::memcpy(p + 3, &cells[i].fg, sizeof(VTermColor));
        std::memcpy(p + 3 + sizeof(VTermColor), &cells[i].bg, sizeof(VTermColor));
        p += RunSize;
        i = j;
    }
    return b;
}

int TerminalBackLog::width(int age) const
{
    const uint8_t *b = block(age);
    if (!b)
        return 0;
    Header h;
    std::memcpy(&h, b, sizeof h);
    return h.width;
}

void TerminalBackLog::cells(int age, std::vector<TerminalCell> &out) const
{
    out.clear();
    const uint8_t *b = block(age);
    if (!b)
        return;
    Header h;
    std::memcpy(&h, b, sizeof h);
    // Cells past the stored ones, and whole lines without runs, keep the default look set here.
    out.assign(h.width, TerminalCell::blank());
    const uint8_t *p = b + sizeof h;
    for (int i = 0; i < h.cells; ++i) {
        if (h.wide) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            out[size_t(i)].ch = v;
            p += 2;
        } else {
            out[size_t(i)].ch = *p++;
        }
    }
    int at = 0;
    for (int r = 0; r < h.runs; ++r, p += RunSize) {
        uint16_t len;
        std::memcpy(&len, p, 2);
        TerminalCell look;
        look.flags = p[2];
        std::memcpy(&look.fg, p + 3, sizeof(VTermColor));
        std::memcpy(&look.bg, p + 3 + sizeof(VTermColor), sizeof(VTermColor));
        for (int i = 0; i < len && at < h.cells; ++i, ++at) {
            out[size_t(at)].flags = look.flags;
            out[size_t(at)].fg = look.fg;
            out[size_t(at)].bg = look.bg;
        }
    }
}

QString TerminalBackLog::text(int age) const
{
    const uint8_t *b = block(age);
    if (!b)
        return QString();
    Header h;
    std::memcpy(&h, b, sizeof h);
    QString s(h.width, QLatin1Char(' '));
    const uint8_t *p = b + sizeof h;
    QChar *d = s.data();
    for (int i = 0; i < h.cells; ++i) {
        if (h.wide) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            d[i] = QChar(v);
            p += 2;
        } else {
            d[i] = QLatin1Char(char(*p++));
        }
    }
    return s;
}

void TerminalBackLog::blank(int age)
{
    const int w = width(age);
    if (!block(age))
        return;
    // With n at 0 encode never reads the null pointer. The line keeps its width and its place in
    // the ring.
    m_ring[size_t(slot(age))] = encode(w, nullptr, 0);
}

bool TerminalBackLog::popNewest(int width, VTermScreenCell *cells)
{
    if (m_count == 0)
        return false;
    std::vector<TerminalCell> line;
    this->cells(1, line);
    // A line narrower than the screen is padded; of a wider one, the cells past width are lost
    // with the block.
    line.resize(size_t(std::max<int>(width, int(line.size()))), TerminalCell::blank());
    for (int i = 0; i < width; ++i)
        line[size_t(i)].toScreenCell(cells[i]);
    // slot depends on m_count, so the block is freed before the count drops.
    m_ring[size_t(slot(1))].reset();
    --m_count;
    return true;
}

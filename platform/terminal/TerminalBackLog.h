#pragma once

#include "platform/terminal/TerminalCell.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The lines that scrolled off the top of the screen, newest last, in a ring of a settable
// size. Each line is kept as one compact block: its characters (one byte each unless a
// character needs more) and its look as runs of equal attributes; blank cells at the end
// of a line are not stored, only the line's width.
class TerminalBackLog
{
public:
    explicit TerminalBackLog(int capacity = 100);

    int capacity() const { return m_capacity; }
    // Keeps the newest lines when the ring shrinks.
    void setCapacity(int capacity);
    int count() const { return m_count; }
    void clear();

    // Appends a line; when the ring is full the oldest line is dropped. Returns true when
    // a line was dropped.
    bool push(int width, const VTermScreenCell *cells);
    bool push(int width, const TerminalCell *cells);
    // A line of plain text (one byte per cell) in the default look.
    bool pushPlain(int width, const char *text, int len);
    // Removes the newest line and writes it into cells (width cells, padded with blanks).
    bool popNewest(int width, VTermScreenCell *cells);

    // Lines by age: 1 is the newest, count() the oldest (a view's row -1 .. -count()).
    int width(int age) const;
    QString text(int age) const;
    void cells(int age, std::vector<TerminalCell> &out) const;
    void blank(int age);

private:
    using Block = std::unique_ptr<uint8_t[]>;
    Block encode(int width, const TerminalCell *cells, int n) const;
    bool store(Block block);
    const uint8_t *block(int age) const;
    int slot(int age) const;

    std::vector<Block> m_ring;
    int m_capacity = 0;
    int m_first = 0; // slot of the oldest line
    int m_count = 0;
};

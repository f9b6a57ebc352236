/*
 * Converts cells of the screen model into a smaller form and back. fromScreenCell keeps the first
 * character, six attributes and both colours, and toScreenCell rebuilds a cell from these, so
 * anything else the model's cell held is lost on the round trip. sameLook decides which
 * neighbouring cells the back-log can store as one run.
 */
#pragma once

#include <cstdint>
#include <vterm.h>

// One character cell as the view draws it, whether it comes from the live screen or
// from the back-log.
struct TerminalCell
{
    enum Flag : uint8_t {
        Bold = 0x01,
        Underline = 0x02,
        Italic = 0x04,
        Blink = 0x08,
        Reverse = 0x10,
        Strike = 0x20,
    };

    // Bytes 0x80..0x9f are shown as characters, not obeyed as controls: they travel
    // through the screen model as private-use characters at C1Base + byte.
    static constexpr char32_t C1Base = 0xe000;

    char32_t ch = U' ';
    uint8_t flags = 0;
    // Zeroed colours lack the default marks, so a newly constructed cell is not a blank one;
    // blank() sets them.
    VTermColor fg{};
    VTermColor bg{};

    static TerminalCell blank()
    {
        TerminalCell c;
        c.fg.type = VTERM_COLOR_DEFAULT_FG;
        c.bg.type = VTERM_COLOR_DEFAULT_BG;
        return c;
    }

    bool sameLook(const TerminalCell &o) const
    {
        return flags == o.flags && sameColor(fg, o.fg) && sameColor(bg, o.bg);
    }

    static bool sameColor(const VTermColor &a, const VTermColor &b)
    {
        if (a.type != b.type)
            return false;
        // Default colours match by type alone, whatever colour values they carry.
        if (VTERM_COLOR_IS_DEFAULT_FG(&a) || VTERM_COLOR_IS_DEFAULT_BG(&a))
            return true;
        if (VTERM_COLOR_IS_INDEXED(&a))
            return a.indexed.idx == b.indexed.idx;
        return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
    }

    // The caller must leave out the right half of a double-width character (-1), which would be
    // taken for a character here.
    static TerminalCell fromScreenCell(const VTermScreenCell &s)
    {
        TerminalCell c;
        c.ch = s.chars[0] ? char32_t(s.chars[0]) : U' ';
        // 0xe09b becomes 0x9b again, which also lets the back-log keep it in one byte.
        if (c.ch >= C1Base + 0x80 && c.ch <= C1Base + 0x9f)
            c.ch -= C1Base;
        c.flags = (s.attrs.bold ? Bold : 0) | (s.attrs.underline ? Underline : 0)
            | (s.attrs.italic ? Italic : 0) | (s.attrs.blink ? Blink : 0)
            | (s.attrs.reverse ? Reverse : 0) | (s.attrs.strike ? Strike : 0);
        c.fg = s.fg;
        c.bg = s.bg;
        return c;
    }

    void toScreenCell(VTermScreenCell &s) const
    {
        s = VTermScreenCell{};
        // A space goes back as an empty cell, and 0x9b as 0xe09b.
        s.chars[0] = ch == U' ' ? 0 : uint32_t(ch >= 0x80 && ch <= 0x9f ? ch + C1Base : ch);
        s.width = 1;
        s.attrs.bold = (flags & Bold) != 0;
        s.attrs.underline = (flags & Underline) ? 1 : 0;
        s.attrs.italic = (flags & Italic) != 0;
        s.attrs.blink = (flags & Blink) != 0;
        s.attrs.reverse = (flags & Reverse) != 0;
        s.attrs.strike = (flags & Strike) != 0;
        s.fg = fg;
        s.bg = bg;
    }
};

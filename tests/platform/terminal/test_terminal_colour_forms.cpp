#include "platform/terminal/TerminalViewControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A cell's colour as text: "default", "index 196" or "rgb 0,255,0".
std::string describe(const VTermColor &c)
{
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
        return "default";
    if (VTERM_COLOR_IS_INDEXED(&c))
        return "index " + std::to_string(c.indexed.idx);
    return "rgb " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," + std::to_string(c.rgb.blue);
}

struct Look
{
    std::string fg;
    std::string bg;
    int flags = 0;
    bool operator==(const Look &) const = default;
};

void PrintTo(const Look &l, std::ostream *os)
{
    *os << "fg " << l.fg << ", bg " << l.bg << ", flags " << l.flags;
}

struct Case
{
    const char *name;
    QByteArray bytes; // the sequence; an X follows, at the screen's first cell
    Look look;        // of that X
};

const QByteArray kElevenBold = "1;1;1;1;1;1;1;1;1;1;1;";

// Each form of a colour that hosts send, with what the first cell shows after it.
const Case kCases[] = {
    // The ITU form with an empty colour space, as terminfo's direct-colour entries write it.
    {"foreground, empty colour space", "\x1b[38:2::0:255:0m", {"rgb 0,255,0", "default"}},
    {"background, empty colour space", "\x1b[48:2::0:128:0m", {"default", "rgb 0,128,0"}},
    {"both in one sequence", "\x1b[38:2::1:2:3;48:2::4:5:6m", {"rgb 1,2,3", "rgb 4,5,6"}},
    {"a colour space given", "\x1b[38:2:0:10:20:30;48:2:1:40:50:60m", {"rgb 10,20,30", "rgb 40,50,60"}},
    {"the ITU form's further values", "\x1b[38:2::10:20:30:0:0:0;1m", {"rgb 10,20,30", "default", TerminalCell::Bold}},
    {"numbers with leading zeros", "\x1b[38:2::000000010:0000020:030m", {"rgb 10,20,30", "default"}},
    {"renditions around it", "\x1b[4;38:2::7:8:9;3m", {"rgb 7,8,9", "default", TerminalCell::Underline | TerminalCell::Italic}},
    // Forms the screen model took already: taken as before.
    {"colon form without colour space", "\x1b[38:2:10:20:30;48:2:40:50:60m", {"rgb 10,20,30", "rgb 40,50,60"}},
    {"semicolon form", "\x1b[38;2;10;20;30;48;2;40;50;60m", {"rgb 10,20,30", "rgb 40,50,60"}},
    {"indexed, colons", "\x1b[38:5:196;48:5:21m", {"index 196", "index 21"}},
    {"indexed, semicolons", "\x1b[38;5;196;48;5;21m", {"index 196", "index 21"}},
    {"a basic colour", "\x1b[31;42m", {"index 1", "index 2"}},
    // An underline colour is not shown, and leaves what follows it in place.
    {"underline colour, ITU form", "\x1b[31;58:2::1:2:3;1m", {"index 1", "default", TerminalCell::Bold}},
    {"underline colour, colon form", "\x1b[31;58:2:1:2:3;1m", {"index 1", "default", TerminalCell::Bold}},
    {"underline colour, semicolons", "\x1b[31;58;2;0;0;4;1m", {"index 1", "default", TerminalCell::Bold}},
    {"underline colour, indexed", "\x1b[31;58;5;1;4m", {"index 1", "default", TerminalCell::Underline}},
    {"58 and a rendition", "\x1b[31;58;4m", {"index 1", "default", TerminalCell::Underline}},
    {"an underline colour cut short", "\x1b[31;58;5\x18", {"default", "default"}},
    // The parser's sixteen parameters hold the colour once its colour space is left out.
    {"the colour at the sixteenth parameter", "\x1b[" + kElevenBold + "38:2::10:20:30m",
     {"rgb 10,20,30", "default", TerminalCell::Bold}},
    // A control within the sequence acts where it stands, before the colour applies.
    {"a carriage return inside", "\x1b[5C\x1b[38:2::\r10:20:30m", {"rgb 10,20,30", "default"}},
    // A colour cut short by a cancel sets nothing; the text after it shows plainly.
    {"cancelled while held", "\x1b[38:2::10:20\x18", {"default", "default"}},
    {"cut by another sequence", "\x1b[38:2::10:20\x1b[1m", {"default", "default", TerminalCell::Bold}},
};

Look firstCell(const TerminalViewControl &view)
{
    const TerminalCell c = view.cell(0, 0);
    if (c.ch != U'X')
        return {"no X there", "", 0};
    return {describe(c.fg), describe(c.bg), c.flags};
}

// Fed to a fresh view in two writes split at k (0: whole), or a byte at a time (-1).
Look shown(const QByteArray &bytes, qsizetype k)
{
    TerminalViewControl view;
    view.setScreenSize(5, 20);
    const QByteArray all = bytes + "X";
    if (k < 0) {
        for (const char b : all)
            view.feed(QByteArray(1, b));
    } else {
        view.feed(all.left(k));
        view.feed(all.mid(k));
    }
    return firstCell(view);
}

TEST(TerminalColourForms, EachFormReachesTheScreenAsSent)
{
    for (const Case &c : kCases)
        EXPECT_EQ(shown(c.bytes, 0), c.look) << c.name;
}

TEST(TerminalColourForms, FormsSplitAtEveryByteShowTheSame)
{
    for (const Case &c : kCases) {
        EXPECT_EQ(shown(c.bytes, -1), c.look) << c.name << ", a byte at a time";
        for (qsizetype k = 1; k <= c.bytes.size(); ++k)
            EXPECT_EQ(shown(c.bytes, k), c.look) << c.name << ", split at " << k;
    }
}

// What follows a colour is read as before: text, and the next sequences.
TEST(TerminalColourForms, TextAndSequencesAfterTheColourAreKept)
{
    TerminalViewControl view;
    view.setScreenSize(5, 20);
    view.feed("\x1b[38:2::0:255:0mgreen\x1b[m plain\r\n\x1b[48:2::0:128:0;38:2::255:255:255mB\x1b[0mC");
    EXPECT_EQ(view.rowText(0).trimmed(), QStringLiteral("green plain"));
    EXPECT_EQ(describe(view.cell(0, 4).fg), "rgb 0,255,0");
    EXPECT_EQ(describe(view.cell(0, 6).fg), "default");
    EXPECT_EQ(describe(view.cell(1, 0).bg), "rgb 0,128,0");
    EXPECT_EQ(describe(view.cell(1, 0).fg), "rgb 255,255,255");
    EXPECT_EQ(describe(view.cell(1, 1).bg), "default");
}

} // namespace

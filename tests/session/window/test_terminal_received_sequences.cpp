#include "ScriptedLinkFixture.h"

#include "platform/terminal/TerminalViewControl.h"

#include <QTest>

namespace {

// Control sequences beyond what the screen library holds (more parameters, longer numbers,
// intermediates and strings than its parser has room for), received by a whole session
// window from its link and shown in its terminal view.
class ReceivedSequences : public ScriptedLinkFixture
{
protected:
    TerminalViewControl &view() const { return *w->widgets().TelnetDLX; }
    // The session's emulation on a screen of 24 by 80, taken by the window.
    void useEmulation(int emulation)
    {
        session->TerminalEmulation = emulation;
        session->TerminalAutoRows = false;
        session->TerminalAutoCols = false;
        session->TerminalRows = 24;
        session->TerminalColumns = 80;
        w->ApplySessionToWindow(true);
    }
    QString row(int r) const { return view().rowText(r).trimmed(); }
};

const QByteArray kTrueColour = "\x1b[38;2;1;2;3;48;2;4;5;6;1;3;4;5;7;9;53m";

QByteArray repeated(const QByteArray &part, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

struct Case
{
    const char *name;
    QByteArray bytes; // ends with the text that must show, "after" on row 1 unless told
    int afterRow = 1;
};

// Each case after a reset, then "after" on the next row; the screen's first row as it should
// then stand, if the case says.
const Case kCases[] = {
    // First, so that it meets a view that has printed nothing yet.
    {"repeat before anything was printed", "\x1b[5b\r\nafter"},
    {"true colour line of 17 parameters", kTrueColour + "T\x1b[m\r\nafter"},
    // The 16th parameter (bold) is taken, the reset after it is not.
    {"40 parameters", "\x1b[" + repeated("0;", 15) + "1;" + repeated("0;", 23) + "0mB\x1b[m\r\nafter"},
    {"200 parameters of a cursor move", "\x1b[" + repeated("3;", 199) + "3HX\r\nafter", 3},
    {"200 private modes", "\x1b[?" + repeated("25;", 199) + "7l\r\nafter"},
    {"sub-parameters past the 16th", "\x1b[4:3;" + repeated("1:", 40) + "1mS\x1b[m\r\nafter"},
    {"long intermediates", "\x1b[" + repeated(" ", 40) + "q\x1b" + repeated("(", 40) + "B\x1b[1" + repeated("$", 30)
                               + "p\r\nafter"},
    {"numbers longer than a long", "\x1b[" + repeated("9", 40) + "C\x1b[" + repeated("0", 60) + "1;"
                                       + repeated("7", 25) + "H\x1b[" + repeated("4", 30) + "b\r\nafter"},
    {"title of 5000 bytes", "\x1b]0;" + repeated("t", 5000) + "\a\r\nafter"},
    {"device string of 5000 bytes", "\x1bP" + repeated("d", 5000) + "\x1b\\\r\nafter"},
    {"controls inside a string's terminator",
     QByteArray("\x1b]0;title\x1b\n\x00\a\\\rafter\x1b]2;x\x1b\x7f\\", 28)},
};

// Pieces the case arrives in: split at every byte boundary, or, for long ones, at every
// boundary near either end and a few in between.
QList<qsizetype> splits(const QByteArray &bytes)
{
    QList<qsizetype> out;
    for (qsizetype k = 1; k < bytes.size(); ++k) {
        if (bytes.size() <= 1000 || k < 40 || k > bytes.size() - 40 || k % 997 == 0)
            out << k;
    }
    return out;
}

TEST_F(ReceivedSequences, SequencesTheLibraryCannotHoldAreTakenAsLaterVersionsTakeThem)
{
    const struct { const char *name; int method; int emulation; bool shown; } kWays[] = {
        {"raw TCP, VT100, terminal shown", 8, 1, true},
        {"Telnet, Linux, line view shown", 0, 2, false},
        {"SSH, ANSI, terminal shown", 11, 3, true},
    };
    for (const auto &way : kWays) {
        SCOPED_TRACE(way.name);
        useEmulation(way.emulation);
        FakeLink &link = connectThrough(way.method);
        if (way.shown)
            w->DirectTerminalMode();
        else
            w->StandardTerminalMode();
        for (const Case &c : kCases) {
            link.arrive("\x18\x1b" "c");
            link.arrive(c.bytes);
            EXPECT_TRUE(QTest::qWaitFor([&] { return row(c.afterRow) == "after"; }, 5000))
                << c.name << ": " << row(c.afterRow).toStdString();
        }
        w->CONNECTION_STATE(0);
        w->CLEAR_DATA();
    }
}

TEST_F(ReceivedSequences, SequencesSplitAtEveryByteAreTakenAsWhole)
{
    useEmulation(1);
    FakeLink &link = connectThrough(8);
    for (const Case &c : kCases) {
        for (const qsizetype k : splits(c.bytes)) {
            link.arrive("\x18\x1b" "c");
            link.arrive(c.bytes.left(k));
            link.arrive(c.bytes.mid(k));
            EXPECT_EQ(row(c.afterRow), QStringLiteral("after")) << c.name << ", split at " << k;
            if (HasFailure())
                return;
        }
    }
}

// The parameters the library takes still act: the true-colour line's colours and
// renditions, a cursor move's first two, the 16th of a long line.
TEST_F(ReceivedSequences, TheFirstSixteenParametersAct)
{
    useEmulation(1);
    FakeLink &link = connectThrough(8);
    const QByteArray line = kTrueColour + "T\x1b[m";
    for (const qsizetype k : splits(line)) {
        link.arrive("\x18\x1b" "c");
        link.arrive(line.left(k));
        link.arrive(line.mid(k));
        const TerminalCell t = view().cell(0, 0);
        ASSERT_EQ(t.ch, U'T') << "split at " << k;
        ASSERT_TRUE(VTERM_COLOR_IS_RGB(&t.fg)) << "split at " << k;
        EXPECT_EQ(std::tuple(t.fg.rgb.red, t.fg.rgb.green, t.fg.rgb.blue), std::tuple(1, 2, 3)) << "split at " << k;
        ASSERT_TRUE(VTERM_COLOR_IS_RGB(&t.bg)) << "split at " << k;
        EXPECT_EQ(std::tuple(t.bg.rgb.red, t.bg.rgb.green, t.bg.rgb.blue), std::tuple(4, 5, 6)) << "split at " << k;
        EXPECT_EQ(t.flags, TerminalCell::Bold | TerminalCell::Italic | TerminalCell::Underline | TerminalCell::Blink
                               | TerminalCell::Reverse | TerminalCell::Strike)
            << "split at " << k;
    }

    link.arrive("\x18\x1b" "c");
    link.arrive("\x1b[" + repeated("0;", 15) + "1;" + repeated("0;", 23) + "0mB\x1b[m");
    EXPECT_EQ(view().cell(0, 0).flags, TerminalCell::Bold);
    link.arrive("\x1b[" + repeated("3;", 199) + "3HX");
    EXPECT_EQ(view().rowText(2).indexOf(QLatin1Char('X')), 2);
    // A number cut to its first digits moves no further than the screen.
    link.arrive("\x1b[1;1H\x1b[" + repeated("9", 40) + "CR");
    EXPECT_EQ(view().rowText(0).back(), QLatin1Char('R'));
}

// A cursor saved on a larger screen and margins set for it, met again on a smaller one (the
// window made smaller, or the host switching from 132 to 80 columns).
TEST_F(ReceivedSequences, SavedCursorAndMarginsSurviveASmallerScreen)
{
    useEmulation(1);
    FakeLink &link = connectThrough(8);
    link.arrive("\x1b[20;24r\x1b[24;70H\x1b" "7\x1b[?1048h\x1b[?1049h");
    view().setScreenSize(10, 40);
    link.arrive("\x1b[?1049l\x1b[1K\x1b" "8\x1b[1J\x1bH\r\nafter");
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(9) == "after"; }, 5000)) << row(9).toStdString();
    link.arrive("\x1b[?1048l\x1b[1K\r\n\n\nlast");
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(9) == "last"; }, 5000)) << row(9).toStdString();

    view().setHostMayChangeColumns(true);
    view().setScreenSize(24, 80);
    link.arrive("\x1b[?3h\x1b[5;120H\x1b" "7\x1b[?69h\x1b[100;130s\x1b[?3l\x1b" "8\x1b[1K\x1b[24;1H\n\x1b[1Kcolumns");
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(23) == "columns"; }, 5000)) << row(23).toStdString();
    EXPECT_EQ(view().columns(), 80);
}

} // namespace

#include "session/display/EscapeStripper.h"

#include <gtest/gtest.h>

namespace {

QByteArray esc(const char *text)
{
    return QByteArray(text).replace('E', '\x1b');
}

TEST(EscapeStripper, RemovesSequencesOfOneText)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"E[0;32mOKE[0m", "OK"},
        {"E[?25h", ""},
        {"E[2J", ""},
        {"E[K", ""},
        {"E[2Lhello", "hello"},        // L is a final byte: the text after it stays whole
        {"E[12;E(B", ""},             // an ESC inside a CSI starts anew
        {"E[12;\r34m!", "\r!"},        // a control inside a CSI stays as text
        {"E[12\x80x", "\x80x"},        // a byte outside the CSI ends it, the byte stays
        {"E(B", ""},
        {"E)0", ""},
        {"E#8", ""},
        {"E/Z", ""},
        {"E$(Bz", "z"},              // several intermediates
        {"E(\x80", "\x80"},
        {"EOM", ""},
        {"EOp", ""},
        {"EOn", "n"},
        {"EOE[1m", ""},
        {"E7", ""},
        {"E=", ""},
        {"EM", ""},
        {"Ec", ""},
        {"E\r\n", "\r\n"},
        {"E\r", "\r"},
        {"E\n", "\n"},
        {"E\x7f", "\x7f"},
        {"E\xe9", "\xe9"},
        {"EE[0m", ""},
        {"aE]0;title\x07" "b", "ab"},
        {"aE]0;titleE\\b", "ab"},
        {"EPq#0;2;0E\\z", "z"},
        {"E_apc\x07" "EXsos\x07" "E^pm\x07", ""},
        {"E]0;tE[1mX", "X"},          // an ESC ends the string and starts the next sequence
        // Unfinished at the end of the text: left as it is.
        {"okE[", "okE["},
        {"E[12345", "E[12345"},
        {"abcE", "abcE"},
        {"E]0;\r\nno end", "E]0;\r\nno end"},
        {"E[1\r", "E[1\r"},
        {"", ""},
        {"plain \x01 text", "plain \x01 text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeStripper::strip(esc(c.in)), esc(c.out)) << c.in;

    const QByteArray withNul("a\0b\x1b[1mc", 8);
    EXPECT_EQ(EscapeStripper::strip(withNul), QByteArray("a\0bc", 4));
}

TEST(EscapeStripper, FindsTheFinalByte)
{
    const struct {
        qint32 start;
        const char *data;
        std::optional<qint32> at;
    } cases[] = {
        {1, "", std::nullopt}, {1, "12;m", 4}, {1, "[12", 1}, {2, "[12", std::nullopt},
        {5, "ab", std::nullopt}, {0, "A", 1}, {-3, "1~", 2}, {1, "12\x7f\x80", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeStripper::scanForFinal(c.start, c.data), c.at) << c.data << " from " << c.start;
}

TEST(EscapeStripper, LongTextFullOfSequences)
{
    QByteArray in;
    QByteArray out;
    while (in.size() < 40000) {
        in += esc("E[0;3") + QByteArray::number(in.size() % 8) + "mab" + esc("E(B") + "\r\n";
        out += "ab\r\n";
    }
    EXPECT_GT(in.size(), 32767);
    EXPECT_EQ(EscapeStripper::strip(in), out);
}

// A text fed in two or three pieces at every pair of split points gives what the whole text gives.
TEST(EscapeStripper, SplitsGiveTheSameText)
{
    const QByteArray text = esc("xE[1;31mredE]0;title\x07yE(BzEOMwE7qE]2;tE\\E\r\nEE[0mend");
    const QByteArray whole = EscapeStripper::strip(text);
    EXPECT_EQ(whole, "xredyzwq\r\nend");
    for (qsizetype i = 0; i <= text.size(); ++i) {
        for (qsizetype j = i; j <= text.size(); ++j) {
            EscapeStripper s;
            QByteArray out = s.feed(text.left(i));
            out += s.feed(text.mid(i, j - i));
            out += s.feed(text.mid(j));
            ASSERT_EQ(out, whole) << i << " " << j;
            ASSERT_EQ(s.heldSize(), 0);
        }
    }
}

TEST(EscapeStripper, HoldsAnUnfinishedSequenceUntilGivenUp)
{
    EscapeStripper s;
    EXPECT_EQ(s.feed(esc("aE[1;")), "a");
    EXPECT_EQ(s.heldSize(), 4);
    EXPECT_EQ(s.takeHeld(), esc("E[1;"));
    EXPECT_EQ(s.feed("2mb"), "2mb");
}

} // namespace

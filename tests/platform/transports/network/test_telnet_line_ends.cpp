// What the Telnet codec makes of a server's line ends: the NUL of a CR NUL pair is part of
// the line end outside binary mode, and data in binary mode.
#include "platform/transports/TelnetCodec.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

constexpr char IAC = char(255), WILL = char(251), WONT = char(252), DO = char(253);
constexpr char BINARY = 0;

QByteArray cmd(char verb, char option)
{
    return QByteArray() + IAC + verb + option;
}

const QByteArray kNul(1, '\0');

} // namespace

// Each case's wire goes in whole and one byte at a time, so that a pair split between two
// pieces counts as a pair.
TEST(TelnetLineEnds, TheNulOfCrNulGoesOutsideBinaryMode)
{
    const struct {
        const char *name;
        QByteArray wire, data;
    } cases[] = {
        {"a line redrawn", "$ ls\r" + kNul + "$ ls -l\r\n", "$ ls\r$ ls -l\r\n"},
        {"NUL not after a CR", "a" + kNul + "b\n" + kNul, "a" + kNul + "b\n" + kNul},
        {"only the NUL that follows the CR", "\r" + kNul + kNul, "\r" + kNul},
        {"CR CR NUL", "\r\r" + kNul + "x", "\r\rx"},
        {"CR at the very end", "x\r", "x\r"},
        {"an escaped 0xFF after a CR", QByteArray("\r") + IAC + IAC + kNul, QByteArray("\r") + char(255) + kNul},
        {"the server sends in binary mode", cmd(WILL, BINARY) + "\r" + kNul + "y\r\n" + kNul,
         "\r" + kNul + "y\r\n" + kNul},
        {"binary mode ended", cmd(WILL, BINARY) + "\r" + kNul + cmd(WONT, BINARY) + "\r" + kNul + "z",
         "\r" + kNul + "\rz"},
    };
    for (const auto &c : cases) {
        for (const qsizetype piece : {c.wire.size(), qsizetype(1)}) {
            TelnetCodec codec(1, 1, "xterm", 80, 24);
            QByteArray data;
            for (qsizetype at = 0; at < c.wire.size(); at += piece)
                codec.receive(c.wire.mid(at, piece), &data);
            EXPECT_EQ(data, c.data) << c.name << ", pieces of " << piece;
        }
    }
}

// We take the server's binary mode but never send in it ourselves: a server reading our
// CR LF as one end of line keeps doing so.
TEST(TelnetLineEnds, OnlyTheServerSendsInBinaryMode)
{
    const struct {
        QByteArray offer, answer;
    } cases[] = {
        {cmd(WILL, BINARY), cmd(DO, BINARY)},
        {cmd(DO, BINARY), cmd(WONT, BINARY)},
    };
    for (const auto &c : cases) {
        TelnetCodec codec(1, 1, "xterm", 80, 24);
        codec.receive(c.offer, nullptr);
        EXPECT_EQ(codec.takeOutput(), c.answer);
    }
}

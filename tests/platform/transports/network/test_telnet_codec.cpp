#include "platform/transports/TelnetCodec.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

constexpr char IAC = char(255), SB = char(250), SE = char(240), WILL = char(251), DONT = char(254);
constexpr char COMPRESS2 = char(86);

const QByteArray kMarker = QByteArray() + IAC + SB + COMPRESS2 + IAC + SE;

// A zlib stream that inflates to a lot of text.
QByteArray bomb()
{
    return qCompress(QByteArray(1 << 20, 'x')).mid(4); // qCompress puts the length first
}

QByteArray receive(TelnetCodec &codec, const QByteArray &wire, qsizetype piece)
{
    QByteArray data;
    for (qsizetype at = 0; at < wire.size(); at += piece)
        codec.receive(wire.mid(at, piece), &data);
    return data;
}

} // namespace

TEST(TelnetCodecHostile, RefusesCompressionWhenTheServerOffersIt)
{
    TelnetCodec codec(1, 1, "xterm", 80, 24);
    codec.start();
    codec.takeOutput();
    QByteArray data;
    codec.receive(QByteArray() + IAC + WILL + COMPRESS2, &data);
    EXPECT_EQ(codec.takeOutput(), QByteArray() + IAC + DONT + COMPRESS2);
}

// Whatever the server sends, a compression start marker never makes the codec inflate: the
// bytes after it come through as they are, whole or in pieces of any size.
TEST(TelnetCodecHostile, AnUnagreedCompressionMarkerIsDropped)
{
    const QByteArray compressed = bomb();
    struct Case { const char *name; QByteArray wire; QByteArray data; };
    const Case cases[] = {
        {"marker then stream", "ab" + kMarker + compressed, "ab" + compressed},
        {"offer, marker, stream", QByteArray() + IAC + WILL + COMPRESS2 + kMarker + compressed, compressed},
        {"marker inside a broken subnegotiation",
         QByteArray() + IAC + SB + char(24) + "x" + IAC + SB + COMPRESS2 + IAC + SE + "z", "z"},
        // An escaped 0xFF followed by the marker's bytes is data, not a marker.
        {"escaped IAC", QByteArray() + "a" + IAC + IAC + SB + COMPRESS2 + "b",
         QByteArray() + "a" + IAC + SB + COMPRESS2 + "b"},
        {"doubled IAC inside the marker", QByteArray() + IAC + SB + COMPRESS2 + IAC + IAC + IAC + SE + "q", "q"},
    };
    for (const Case &c : cases) {
        for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(4096)}) {
            TelnetCodec codec(1, 1, "xterm", 80, 24);
            codec.start();
            const QByteArray data = receive(codec, c.wire, piece);
            EXPECT_EQ(data, c.data) << c.name << ", pieces of " << piece;
            EXPECT_LT(data.size(), 1 << 19) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(TelnetCodecHostile, OtherSubnegotiationsStillReachTheOptions)
{
    // A terminal-type request split anywhere is still answered.
    const QByteArray request = QByteArray() + IAC + SB + char(24) + char(1) + IAC + SE;
    for (qsizetype piece : {qsizetype(1), qsizetype(6)}) {
        TelnetCodec codec(1, 1, "xterm", 80, 24);
        codec.receive(QByteArray() + IAC + char(253) + char(24), nullptr);
        codec.takeOutput();
        receive(codec, "ok" + request, piece);
        EXPECT_EQ(codec.takeOutput(), QByteArray() + IAC + SB + char(24) + char(0) + "xterm" + IAC + SE);
    }
}

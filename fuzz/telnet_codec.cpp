// The Telnet codec: wire bytes from a hostile server, read in pieces of varying size, with
// the answers taken after each piece and a window size change half way. The first byte
// chooses the ECHO and SUPPRESS-GO-AHEAD settings and the piece size.

#include "fuzz/FuzzSupport.h"

#include "platform/transports/TelnetCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t setup = data[0];
    const int echo = (setup & 1) ? TelnetCodec::Request : TelnetCodec::AnswerOnly;
    const int sga = (setup & 2) ? TelnetCodec::Request : TelnetCodec::AnswerOnly;
    const size_t piece = 1 + (setup >> 2);
    const QByteArray wire = fuzz::bytes(data + 1, size - 1);

    TelnetCodec codec(echo, sga, QByteArrayLiteral("VT100"), 80, 24);
    codec.start();
    codec.takeOutput();
    QByteArray received;
    for (qsizetype at = 0; at < wire.size(); at += qsizetype(piece)) {
        codec.receive(wire.mid(at, qsizetype(piece)), &received);
        if (at == 0)
            codec.setWindowSize(132, 43);
        codec.send(received.right(16));
        codec.takeOutput();
    }
    return 0;
}

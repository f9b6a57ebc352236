// Escape stripping of received bytes: the first byte sets the size of the reads the rest
// arrives in. Stripping read by read must give what stripping the whole text gives, and
// never more bytes than came in.

#include "fuzz/FuzzSupport.h"

#include "session/display/EscapeStripper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] % 17 + 1;
    const QByteArray text = fuzz::bytes(data + 1, size - 1);

    EscapeStripper whole;
    QByteArray expected = whole.feed(text);
    expected += whole.takeHeld();

    EscapeStripper reads;
    QByteArray shown;
    for (qsizetype at = 0; at < text.size(); at += piece)
        shown += reads.feed(text.mid(at, piece));
    shown += reads.takeHeld();

    fuzz::require(shown == expected, "escape stripper: split reads give another text");
    fuzz::require(shown.size() <= text.size(), "escape stripper: more bytes out than in");
    fuzz::require(EscapeStripper::strip(text).size() <= text.size(),
                  "escape stripper: a text grew");
    if (text.size() > 1) {
        const qint32 start = qint32(data[0] % text.size()) + 1;
        const std::optional<qint32> found = EscapeStripper::scanForFinal(start, text);
        fuzz::require(!found || (*found >= start && *found <= text.size()),
                      "escape stripper: a final byte found outside the text");
    }
    return 0;
}

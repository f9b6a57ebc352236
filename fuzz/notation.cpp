// The notation interpreter: notated text and a delimiter, as scripts and the send paths
// hand them over. The first byte gives the delimiter's length (its value modulo 4), the
// delimiter follows, then the text.

#include "fuzz/FuzzSupport.h"

#include "dvConverter2/Interpret.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static dvConverter2::Interpret *interpret = [] {
        fuzz::initialize();
        return new dvConverter2::Interpret;
    }();
    if (size == 0)
        return 0;
    const size_t delimiterSize = std::min<size_t>(data[0] % 4, size - 1);
    const QByteArray delimiter = fuzz::bytes(data + 1, delimiterSize);
    const QByteArray text = fuzz::bytes(data + 1 + delimiterSize, size - 1 - delimiterSize);
    interpret->InterpretMultiFormat(text, delimiter);
    return 0;
}

#include "session/core/WireBytes.h"

#include <cstring>

// Appends text of bytes only (every character U+0000-U+00FF, the usual case) one byte a
// character, in one pass; false when a character lies above, and then what was appended is
// not the text's wire form.
bool narrowInto(QByteArray &bytes, QStringView text)
{
    const qsizetype at = bytes.size();
    const qsizetype size = text.size();
    bytes.resize(at + size);
    char *out = bytes.data() + at;
    const char16_t *in = text.utf16();
    // Four characters a step: their high bytes gathered, their low bytes stored.
    quint64 wide = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 four;
        std::memcpy(&four, in + i, sizeof four);
        wide |= four;
        out[i] = char(in[i]);
        out[i + 1] = char(in[i + 1]);
        out[i + 2] = char(in[i + 2]);
        out[i + 3] = char(in[i + 3]);
    }
    for (; i < size; ++i) {
        wide |= in[i];
        out[i] = char(in[i]);
    }
    return (wide & 0xFF00FF00FF00FF00ULL) == 0;
}

QByteArray wireBytes(const QString &text)
{
    QByteArray bytes;
    if (narrowInto(bytes, text))
        return bytes;
    bytes.clear();
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c <= 0xFF) {
            bytes.append(char(c));
            continue;
        }
        // A surrogate pair goes as one character.
        const qsizetype n = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        bytes.append(text.mid(i, n).toUtf8());
        i += n - 1;
    }
    return bytes;
}

/*
 * Keeps the custom conversion table and, in a parallel array under the same index, the text each
 * entry was given. Setting an entry writes both; reading one returns the kept text if it still
 * encodes to the entry's CData. The bytes alone would not do: U+20AC is stored as E2 82 AC, which
 * reads back as three Latin-1 characters.
 */
#include "tools/converter/CustomDataFormatTable.h"

std::array<dvConverter2::typCustomDataType, 257> CustomDataFormatTable{};

namespace {

// The texts the entries were given, beside the bytes the conversion uses.
std::array<QString, 257> &entryTexts()
{
    static std::array<QString, 257> texts;
    return texts;
}

bool validEntry(int n)
{
    return n >= 0 && n < int(CustomDataFormatTable.size());
}

} // namespace

QList<dvConverter2::typCustomDataType> CustomDataFormatRecords()
{
    return QList<dvConverter2::typCustomDataType>(CustomDataFormatTable.begin(), CustomDataFormatTable.end());
}

QString customDataText(const QByteArray &data)
{
    return QString::fromLatin1(data);
}

QByteArray customDataBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            bytes.append(char(c.unicode()));
            continue;
        }
        // A surrogate pair goes out as one code point.
        qsizetype n = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        bytes.append(text.mid(i, n).toUtf8());
        // The loop's own increment adds one more, so a pair moves i on by two.
        i += n - 1;
    }
    return bytes;
}

void setCustomDataEntryText(int n, const QString &text)
{
    if (!validEntry(n))
        return;
    CustomDataFormatTable[std::size_t(n)].CData = customDataBytes(text);
    entryTexts()[std::size_t(n)] = text;
}

QString customDataEntryText(int n)
{
    if (!validEntry(n))
        return QString();
    const QByteArray &bytes = CustomDataFormatTable[std::size_t(n)].CData;
    const QString &kept = entryTexts()[std::size_t(n)];
    // A direct write to CData leaves the kept text stale; encoding it again detects that, and the
    // bytes win.
    return customDataBytes(kept) == bytes ? kept : customDataText(bytes);
}

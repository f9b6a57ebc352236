#include "tools/converter/CustomDataFormatTable.h"

std::array<dvConverter2::typCustomDataType, 257> CustomDataFormatTable{};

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
        i += n - 1;
    }
    return bytes;
}

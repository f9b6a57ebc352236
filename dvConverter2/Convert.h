#pragma once

#include "dvConverter2/ByteEngines.h"

#include <QList>
#include <QObject>

namespace dvConverter2 {

// Turns bytes into a readable notation. The Ascii2... methods take their options as
// arguments only and never read the properties; Convert(data, method) runs one conversion
// with the properties. Every conversion raises ConversionResult with its result before it
// returns. Data of any length and every byte value converts.
class Convert : public QObject
{
    Q_OBJECT
public:
    explicit Convert(QObject *parent = nullptr);

    // Options-as-arguments conversions. Control-code names stand between "<" and ">".
    QByteArray Ascii2Hex(const QByteArray &data, const QByteArray &delimiter = {},
                         const QByteArray &prefix = {}, const QByteArray &suffix = {},
                         bool forceLeadingZeros = false, bool excludeAsciiLF = false);
    QByteArray Ascii2Dec(const QByteArray &data, const QByteArray &delimiter = {},
                         const QByteArray &prefix = {}, const QByteArray &suffix = {},
                         bool excludeAsciiLF = false);
    QByteArray Ascii2Oct(const QByteArray &data, const QByteArray &delimiter = {},
                         const QByteArray &prefix = {}, const QByteArray &suffix = {},
                         bool excludeAsciiLF = false);
    QByteArray Ascii2Bin(const QByteArray &data, const QByteArray &delimiter = {},
                         const QByteArray &prefix = {}, const QByteArray &suffix = {},
                         bool forceLeadingZeros = false, bool excludeAsciiLF = false);
    QByteArray Ascii2AsciiCC(const QByteArray &data, const QByteArray &delimiter = {},
                             const QByteArray &prefix = {}, const QByteArray &suffix = {},
                             bool excludeAsciiLF = false);
    QByteArray Ascii2HexCC(const QByteArray &data, const QByteArray &delimiter = {},
                           const QByteArray &prefix = {}, const QByteArray &suffix = {},
                           bool excludeAsciiLF = false);
    QByteArray Ascii2AsciiHexMix(const QByteArray &data, const QByteArray &delimiter = {},
                                 const QByteArray &prefix = {}, const QByteArray &suffix = {},
                                 const QByteArray &hexPrefix = {}, const QByteArray &hexSuffix = {},
                                 bool excludeAsciiLF = false);
    QByteArray Ascii2AsciiHexMixCC(const QByteArray &data, const QByteArray &delimiter = {},
                                   const QByteArray &prefix = {}, const QByteArray &suffix = {},
                                   const QByteArray &hexPrefix = {},
                                   const QByteArray &hexSuffix = {}, bool excludeAsciiLF = false);
    QByteArray Ascii2ByteAnalysis(const QByteArray &data, const QByteArray &delimiter = {},
                                  const QByteArray &prefix = {}, const QByteArray &suffix = {},
                                  const QByteArray &hexPrefix = {},
                                  const QByteArray &hexSuffix = {}, int tabSpaces = 0,
                                  bool byteCounter = false,
                                  const QByteArray &byteCounterPrefix = {},
                                  const QByteArray &byteCounterSuffix = {});
    QByteArray Ascii2ByteFormatString(const QByteArray &data, const QByteArray &format,
                                      bool includeCRforEachByte = false);
    // dt: the caller's records; a table of this call's own is filled from them.
    QByteArray Ascii2Custom(const QByteArray &data, const QList<typCustomDataType> &dt,
                            const CustomOptions &options = {});

    // One conversion with the properties; a code outside 1 to 11 gives an empty result.
    QByteArray convert(const QByteArray &data, int conversionMethod);

    // Properties.
    QByteArray DecimalPrefix, DecimalSuffix, HexPrefix, HexSuffix, OctalPrefix, OctalSuffix;
    QByteArray BinaryPrefix, BinarySuffix, ASCIIPrefix, ASCIISuffix, CustomPrefix, CustomSuffix;
    QByteArray ControlCodePrefix = "<";
    QByteArray ControlCodeSuffix = ">";
    QByteArray Delimiter;
    bool ForceLeadingZeros = false;
    bool ExcludeAsciiLF = false;
    qint16 TabSpaces = 0;
    bool ByteCounter = false;
    QByteArray ByteCounterPrefix, ByteCounterSuffix;
    QByteArray Format;
    bool IncludeCRforEachByte = false;

    qint16 groupBytes() const { return m_groupBytes; }
    // Accepts 1 to 4; false (and the value kept) for anything else.
    bool setGroupBytes(int value);

    const CustomTable &customDataType() const { return m_custom; }
    // Refills the table from records: entries 0 to n-2 take the records (their CData only
    // where Format is 5), the rest become {0, empty}; n counts at most 257.
    void setCustomDataType(const QList<typCustomDataType> &records);
    static void fillCustomTable(CustomTable &table, const QList<typCustomDataType> &records);

signals:
    void ConversionResult(int conversionMethod, const QByteArray &convertedData);
    // Declared for callers that connect to it; never raised.
    void Error(int conversionMethod, const QByteArray &errorDescription);

private:
    QByteArray perByte(int code, const QByteArray &data, const QByteArray &delimiter,
                       const QByteArray &prefix, const QByteArray &suffix,
                       const QByteArray &hexPrefix, const QByteArray &hexSuffix,
                       bool forceLeadingZeros, bool excludeAsciiLF);
    QByteArray finish(int code, QByteArray result);

    qint16 m_groupBytes = 1;
    CustomTable m_custom;
};

} // namespace dvConverter2

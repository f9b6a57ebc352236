/*
 * Packs the settings of one conversion into a fresh options struct, hands it with the data to an
 * engine function, and passes what comes back through finish(), which announces it. Settings
 * arrive by two routes: the Ascii2... methods fill the struct from their arguments, convert() from
 * the object's properties as they stand at that call. The engines get only the struct, the data
 * and, for custom notation, a table, so a changed property takes effect at the next convert(). The
 * group size and the stored custom table change through their setters, and of the conversions only
 * convert() uses them.
 */
#include "dvConverter2/Convert.h"

namespace dvConverter2 {

Convert::Convert(QObject *parent)
    : QObject(parent)
{
}

bool Convert::setGroupBytes(int value)
{
    // The test runs on the full int, before the narrowing below: 65537 cast to qint16 would become
    // 1 and pass as valid.
    if (value < 1 || value > kMaxGroupBytes)
        return false;
    m_groupBytes = qint16(value);
    return true;
}

// Static and writing only to the table it is given, so the stored table and the temporary one of
// Ascii2Custom() are filled by the same rule. All 256 entries are overwritten, so nothing of an
// earlier table survives.
void Convert::fillCustomTable(CustomTable &table, const QList<typCustomDataType> &records)
{
    // The last record counted is not copied: 3 records fill entries 0 and 1, and entry 255 takes a
    // record only when there are 257 or more. The cap also keeps the loop inside the 256 entries.
    const qsizetype n = qMin<qsizetype>(records.size(), 257);
    qsizetype e = 0;
    // The count is signed, so an empty list gives a bound of -1 and a single record a bound of 0;
    // either way the loop is skipped and every entry gets the default.
    for (; e < n - 1; ++e) {
        table[e].Format = records[e].Format;
        table[e].CData = records[e].Format == 5 ? records[e].CData : QByteArray();
    }
    // Carries on from where the copying stopped. A default entry has Format 0, so bytes without a
    // record come out in decimal.
    for (; e < 256; ++e)
        table[e] = typCustomDataType();
}

void Convert::setCustomDataType(const QList<typCustomDataType> &records)
{
    fillCustomTable(m_custom, records);
}

QByteArray Convert::finish(int code, QByteArray result)
{
    // Slots connected directly run here, before the caller has the result. The options were filled
    // before the engine ran, so a slot that changes a property does not affect this result.
    emit ConversionResult(code, result);
    return result;
}

// Shared path of the argument-driven methods for codes 1 to 8. The control-code frame is not set
// here, so it keeps the struct's "<" and ">" whatever the properties say.
QByteArray Convert::perByte(int code, const QByteArray &data, const QByteArray &delimiter,
                            const QByteArray &prefix, const QByteArray &suffix,
                            const QByteArray &hexPrefix, const QByteArray &hexSuffix,
                            bool forceLeadingZeros, bool excludeAsciiLF)
{
    ByteEngineOptions o;
    o.code = code;
    o.delimiter = delimiter;
    o.prefix = prefix;
    o.suffix = suffix;
    o.hexPrefix = hexPrefix;
    o.hexSuffix = hexSuffix;
    o.forceLeadingZeros = forceLeadingZeros;
    o.excludeAsciiLF = excludeAsciiLF;
    // Fixed at 1, so a size given to setGroupBytes() does not reach these methods.
    o.groupBytes = 1;
    return finish(code, ConvertBytes(o, data));
}

// With forceLeadingZeros byte 5 is written as 05, without it as 5.
QByteArray Convert::Ascii2Hex(const QByteArray &data, const QByteArray &delimiter,
                              const QByteArray &prefix, const QByteArray &suffix,
                              bool forceLeadingZeros, bool excludeAsciiLF)
{
    return perByte(cmAscii2Hex, data, delimiter, prefix, suffix, {}, {}, forceLeadingZeros,
                   excludeAsciiLF);
}

QByteArray Convert::Ascii2Dec(const QByteArray &data, const QByteArray &delimiter,
                              const QByteArray &prefix, const QByteArray &suffix,
                              bool excludeAsciiLF)
{
    return perByte(cmAscii2Dec, data, delimiter, prefix, suffix, {}, {}, false, excludeAsciiLF);
}

QByteArray Convert::Ascii2Oct(const QByteArray &data, const QByteArray &delimiter,
                              const QByteArray &prefix, const QByteArray &suffix,
                              bool excludeAsciiLF)
{
    return perByte(cmAscii2Oct, data, delimiter, prefix, suffix, {}, {}, false, excludeAsciiLF);
}

// The token width is 8 here: byte 5 is written as 101, or as 00000101 with forceLeadingZeros.
QByteArray Convert::Ascii2Bin(const QByteArray &data, const QByteArray &delimiter,
                              const QByteArray &prefix, const QByteArray &suffix,
                              bool forceLeadingZeros, bool excludeAsciiLF)
{
    return perByte(cmAscii2Bin, data, delimiter, prefix, suffix, {}, {}, forceLeadingZeros,
                   excludeAsciiLF);
}

QByteArray Convert::Ascii2AsciiCC(const QByteArray &data, const QByteArray &delimiter,
                                  const QByteArray &prefix, const QByteArray &suffix,
                                  bool excludeAsciiLF)
{
    return perByte(cmAscii2AsciiCC, data, delimiter, prefix, suffix, {}, {}, false,
                   excludeAsciiLF);
}

QByteArray Convert::Ascii2HexCC(const QByteArray &data, const QByteArray &delimiter,
                                const QByteArray &prefix, const QByteArray &suffix,
                                bool excludeAsciiLF)
{
    // No leading-zero option is needed: bytes below 32 are written as names, and from 32
    // (hexadecimal 20) up a value has two digits anyway.
    return perByte(cmAscii2HexCC, data, delimiter, prefix, suffix, {}, {}, false, excludeAsciiLF);
}

// Bytes 32 to 127 are written as characters between prefix and suffix, the others as hexadecimal
// between hexPrefix and hexSuffix. Byte 65 thus gives A in the first frame, byte 200 gives C8 in
// the second.
QByteArray Convert::Ascii2AsciiHexMix(const QByteArray &data, const QByteArray &delimiter,
                                      const QByteArray &prefix, const QByteArray &suffix,
                                      const QByteArray &hexPrefix, const QByteArray &hexSuffix,
                                      bool excludeAsciiLF)
{
    return perByte(cmAscii2AsciiHexMix, data, delimiter, prefix, suffix, hexPrefix, hexSuffix,
                   false, excludeAsciiLF);
}

// Differs from Ascii2AsciiHexMix() for bytes below 32, which become names in the control-code
// frame; the hexadecimal frame is then left to bytes from 128 up.
QByteArray Convert::Ascii2AsciiHexMixCC(const QByteArray &data, const QByteArray &delimiter,
                                        const QByteArray &prefix, const QByteArray &suffix,
                                        const QByteArray &hexPrefix, const QByteArray &hexSuffix,
                                        bool excludeAsciiLF)
{
    return perByte(cmAscii2AsciiHexMixCC, data, delimiter, prefix, suffix, hexPrefix, hexSuffix,
                   false, excludeAsciiLF);
}

QByteArray Convert::Ascii2ByteAnalysis(const QByteArray &data, const QByteArray &delimiter,
                                       const QByteArray &prefix, const QByteArray &suffix,
                                       const QByteArray &hexPrefix, const QByteArray &hexSuffix,
                                       int tabSpaces, bool byteCounter,
                                       const QByteArray &byteCounterPrefix,
                                       const QByteArray &byteCounterSuffix)
{
    AnalysisOptions o;
    o.delimiter = delimiter;
    // One prefix and suffix pair serves the decimal, octal, binary and character columns; only
    // hexadecimal has its own. convert() can frame each column separately.
    o.decimalPrefix = o.octalPrefix = o.binaryPrefix = o.asciiPrefix = prefix;
    o.decimalSuffix = o.octalSuffix = o.binarySuffix = o.asciiSuffix = suffix;
    o.hexPrefix = hexPrefix;
    o.hexSuffix = hexSuffix;
    o.tabSpaces = tabSpaces;
    o.byteCounter = byteCounter;
    o.byteCounterPrefix = byteCounterPrefix;
    o.byteCounterSuffix = byteCounterSuffix;
    o.groupBytes = 1;
    return finish(cmAscii2ByteAnalysis, AnalyzeBytes(o, data));
}

QByteArray Convert::Ascii2ByteFormatString(const QByteArray &data, const QByteArray &format,
                                           bool includeCRforEachByte)
{
    FormatOptions o;
    o.format = format;
    o.includeCRforEachByte = includeCRforEachByte;
    o.groupBytes = 1;
    return finish(cmAscii2ByteFormatString, FormatBytes(o, data));
}

QByteArray Convert::Ascii2Custom(const QByteArray &data, const QList<typCustomDataType> &dt,
                                 const CustomOptions &options)
{
    // A local table, so the one stored by setCustomDataType() stays as it was for later convert()
    // calls.
    CustomTable table;
    fillCustomTable(table, dt);
    return finish(cmAscii2Custom, ConvertCustom(table, options, data));
}

QByteArray Convert::convert(const QByteArray &data, int code)
{
    QByteArray result;
    if (code >= cmAscii2Hex && code <= cmAscii2AsciiHexMixCC) {
        ByteEngineOptions o;
        o.code = code;
        o.delimiter = Delimiter;
        o.forceLeadingZeros = ForceLeadingZeros;
        o.excludeAsciiLF = ExcludeAsciiLF;
        // Here the group size counts: with 2, code cmAscii2Dec reads bytes 1 and 2 as one number,
        // 1 * 256 + 2 = 258.
        o.groupBytes = m_groupBytes;
        o.controlCodePrefix = ControlCodePrefix;
        o.controlCodeSuffix = ControlCodeSuffix;
        // Set for every code, but the engine uses this frame only for the hexadecimal tokens of
        // the two mixed codes; plain hexadecimal goes by prefix and suffix, chosen below.
        o.hexPrefix = HexPrefix;
        o.hexSuffix = HexSuffix;
        switch (code) {
        case cmAscii2Hex:
        case cmAscii2HexCC:
            o.prefix = HexPrefix;
            o.suffix = HexSuffix;
            break;
        case cmAscii2Dec:
            o.prefix = DecimalPrefix;
            o.suffix = DecimalSuffix;
            break;
        case cmAscii2Oct:
            o.prefix = OctalPrefix;
            o.suffix = OctalSuffix;
            break;
        case cmAscii2Bin:
            o.prefix = BinaryPrefix;
            o.suffix = BinarySuffix;
            break;
        default: // characters, alone or mixed with hexadecimal
            o.prefix = ASCIIPrefix;
            o.suffix = ASCIISuffix;
            break;
        }
        result = ConvertBytes(o, data);
    } else if (code == cmAscii2ByteAnalysis) {
        AnalysisOptions o;
        o.delimiter = Delimiter;
        o.decimalPrefix = DecimalPrefix;
        o.decimalSuffix = DecimalSuffix;
        o.hexPrefix = HexPrefix;
        o.hexSuffix = HexSuffix;
        o.octalPrefix = OctalPrefix;
        o.octalSuffix = OctalSuffix;
        o.binaryPrefix = BinaryPrefix;
        o.binarySuffix = BinarySuffix;
        o.asciiPrefix = ASCIIPrefix;
        o.asciiSuffix = ASCIISuffix;
        o.controlCodePrefix = ControlCodePrefix;
        o.controlCodeSuffix = ControlCodeSuffix;
        o.tabSpaces = TabSpaces;
        o.byteCounter = ByteCounter;
        o.byteCounterPrefix = ByteCounterPrefix;
        o.byteCounterSuffix = ByteCounterSuffix;
        o.groupBytes = m_groupBytes;
        result = AnalyzeBytes(o, data);
    } else if (code == cmAscii2ByteFormatString) {
        FormatOptions o;
        o.format = Format;
        o.controlCodePrefix = ControlCodePrefix;
        o.controlCodeSuffix = ControlCodeSuffix;
        o.includeCRforEachByte = IncludeCRforEachByte;
        o.groupBytes = m_groupBytes;
        result = FormatBytes(o, data);
    } else if (code == cmAscii2Custom) {
        CustomOptions o;
        o.delimiter = Delimiter;
        o.decimalPrefix = DecimalPrefix;
        o.decimalSuffix = DecimalSuffix;
        o.hexPrefix = HexPrefix;
        o.hexSuffix = HexSuffix;
        o.octalPrefix = OctalPrefix;
        o.octalSuffix = OctalSuffix;
        o.binaryPrefix = BinaryPrefix;
        o.binarySuffix = BinarySuffix;
        o.asciiPrefix = ASCIIPrefix;
        o.asciiSuffix = ASCIISuffix;
        o.customPrefix = CustomPrefix;
        o.customSuffix = CustomSuffix;
        o.forceLeadingZeros = ForceLeadingZeros;
        o.excludeAsciiLF = ExcludeAsciiLF;
        // CustomOptions has no group size, so each byte is converted alone whatever
        // setGroupBytes() was given. Until setCustomDataType() is called, the stored table writes
        // every byte in decimal.
        result = ConvertCustom(m_custom, o, data);
    }
    // Reached by unknown codes too: they match no branch, so the signal carries the code as given
    // and an empty result.
    return finish(code, result);
}

} // namespace dvConverter2

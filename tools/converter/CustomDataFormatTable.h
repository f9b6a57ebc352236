#pragma once

#include "dvConverter2/ByteEngines.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The notation of one byte in the custom conversion: its entry's Format.
enum CustomDataFormatCode : qint16 {
    cdfDecimal = 0,     // "DEC"
    cdfHexadecimal = 1, // "HEX"
    cdfOctal = 2,       // "OCT"
    cdfBinary = 3,      // "BIN", eight digits
    cdfAscii = 4,       // "ASCII": the character, bytes 0 to 31 by their control names
    cdfCustom = 5,      // "CUSTOM": the entry's CData
    // Any other value leaves the byte out of the output.
};

// The program's custom data format: entry n gives the notation of byte value n in the
// custom conversion; entry 256 belongs to no byte. One table for the whole run, every entry
// {0, empty} at start; it is never resized or reset. Conversion objects get a copy of it
// whenever their conversion is set up (they keep entries 0 to 255).
extern std::array<dvConverter2::typCustomDataType, 257> CustomDataFormatTable;

// The whole table as the list a conversion object takes.
QList<dvConverter2::typCustomDataType> CustomDataFormatRecords();

// CData is bytes; as text each byte is the character of that code (Latin-1). Typed text
// becomes bytes the same way, a character above U+00FF as its UTF-8 bytes.
QString customDataText(const QByteArray &data);
QByteArray customDataBytes(const QString &text);

// The text of entry n (0 to 256) as it was given, from a file or typed in the editor: its
// CData become that text's bytes, while the text itself is what the editor shows and the
// file keeps. An entry whose CData were set another way reads back as those bytes' text.
void setCustomDataEntryText(int n, const QString &text);
QString customDataEntryText(int n);

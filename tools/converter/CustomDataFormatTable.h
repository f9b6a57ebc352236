#pragma once

#include "dvConverter2/ByteEngines.h"

#include <QList>

#include <array>

// The program's custom data format: entry n gives the notation of byte value n in the
// custom conversion; entry 256 belongs to no byte. One table for the whole run, every entry
// {0, empty} at start; it is never resized. Conversion objects get a copy of it whenever
// their conversion is set up.
extern std::array<dvConverter2::typCustomDataType, 257> CustomDataFormatTable;

// The whole table as the list a conversion object takes.
QList<dvConverter2::typCustomDataType> CustomDataFormatRecords();

#pragma once

#include <QString>

// The custom-data-format file ("zcd"): under root, the header and one group "bytes" of 256
// "byte" elements (attribute value 0-255; children format and data).
//
// Reads the file at path into CustomDataFormatTable. An empty path first becomes
// "<configuration folder>/MyCustomDataFormat.zcd", in FileCustomData and in path. The table
// is not cleared: entries the file does not name keep their values. A byte's value is read
// as a 32-bit number (a fraction rounded) and must lie within 0 to 256 when a format or
// data child is applied; format is the leading number of its text rounded half to even,
// within the 16-bit range; data is taken as it stands. True when read to its end; false for
// a missing file (no message) or after the reader's boxes (entries read before stay).
bool RecallCustomDataFormatFile(QString &path);

// Writes entries 0 to 255 of CustomDataFormatTable to path; false after the writer's box.
bool SaveCustomDataFormatFile(const QString &path);

#pragma once

#include <QString>

// Profile (INI) files: "[section]" headers followed by key=value lines, single-byte text,
// CR LF line ends. Section and key names compare without regard to letter case; values
// read back as written, blanks around them trimmed. Lines the program does not touch stay
// byte for byte as they were; every change rewrites the file whole and atomically.

// Writes value under key in section of file, creating what is missing. 1 when the file
// was written, 0 when a text is blank or the file could not be read or written.
int INIWriteKey(const QString &section, const QString &key, const QString &value, const QString &file);

// The value (at most 2047 characters), the empty text for "key=", the default for a
// missing file, section or key, and "Error" for a blank default or a blank argument.
QString INIReadKey(const QString &section, const QString &key, const QString &file,
                   const QString &defaultValue);

// Removes the section with all its keys. 1 when the file no longer holds it (a missing
// file included), 0 when a text is blank or the file could not be rewritten.
int INIDeleteSection(const QString &section, const QString &file);

#pragma once

#include <QString>

// The text after the last "/" of path, looked for from its second-to-last character on (a
// path ending in "/" keeps it). A path with no "/" before its last character raises
// automation error 5.
QString FileNameFromPath(const QString &path);

// The file name of path (as FileNameFromPath finds it; the whole path when it has no
// "/" before its last character) without its extension.
QString FileTitleFromPath(const QString &path);

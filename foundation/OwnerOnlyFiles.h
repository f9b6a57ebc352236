#pragma once

#include <QString>

class QSaveFile;

// What the program makes on disk is its user's alone, whatever the umask: folders 0700,
// files 0600 (logs and session files hold session data). A file that exists already keeps
// the mode it has.
namespace OwnerOnlyFiles {

// Makes the folder (its parent must exist) owner-only; false when it was not made,
// because it exists or could not be made.
bool makeFolder(const QString &path);
// For an atomic write just opened: the file it makes, when new, is owner-only.
void protectNew(QSaveFile &file);
// Copies the regular file from to a new file to, owner-only (a shipped template copied into
// the data folder): written whole or not at all, and not when to exists; false when nothing
// was made.
bool copyNew(const QString &from, const QString &to);
// Opens path for appending with the given extra open flags, made owner-only when
// missing; the descriptor, or -1 with errno set.
int openForAppend(const QString &path, int flags = 0);

} // namespace OwnerOnlyFiles

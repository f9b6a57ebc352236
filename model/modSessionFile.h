#pragma once

#include "model/SessionRef.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

// Session files: one XML document per session under the common document header, written
// by one writer and read by one reader for every user (session windows, the property
// sheet, quick connect, the session manager, the default session).

// Writes session to session.sSessionFile, replacing the file whole and atomically (mode
// 0600: the file holds enciphered credentials). On failure shows "File Error" and returns
// false; the old file, if any, is left as it was.
bool WriteSessionFile(const clsSession &session);

// Reads the file at path into session. False at once, with no message, when the file does
// not exist; false after the "File Error" message when the document is refused or a value
// cannot be converted (members read before the failure keep their new values).
bool ReadSessionFile(clsSession &session, const QString &path);

// Reads only the connection settings (no credentials, no proxy) into session. False
// without any message on every failure, except a document element not named "root".
// Documents in the writer's plain form are read by a quick scan; the full reader, which
// reads every other one, gives the same result for them and can be asked for (Full).
enum class ConnectionReader { Quick, Full };
bool LoadSessionConnection(clsSession &session, const QString &path, ConnectionReader reader = ConnectionReader::Quick);

// A new session object holding the connection settings of the file at path; the defaults
// when the file cannot be read.
SessionRef ReadSessionConnection(const QString &path);

// The file at path opened for reading, with its status in st: -1 unless it is a regular
// file that can be read. Never blocks on a pipe's name. For a caller that looks at the
// status before reading; the caller closes it.
int OpenSessionFile(const QString &path, struct stat &st);
// The same for the file name (a local file name) in the open folder folderFd.
int OpenSessionFileAt(int folderFd, const QByteArray &name, struct stat &st);

// The quick scan of LoadSessionConnection alone, reading from fd, the file at path opened
// by OpenSessionFile (left open): nothing when the full reader must decide. It shows no
// message and may run on any thread.
std::optional<bool> LoadSessionConnectionQuickly(clsSession &session, const QString &path, int fd);

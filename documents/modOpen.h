#pragma once

#include <QString>

// Opens a session file in a new session window, or brings the window that already shows
// it to the front (paths compare exactly after cleaning). A file that cannot be read is
// reported by the window, which then closes.
void OpenDocumentFile(const QString &path);

// The open session window showing path, 0 for none.
qint32 SessionWindowOfFile(const QString &path);

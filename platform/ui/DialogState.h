#pragma once

#include <QString>

namespace ui {

// Qt's own file and colour dialogs keep what they remember between uses (the folders
// visited, the view, the custom colours) in the user-scope settings file QtProject.conf,
// by default in the user's configuration home, shared by every Qt program and made with
// whatever mode the umask leaves. The program keeps it in its own settings folder instead,
// readable and writable by its owner only (the dialogs' writer keeps the mode of the file it
// replaces). Call once at start-up, before any dialog shows; false when the file could not
// be made owner-only.
bool keepDialogStateIn(const QString &folder);

// The file the dialogs keep their state in once keepDialogStateIn(folder) was called.
QString dialogStateFile(const QString &folder);

} // namespace ui

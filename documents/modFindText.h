#pragma once

#include <QString>

// The main window's find box ("findtext" of the band tbFind in abMenu) and its history,
// newest first. Without the main bar GetFindText answers "" and SetFindText does nothing.

// The box's current text.
QString GetFindText();
// Files a search text: nothing for a blank text or one equal to the first entry; otherwise
// the box shows it, equal entries and every entry from the 20th on go, and it becomes the
// first entry (stored as given, untrimmed).
void SetFindText(const QString &searchText);

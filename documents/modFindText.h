#pragma once

#include <QString>

// The find history the session windows and the dispatcher share: the combo "findtext" of
// the main window's toolbar "tbFind", newest first. Without the main window's bar both do
// nothing (GetFindText answers an empty text).

// The current text of the find box.
QString GetFindText();

// Files searchText in the history: a text that is blank when trimmed, or that already heads
// the list, changes nothing; otherwise the box shows it, an equal entry (exact comparison)
// moves up and the list keeps at most 20 entries, the new one first. Stored untrimmed.
void SetFindText(const QString &searchText);

#pragma once

#include <QString>

// The find history: the list of the combo "findtext" on the main window's toolbar "tbFind",
// newest first, at most 20 entries, no two equal (compared exactly). The preferences keep
// it as their search history. Without the main window's bar both do nothing but write the
// missing service's debug-log line (GetFindText answers an empty text).

// The text the find combo shows.
QString GetFindText();
// Files searchText: a blank text, or one equal to the newest entry, changes nothing;
// otherwise the combo shows it and it heads the list (untrimmed), any equal entry and the
// entries from the 20th on removed.
void SetFindText(const QString &searchText);

// The color-syntax menus after a color-syntax file changed: the main window's
// "popSyntaxColor" is rebuilt, then every open document, in registry order, rebuilds its own
// with colorSyntaxFile; a document without color-syntax menus is passed over.
void RebuildAllColorSyntaxMenus(const QString &colorSyntaxFile);

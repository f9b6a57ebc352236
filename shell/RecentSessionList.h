#pragma once

#include <QString>

class CommandBar;

// The recent-session list of the main window: objPreferences.RecentSessions (most recent
// first) shown as the tools of the pop-up "popRecent" and the items of the combo "cbRecent"
// on "tbRecentSessions".
//
// A non-empty path is recorded first: entries equal to it (both trimmed and cleaned as
// paths, then compared exactly) and entries beyond the eighth leave the list, and the path,
// as given, becomes entry 1. Then both menus are rebuilt from the whole list: entry i, when
// it is not empty, its file exists and it is a session file (.ztf) or a web link (.url),
// gives the tool "recent<i>" with identifier 560 + i, the file's name without folder and
// extension as caption, the path as tag and the picture of "newterminalsession" or
// "newwebbrowser" of "popNew"; and a combo item with the same caption, in the same order.
// The first item is selected. A failure (a band or tool missing) stops the update with the
// "DEBUG" box; what was done before it stays.
void UpdateRecentSessionList(CommandBar &menu, const QString &path);

// "cbRecent" names the active window's session: it selects the entry of path (the session's
// file) when the list holds it; otherwise it selects none and shows name, greyed. With no
// session window active (path and name empty) it names nothing.
void ShowActiveInRecentList(CommandBar &menu, const QString &path, const QString &name);

#pragma once

#include "model/SessionRef.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The shell's operations on the open documents (DocumentWindows, DocumentRegistry).
// Paths of documents compare exactly, after cleaning, and in canonical form where the file
// exists: "dir/../lab.ztf" is lab.ztf, "LAB.ZTF" is another file.

// Most session windows (DocumentTypes 4 and 5) open at once.
constexpr qint32 MaxSessionWindows = 20;

// Opens a session file in a new session window, a web-link file in the browser, or brings
// the window that already shows the file to the front; a file of no document kind opens
// nothing. Refuses with the "Warning:" box while MaxSessionWindows session windows are open
// (also for a file already open). The path becomes the preference LastSessionFile (not
// when its window was only brought forward); the windows are then arranged by AutoResize.
// A session file that cannot be read is reported by its window, which then closes.
void OpenDocumentFile(const QString &path);
// Opens the address of a web-link file's key URL of section InternetShortcut: an http or
// https address only; any other non-empty value (or a missing key) is refused with
// RunCommandLine's failure box; an empty value does nothing.
void OpenWebLinkFile(const QString &path);
// Opens a session window for a session quick connect built; session follows the window's
// session object when the window puts another in its place. Same limit as above.
void OpenSessionWindow(SessionRef &session);

// 4 for a name ending in ".ztf", 2 for ".url", else 0; the ending compares exactly.
qint32 SessionFileType(const QString &fileName);
// The number of slots of DocumentWindows.
qint16 DocumentSlotCount();
// Whether a document window shows path.
bool IsSessionFileOpen(const QString &path);
// Closes the first document window that shows path.
void CloseSessionFile(const QString &path);
// The open session window showing path, 0 for none.
qint32 SessionWindowOfFile(const QString &path);

// Closes every document, from the last slot to the first, each CloseMe with four queued
// turns before and four after it (a window gone meanwhile is passed over), then refreshes
// the session tree. Returns at once; done runs once when it has finished. A call while one
// runs joins it.
void CloseAllDocuments(std::function<void()> done = {});
// Whether CloseAllDocuments is running.
bool ClosingAllDocuments();

// Focus the next or previous document in opening order; no wrap-around; nothing without an
// active document.
void ActivateNextDocument();
void ActivatePreviousDocument();

// "save" / "saveas" on a session window: asks for a file when saveAs is true or the text
// was never saved, else writes the displayed text again to the file saved last. A document
// that is no session window raises automation error 438 to the caller.
void SaveDocument(qint32 docId, bool saveAs);
// Asks for a text file (Cancel and an Overwrite "No" change nothing) and saves the displayed
// text to it; a failure shows the "Error: " box.
void SaveDocumentAs(qint32 docId);

// Arranges the document windows by the preference AutoResize: 1-3 tiled horizontally, tiled
// vertically, cascaded; 4 maximizes docId's window; 5 repeats LastKnownResize (1-4).
void ApplyAutoResize(qint32 docId);

// The item of the program's command line: a file that exists opens as a document (double
// quotes around it dropped, in item too), an http or https address opens in the browser
// (anything else starting with "http:" is refused with the failure box), any other text
// becomes the target of a quick Telnet connection. False when a step failed.
bool OpenCommandLineItem(QString &item);

#pragma once

#include <QDeadlineTimer>
#include <QString>

// The main window's send services: tool windows, the dispatcher and session windows hand
// text to the open session windows through them without knowing which windows exist. None
// raises; refusals show a status message as an error.

// Sends strDATA through the active session window's SendData (its own broadcast setting
// applies) and answers what it answered. Refused, with "A Terminal Session is Not Active !!",
// for an empty text or while no session window is active.
bool ActiveSessionSendData(const QString &strDATA);

// Puts strDATA into the active session window's command box, after its text when bAppend,
// else in its place; nothing is sent and the focus stays. Refused as above.
bool ActiveSessionPostData(const QString &strDATA, bool bAppend);

// Sends strDATA through SendData of every open document, in registry order, each told not
// to broadcast it again. True when every document accepted it; a document that refuses,
// has no SendData (the ASCII chart) or closed meanwhile makes it False and the others are
// still asked. Refused, with "No Terminal Sessions Available !!", for an empty text or while
// no document is open.
bool AllSessionSendData(const QString &strDATA);

// The same with SendRawData (no command processing).
bool AllSessionSendRawData(const QString &strDATA);

// The same with SendLine: a line that a window's send pipeline processed and ended, which
// each window ends by its own rule. An empty text is a line too (the line end alone): it is
// refused only while no document is open.
bool AllSessionSendLine(const QString &strDATA);

// Before the thread blocks (a sleep of a script or a command line): what every open
// session window sent goes to the system, by the deadline at the latest, so that it is
// carried meanwhile (ISessionDocument::flushLink). Nothing else runs inside.
void AllSessionFlushLinks(QDeadlineTimer deadline);

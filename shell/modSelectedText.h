#pragma once

#include <QString>
#include <QStringList>

// Hand a block of text (a selection, the command box) to one of the program's tools. The
// four line-wise services split it into lines; none raises, a failing step is skipped.

// The lines of text: blanks (spaces only) trimmed from the whole text and from each line,
// split at CR LF, LF and a lone CR, empty lines left out.
QStringList SelectedTextLines(const QString &text);

// Each line becomes a command of the command library / the command repeater (which skip
// one they already hold and save their file).
void AddTextToCommandLibrary(const QString &text);
void AddTextToCommandRepeater(const QString &text);
// Each line becomes a macro in the first free slot of MacroTable, unless the search meets
// a slot with the same command first; each added macro rebuilds the macro menu and writes
// the macro file (the preference FileMacros). With every slot taken the line is dropped.
void AddTextToMacros(const QString &text);
// Each line is sent to every open session (AllSessionSendData).
void SendTextToAllSessions(const QString &text);
// The whole text, untouched, to the data converter; nothing for an empty text.
void SendTextToDataConverter(const QString &text);

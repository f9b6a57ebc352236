#pragma once

#include <QString>

// The macro file ("zmf"): under root, the header and the group "macros" of one "macro" per
// slot from 1 (name, command, enabled).
//
// Reads the file at path into MacroTable. A path that names no file becomes
// "<configuration folder>/MyMacros.zmf", in FileMacros and in path. Each "macros" group
// empties the whole table and fills it from slot 1 (the last group wins); enabled is read
// as a Boolean ("True", "False" in any case, or a number; anything else fails); a 51st
// macro fails the read with the table's out-of-range failure. The macro menu is rebuilt
// after a read that ends and after finding no file, not after a failure. True when read to
// its end; false for no file (no message) or after the reader's boxes.
bool RecallMacros(QString &path);

// Writes slots 1 up to the first empty command to path; false after the writer's box.
bool SaveMacroFile(const QString &path);

// RebuildMacroMenu of the main window, through the installed services (nothing when none).
void RebuildMacroMenu();

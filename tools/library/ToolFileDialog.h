#pragma once

#include <QString>

// Cancel in the file dialog of a tool's file command: ends the command with nothing changed
// and no message.
struct ToolDialogCancelled {
};

// The open (save false) or save dialog of a tool's file command, opening on the file that
// path names; the chosen file, or ToolDialogCancelled raised on Cancel.
QString askToolFile(bool save, const QString &title, const QString &filter, const QString &path, bool createPrompt);

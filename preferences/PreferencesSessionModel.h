#pragma once

#include <QString>

// What the preferences take from the session model: the built-in default session.

// Writes a session file at path holding the built-in session defaults. False when it
// could not be written (the writer has shown why).
bool writeBuiltInDefaultSession(const QString &path);

#pragma once

#include "model/SessionRef.h"

// The default session: the starting point of every session not opened from a file of its
// own, kept as the session file session.default in the configuration folder.

// Assigns the built-in template's values to session (89 members; nothing else changes).
void SetSessionDefaults(clsSession &session);

// Fills session from session.default. When that file cannot be read, session is made to
// refer to a new object holding the template, which is written to session.default; a
// file that existed but was refused is first kept beside it as session.default.bad.
void LoadDefaultSession(SessionRef &session);

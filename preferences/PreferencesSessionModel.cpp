/*
 * Makes a new session, fills it with the built-in defaults and hands it to the session writer.
 */
#include "preferences/PreferencesSessionModel.h"

#include "model/SessionRef.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"

bool writeBuiltInDefaultSession(const QString &path)
{
    SessionRef session = SessionRef::create();
    SetSessionDefaults(*session);
    // Set after the defaults so that they cannot replace it.
    session->sSessionFile = path;
    return WriteSessionFile(*session);
}

#include "preferences/PreferencesSessionModel.h"

#include "session/model/SessionRef.h"
#include "session/model/modDefaultSession.h"
#include "session/model/modSessionFile.h"

bool writeBuiltInDefaultSession(const QString &path)
{
    SessionRef session = SessionRef::create();
    SetSessionDefaults(*session);
    session->sSessionFile = path;
    return WriteSessionFile(*session);
}

#include "preferences/PreferencesSessionModel.h"

#include "session/model/DocumentFileHeader.h"
#include "session/model/SessionRef.h"
#include "session/model/modDefaultSession.h"
#include "session/model/modSessionFile.h"

QString preferencesProductName()
{
    return DocumentFileHeader::productName;
}

QDomElement startPreferencesDocument(QDomDocument &doc)
{
    return DocumentFileHeader::start(doc, DocumentFileHeader::preferencesFileKind);
}

bool writeBuiltInDefaultSession(const QString &path)
{
    SessionRef session = SessionRef::create();
    SetSessionDefaults(*session);
    session->sSessionFile = path;
    return WriteSessionFile(*session);
}

bool savePreferencesDocument(const QString &path, const QDomDocument &doc, QString *error)
{
    return DocumentFileHeader::saveAtomically(path, DocumentFileHeader::serialize(doc), false, error);
}

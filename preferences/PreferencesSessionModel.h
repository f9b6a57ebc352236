#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// What the preferences take from the session model: the common document header of the
// program's XML files and the built-in default session.

// Makes doc hold "root" with the filled header of a preferences file and returns root.
QDomElement startPreferencesDocument(QDomDocument &doc);

// The product name that the header's "name" must carry (compared ignoring case).
QString preferencesProductName();

// Writes a session file at path holding the built-in session defaults. False when it
// could not be written.
bool writeBuiltInDefaultSession(const QString &path);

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
// could not be written (the writer has shown why).
bool writeBuiltInDefaultSession(const QString &path);

// Saves doc to path whole and atomically; on failure *error holds the reason.
bool savePreferencesDocument(const QString &path, const QDomDocument &doc, QString *error);

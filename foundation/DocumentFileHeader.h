#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

class XmlNode;

// The opening that every XML document of the program shares: a document element "root"
// whose first child "header" names the program, the kind of document, the program's
// version and when the document was built; the document's own content follows.
//
// Writers: start(), append the content to the returned root, then serialize() and
// saveAtomically(). Readers load the file with XmlNode::loadDocumentElement, walk the
// children of the document element and hand a "header" child to check().
class DocumentFileHeader
{
public:
    static const QString productName;         // "Zelmor Terminal Emulator"
    static const QString programTitle;        // "Zelmor", the caption of some messages
    static const QString sessionFileKind;     // "Zelmor Terminal Session File"
    static const QString preferencesFileKind; // "Zelmor Application Settings File"

    // The program's version (the project's, set where the build is described): major, minor
    // and revision without leading zeros, "3.0.162".
    static QString versionText();
    static int versionPart(int index); // 0 major, 1 minor, 2 revision

    // Makes doc hold root with a filled header (date and time of when) and returns root.
    static QDomElement start(QDomDocument &doc, const QString &kindText,
                             const QDateTime &when = QDateTime::currentDateTime());

    // The document as the program saves it: no declaration, no white space between
    // elements, UTF-8.
    static QByteArray serialize(const QDomDocument &doc);

    // Writes data to path whole or not at all (the old file stays on failure), with mode
    // 0600 when ownerOnly. On failure *error holds the reason.
    static bool saveAtomically(const QString &path, const QByteArray &data, bool ownerOnly, QString *error);

    // The header checks of a reader. Walks header's children: a "name" other than the
    // product name (ignoring case) shows the product-name warning and reading goes on; with
    // checkKind, a "detail" other than the session kind shows the kind message and the
    // result is false. A child that is not an element raises a type-mismatch error.
    static bool check(const XmlNode &header, bool checkKind);
    // The same for any kind of document: a "detail" other than kindText (ignoring case)
    // shows the kind message, whose first line is mismatchText, and the result is false.
    static bool check(const XmlNode &header, const QString &kindText, const QString &mismatchText);
    // The product-name check alone: the warning when name is not the product name
    // (ignoring case).
    static void checkProductName(const QString &name);

    // The message of the session and tool-file readers for a document element not named "root".
    static void reportMissingRoot();
    // The message of the preferences reader for a document element not named "root".
    static void reportMissingPreferencesRoot();
};

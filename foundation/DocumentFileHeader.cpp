/*
 * Builds, saves and checks the header that the program's XML documents share. A writer gets the
 * root element from start(), adds its content, and passes the serialized bytes to
 * saveAtomically(). A reader passes the header it found to check(), which compares the program
 * name and the document kind but not the version, date or time. Differences are reported to the
 * user through message boxes; only a wrong kind makes check() return false.
 */
#include "foundation/DocumentFileHeader.h"
#include "foundation/OwnerOnlyFiles.h"

#include "foundation/XmlNode.h"

#include "platform/automation/AutomationError.h"
#include "platform/ui/Prompts.h"
#include "platform/files/SaveFile.h"

#include <QLocale>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// These texts are written into files as well as compared on reading, so changing one makes
// existing files show a warning or be refused.
const QString DocumentFileHeader::productName = QStringLiteral("Zelmor Terminal Emulator");
const QString DocumentFileHeader::programTitle = QStringLiteral("Zelmor");
const QString DocumentFileHeader::sessionFileKind = QStringLiteral("Zelmor Terminal Session File");
const QString DocumentFileHeader::preferencesFileKind = QStringLiteral("Zelmor Application Settings File");

namespace {

constexpr int kVersionMajor = ZELMOR_VERSION_MAJOR;
constexpr int kVersionMinor = ZELMOR_VERSION_MINOR;
constexpr int kVersionRevision = ZELMOR_VERSION_PATCH;

const QString kCrLf = QStringLiteral("\r\n");

// An empty text leaves the element without a text node, but the element itself is still written.
void appendText(QDomDocument &doc, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
}

// The local time of day in the machine's long time form, without a time-zone name.
QString longTime(const QTime &time)
{
    // In a Qt time format "t" stands for the time zone. Removing it can leave a blank at the end,
    // which trimmed() takes away.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return QLocale::system().toString(time, format.trimmed());
}

} // namespace

int DocumentFileHeader::versionPart(int index)
{
    const int parts[] = {kVersionMajor, kVersionMinor, kVersionRevision};
    // An index outside 0 to 2 gives 0.
    return index >= 0 && index < 3 ? parts[index] : 0;
}

QString DocumentFileHeader::versionText()
{
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

QDomElement DocumentFileHeader::start(QDomDocument &doc, const QString &kindText, const QDateTime &when)
{
    // Whatever doc held before is dropped, so content must be added after this call.
    doc = QDomDocument();
    QDomElement root = doc.createElement(QStringLiteral("root"));
    QDomElement header = doc.createElement(QStringLiteral("header"));
    appendText(doc, header, QStringLiteral("name"), productName);
    appendText(doc, header, QStringLiteral("detail"), kindText);
    appendText(doc, header, QStringLiteral("version"), versionText());
    // Date and time follow the system's locale, so their form differs between machines; they are
    // for people to read and not for parsing.
    appendText(doc, header, QStringLiteral("date"), QLocale::system().toString(when.date(), QLocale::ShortFormat));
    appendText(doc, header, QStringLiteral("time"), longTime(when.time()));
    root.appendChild(header);
    doc.appendChild(root);
    return root;
}

QByteArray DocumentFileHeader::serialize(const QDomDocument &doc)
{
    // An indent of -1 keeps QDom from adding any white space, line breaks included.
    return doc.toByteArray(-1);
}

bool DocumentFileHeader::saveAtomically(const QString &path, const QByteArray &data, bool ownerOnly, QString *error)
{
    // On each failure path the reason is written through error without a test, so error must not
    // be null.
    if (path.isEmpty()) {
        *error = QStringLiteral("No file name");
        return false;
    }
    SaveFile file(path);
    // Unbuffered: a buffered write that fails at the final flush still gets committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    // The mode is set on the open descriptor before any data is written, so the contents are at no
    // time readable under a wider mode. fchmod is not subject to the umask.
    if (ownerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return false;
    }
    // Without ownerOnly, a file that exists already keeps its mode; only a new one is made
    // private.
    if (!ownerOnly)
        OwnerOnlyFiles::protectNew(file);
    // The old file is replaced by commit() alone. A short write skips it, and the unfinished data
    // is discarded when file goes out of scope.
    if (file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool DocumentFileHeader::check(const XmlNode &header, bool checkKind)
{
    // An empty kind text switches the "detail" comparison off.
    return check(header, checkKind ? sessionFileKind : QString(), QStringLiteral("Error Loading Terminal Session File!"));
}

bool DocumentFileHeader::check(const XmlNode &header, const QString &kindText, const QString &mismatchText)
{
    // Children are checked in document order. A wrong kind ends the walk at once, so a "name"
    // after it is not looked at. A header without "name" or "detail" passes.
    for (const XmlNode &child : header.children()) {
        if (!child.isElement())
            automation::raiseError(automation::Errors::TypeMismatch);
        const QString name = child.localName().toLower();
        if (name == u"name") {
            checkProductName(child.text());
        } else if (name == u"detail" && !kindText.isEmpty()) {
            if (child.text().toLower() != kindText.toLower()) {
                // The kind is compared in lower case, but the message shows it as the file spells
                // it.
                ui::prompts().msgBox(mismatchText + kCrLf + kCrLf + QStringLiteral("File Type: ") + child.text(),
                                     ui::vbOKOnly | ui::vbCritical, QStringLiteral("Error Loading File:"));
                return false;
            }
        }
    }
    return true;
}

void DocumentFileHeader::checkProductName(const QString &name)
{
    // Only warns; the caller gets no result and goes on reading.
    if (name.toLower() != productName.toLower())
        ui::prompts().msgBox(QStringLiteral("Warning !!") + kCrLf + kCrLf
                                 + QStringLiteral("The settings file loaded does not match the product name!"),
                             ui::vbOKOnly | ui::vbCritical, QStringLiteral("Warning"));
}

void DocumentFileHeader::reportMissingRoot()
{
    ui::prompts().msgBox(QStringLiteral("Error Loading XML File:") + kCrLf + kCrLf + QStringLiteral("<root> tag is not found"),
                         ui::vbOKOnly | ui::vbExclamation, programTitle);
}

void DocumentFileHeader::reportMissingPreferencesRoot()
{
    ui::prompts().msgBox(QStringLiteral("File error at node \"root\""), ui::vbOKOnly | ui::vbCritical,
                         QStringLiteral("File Error"));
}

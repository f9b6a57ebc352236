/*
 * Reads and writes tool documents around one set of paths whose last read failed. read() hands the
 * groups of the document to their readers and marks or clears the path by the outcome. write()
 * builds the whole document in memory, sets a marked file aside, saves, and clears the mark once
 * the save has succeeded. Failures inside either travel as exceptions and end in one message box.
 */
#include "tools/library/ToolDocumentFile.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/XmlNode.h"
#include "foundation/clsFileIO.h"
#include "foundation/clsLogger.h"
#include "platform/automation/AutomationError.h"
#include "platform/ui/Prompts.h"
#include "preferences/modErrorText.h"

#include <QDir>
#include <QFile>
#include <QSet>

using automation::AutomationError;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The files whose last read failed, by clean path.
QSet<QString> &failedReads()
{
    // One set for the whole program, shared by the documents of all kinds.
    static QSet<QString> paths;
    return paths;
}

QString pathKey(const QString &path)
{
    // Makes "a/./b" and "a/b" one key; a relative path and its absolute form remain two.
    return QDir::cleanPath(path);
}

bool isXmlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return u == u'\t' || u == u'\n' || u == u'\r';
    // Surrogate halves pass, because a character beyond 0xFFFF arrives here as two of them.
    return u != 0xFFFE && u != 0xFFFF;
}

// A read that ends with the failure box; the description is its last line.
struct ReadFailure {
    QString description;
};
// A read refused for a file of another kind: the detail box has said so, and the file is
// not taken for a damaged one of this kind.
struct OtherKind {
};

// Whether a group of the document holds anything: children, attributes or text other than
// white space.
bool holdsContent(const XmlNode &group)
{
    return !group.children().empty() || !group.attributes().isEmpty() || !group.text().trimmed().isEmpty();
}

// Keeps a file whose last read failed as "<path>.bad" before it is written over.
void keepFailedFile(const QString &path)
{
    if (!failedReads().contains(pathKey(path)) || !QFile::exists(path))
        return;
    const QString bad = path + QStringLiteral(".bad");
    // QFile::copy does not overwrite, so a copy kept earlier has to go first.
    QFile::remove(bad);
    if (QFile::copy(path, bad))
        objLogger.warn(QStringLiteral("tool file %1 could not be read whole; kept as %2").arg(path, bad));
    else
        objLogger.error(QStringLiteral("tool file %1 could not be read whole and could not be kept as %2").arg(path, bad));
}

} // namespace

ToolDocumentFile::ToolDocumentFile(ToolDocumentKind kind)
    : m_kind(std::move(kind))
{
}

bool ToolDocumentFile::read(const QString &path, const std::vector<ToolDocumentGroup> &groups) const
{
    const QString key = pathKey(path);
    if (!objFileIO.FileExists(path)) {
        // The damaged file is gone, so a new one written here needs no copy kept.
        failedReads().remove(key);
        return false;
    }
    QString description;
    try {
        std::optional<XmlNode> root = XmlNode::loadDocumentElement(path, &description);
        if (!root)
            throw ReadFailure{description};
        if (root->localName() != u"root") {
            DocumentFileHeader::reportMissingRoot();
            throw ReadFailure{};
        }
        bool known = false;
        QStringList held; // the groups with content, as written
        for (const XmlNode &child : root->children()) {
            if (!child.isElement())
                automation::raiseError(automation::Errors::TypeMismatch);
            const QString name = child.localName().toLower();
            if (name == u"header") {
                if (!DocumentFileHeader::check(child, m_kind.detail, m_kind.detailMismatch))
                    throw OtherKind{};
                continue;
            }
            // Known groups are listed too: one that has content but gives its reader nothing still
            // has to be named in the failure.
            if (holdsContent(child))
                held.append(child.name());
            for (const ToolDocumentGroup &group : groups) {
                if (group.name == name) {
                    // The reader stands before the || so that it runs even when known is already
                    // true; the other way round, a second group of the same name would be skipped.
                    known = group.read(child) || known;
                    break;
                }
            }
        }
        // A header alone, or groups that are all empty, leaves held empty and counts as a good
        // read of an empty document. One filled group that no reader recognises makes it a
        // failure.
        if (!known && !held.isEmpty()) {
            held.removeDuplicates();
            throw ReadFailure{QStringLiteral("Nothing in %1 is known to this tool; the file holds: %2")
                                  .arg(QDir::toNativeSeparators(path), held.join(QStringLiteral(", ")))};
        }
        failedReads().remove(key);
        return true;
    } catch (const OtherKind &) {
        // Marked although no failure box follows, so that a later write to this path first keeps a
        // copy of the foreign file.
        failedReads().insert(key);
        return false;
    } catch (const ReadFailure &failure) {
        description = failure.description;
    } catch (const std::exception &e) {
        description = errorDescription(e);
    }
    // Both kinds of failure arrive here with their description; it is empty when a box has already
    // given the reason.
    failedReads().insert(key);
    ui::prompts().msgBox(m_kind.readFailure + kCrLf + description, ui::vbOKOnly | ui::vbCritical,
                         QStringLiteral("File Error"));
    return false;
}

bool ToolDocumentFile::write(const QString &path, const Builder &build) const
{
    QString error;
    try {
        QDomDocument doc;
        QDomElement root = DocumentFileHeader::start(doc, m_kind.detail);
        build(doc, root);
        // A carriage return written as it stands would come back as a line feed.
        QByteArray data = DocumentFileHeader::serialize(doc);
        // Done on the finished bytes, because in the tree the ampersand would itself be escaped.
        // In UTF-8 the byte 13 stands for nothing but a carriage return, so no other character is
        // touched.
        data.replace('\r', "&#13;");
        // Follows the building and serializing, so a builder that raises causes no copy.
        keepFailedFile(path);
        if (DocumentFileHeader::saveAtomically(path, data, false, &error)) {
            // A failed save leaves the mark, and the next attempt keeps the old bytes again.
            failedReads().remove(pathKey(path));
            return true;
        }
    } catch (const std::exception &e) {
        error = errorDescription(e);
    }
    ui::prompts().msgBox(m_kind.writeFailure + kCrLf + error, ui::vbOKOnly | ui::vbCritical,
                         QStringLiteral("File Error"));
    return false;
}

QDomElement ToolDocumentFile::textElement(QDomDocument &doc, const QString &name, const QString &text)
{
    // Checked here because a raise inside a builder stops write() before it touches the disk.
    for (const QChar c : text) {
        if (!isXmlCharacter(c))
            throw AutomationError(automation::Errors::InvalidProcedureCall,
                                  QStringLiteral("The text of %1 holds the character code %2, which the file cannot hold")
                                      .arg(name)
                                      .arg(int(c.unicode())));
    }
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    return e;
}

QString ToolDocumentFile::withoutNonXmlCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isXmlCharacter(c))
            kept.append(c);
    }
    return kept;
}

bool ToolDocumentFile::lastReadFailed(const QString &path)
{
    return failedReads().contains(pathKey(path));
}

void ToolDocumentFile::forgetFailedReads()
{
    failedReads().clear();
}

void ToolDocumentFile::triedInstead(const QString &tried, const QString &own, bool markedBefore)
{
    // markedBefore has to be asked before the read, since read() sets the mark itself. With A as
    // the window's own file, a failed try of an unmarked B clears B again; a failed try of A stays
    // marked.
    if (!markedBefore && pathKey(tried) != pathKey(own))
        failedReads().remove(pathKey(tried));
}

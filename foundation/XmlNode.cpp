#include "foundation/XmlNode.h"

#include <QFile>
#include <QXmlStreamReader>

#include <future>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

XmlNode::Kind leafKind(QXmlStreamReader::TokenType token)
{
    switch (token) {
    case QXmlStreamReader::Characters: return XmlNode::Text;
    case QXmlStreamReader::Comment: return XmlNode::Comment;
    default: return XmlNode::ProcessingInstruction;
    }
}

const QString &leafName(XmlNode::Kind kind)
{
    static const QString text = QStringLiteral("#text");
    static const QString comment = QStringLiteral("#comment");
    static const QString instruction = QStringLiteral("#instruction");
    return kind == XmlNode::Text ? text : kind == XmlNode::Comment ? comment : instruction;
}

} // namespace

// Builds the tree from a reader, holding the open elements on a stack of its own.
class XmlNodeBuilder
{
public:
    // The document element, or nothing with the reason in *error (when given).
    static std::optional<XmlNode> read(QXmlStreamReader &reader, QString *error, QStringView stopAfter = {})
    {
        // Prefixes are kept as written; the readers compare local names.
        reader.setNamespaceProcessing(false);
        std::optional<XmlNode> root;
        // The open elements, innermost last. Each lives in its parent's child list, which
        // grows only while that parent is innermost, so the pointers stay valid.
        std::vector<XmlNode *> open;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement: {
                XmlNode *node;
                if (open.empty()) {
                    // The stream reader refuses a second document element itself.
                    root.emplace();
                    node = &*root;
                } else if (open.size() >= size_t(XmlNode::maximumDepth)) {
                    reader.raiseError(QStringLiteral("The document is nested deeper than %1 elements")
                                          .arg(XmlNode::maximumDepth));
                    break;
                } else {
                    node = &open.back()->m_children.emplace_back();
                }
                node->m_name = reader.qualifiedName().toString();
                node->m_attributes = reader.attributes();
                open.push_back(node);
                break;
            }
            case QXmlStreamReader::EndElement:
                open.pop_back();
                // A third-level element of the name asked for ends the reading: the
                // document is taken as ending there.
                if (!stopAfter.isEmpty() && open.size() == 2 && reader.name() == stopAfter)
                    return root;
                break;
            case QXmlStreamReader::Characters:
                if (open.empty())
                    break;
                open.back()->m_text += reader.text();
                if (reader.isCDATA() || !reader.isWhitespace())
                    appendLeaf(*open.back(), XmlNode::Text, reader.text().toString());
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                if (!open.empty())
                    appendLeaf(*open.back(), leafKind(token), QString());
                break;
            case QXmlStreamReader::EntityReference:
                // An entity the reader could not resolve: its text is unknown.
                reader.raiseError(QStringLiteral("unresolved entity"));
                break;
            default:
                break;
            }
        }
        if (!reader.hasError() && !root)
            reader.raiseError(QStringLiteral("The document has no root element"));
        if (reader.hasError()) {
            if (error)
                *error = reader.errorString();
            return std::nullopt;
        }
        return root;
    }

private:
    static void appendLeaf(XmlNode &parent, XmlNode::Kind kind, const QString &text)
    {
        XmlNode &leaf = parent.m_children.emplace_back();
        leaf.m_kind = kind;
        leaf.m_name = leafName(kind);
        leaf.m_text = text;
    }
};

XmlNode::~XmlNode()
{
    if (m_children.empty())
        return;
    // Takes the tree apart level by level: each node is destroyed once its children have
    // been moved out, so no destructor reaches further down.
    std::vector<XmlNode> pending = std::move(m_children);
    while (!pending.empty()) {
        XmlNode node = std::move(pending.back());
        pending.pop_back();
        for (XmlNode &child : node.m_children)
            pending.push_back(std::move(child));
        node.m_children.clear();
    }
}

QString XmlNode::localName() const
{
    const qsizetype colon = m_name.lastIndexOf(u':');
    return colon < 0 ? m_name : m_name.mid(colon + 1);
}

const QXmlStreamAttribute *XmlNode::findAttribute(QStringView name) const
{
    for (const QXmlStreamAttribute &a : m_attributes) {
        if (a.qualifiedName() == name)
            return &a;
    }
    return nullptr;
}

bool XmlNode::hasAttribute(QStringView name) const
{
    return findAttribute(name) != nullptr;
}

QString XmlNode::attribute(QStringView name) const
{
    const QXmlStreamAttribute *a = findAttribute(name);
    return a ? a->value().toString() : QString();
}

const XmlNode *XmlNode::child(QStringView localName, Qt::CaseSensitivity cs) const
{
    for (const XmlNode &c : m_children) {
        if (c.isElement() && QStringView(c.localName()).compare(localName, cs) == 0)
            return &c;
    }
    return nullptr;
}

std::optional<XmlNode> XmlNode::readDocumentElement(const QByteArray &data, QString *error)
{
    QXmlStreamReader reader(data);
    return XmlNodeBuilder::read(reader, error);
}

namespace {

struct AheadDocument {
    QString path;
    QByteArray bytes; // what was parsed
    std::optional<XmlNode> root;
    QString error;
};

// The documents of the last readAhead(): the reading thread's result until it is asked
// for, then the documents not yet taken.
struct ReadAhead {
    std::mutex lock;
    std::future<std::vector<AheadDocument>> reading;
    std::vector<AheadDocument> read;
};

ReadAhead &readAheadState()
{
    static ReadAhead state;
    return state;
}

// Larger files are left to their reader, which streams them.
constexpr qint64 kLargestAhead = 4 << 20;

// Opens path for reading when it names a regular file of at most kLargestAhead bytes;
// non-blocking, so that a pipe's name cannot stall the reading.
bool openSmallFile(const QString &path, QFile &file)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestAhead) {
        ::close(fd);
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

std::vector<AheadDocument> readDocuments(const QStringList &paths)
{
    std::vector<AheadDocument> documents;
    for (const QString &path : paths) {
        QFile file;
        if (!openSmallFile(path, file))
            continue;
        AheadDocument document{path, file.readAll(), std::nullopt, QString()};
        QXmlStreamReader reader(document.bytes);
        document.root = XmlNodeBuilder::read(reader, &document.error);
        documents.push_back(std::move(document));
    }
    return documents;
}

// The document read ahead for path, when it was and the file still holds the bytes read
// then. Reading the bytes again costs little beside parsing them, and no change of the
// file escapes the comparison.
std::optional<AheadDocument> takeReadAhead(const QString &path)
{
    ReadAhead &state = readAheadState();
    std::optional<AheadDocument> taken;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        if (state.reading.valid())
            state.read = state.reading.get();
        for (auto it = state.read.begin(); it != state.read.end(); ++it) {
            if (it->path == path) {
                taken = std::move(*it);
                state.read.erase(it);
                break;
            }
        }
    }
    if (!taken)
        return std::nullopt;
    QFile file;
    if (!openSmallFile(path, file) || file.size() != taken->bytes.size() || file.readAll() != taken->bytes)
        return std::nullopt;
    return taken;
}

} // namespace

void XmlNode::readAhead(const QStringList &paths)
{
    ReadAhead &state = readAheadState();
    std::future<std::vector<AheadDocument>> earlier;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        earlier = std::move(state.reading);
        state.read.clear();
        if (!paths.isEmpty())
            state.reading = std::async(std::launch::async, readDocuments, paths);
    }
    // An earlier reading still running ends here, outside the lock.
    if (earlier.valid())
        earlier.wait();
}

std::optional<XmlNode> XmlNode::loadDocumentElement(const QString &path, QString *error, QStringView stopAfter)
{
    if (stopAfter.isEmpty()) {
        if (std::optional<AheadDocument> ahead = takeReadAhead(path)) {
            if (!ahead->root && error)
                *error = ahead->error;
            return std::move(ahead->root);
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QXmlStreamReader reader(&file);
    return XmlNodeBuilder::read(reader, error, stopAfter);
}

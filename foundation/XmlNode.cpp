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

// Builds the tree from a reader, holding the open elements on a stack of its own, a given
// number of tokens at a time.
class XmlNodeBuilder
{
public:
    XmlNodeBuilder(QXmlStreamReader &reader, QStringView stopAfter = {})
        : m_reader(reader)
        , m_stopAfter(stopAfter.toString())
    {
        // Prefixes are kept as written; the readers compare local names.
        m_reader.setNamespaceProcessing(false);
    }

    // The document element, or nothing with the reason in *error (when given).
    static std::optional<XmlNode> read(QXmlStreamReader &reader, QString *error, QStringView stopAfter = {})
    {
        XmlNodeBuilder builder(reader, stopAfter);
        builder.step(-1);
        return builder.result(error);
    }

    void handOver(XmlNodeReader::Choose choose, XmlNodeReader::Take take)
    {
        m_choose = std::move(choose);
        m_take = std::move(take);
    }

    // Reads at most tokens more (all of them when negative); true once the reading ended.
    bool step(qint64 tokens)
    {
        for (qint64 n = 0; !m_done && (tokens < 0 || n < tokens); ++n) {
            if (m_reader.atEnd()) {
                m_done = true;
                break;
            }
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement: {
                XmlNode *node;
                if (m_open.empty()) {
                    // The stream reader refuses a second document element itself.
                    m_root.emplace();
                    node = &*m_root;
                } else if (m_open.size() >= size_t(XmlNode::maximumDepth)) {
                    m_reader.raiseError(QStringLiteral("The document is nested deeper than %1 elements")
                                            .arg(XmlNode::maximumDepth));
                    break;
                } else {
                    node = &m_open.back()->m_children.emplace_back();
                }
                node->m_name = m_reader.qualifiedName().toString();
                // The reader's list is shared and then left by the reader for a larger one of its
                // own: a copy of exactly the attributes keeps no more than they take.
                if (!m_reader.attributes().isEmpty()) {
                    node->m_attributes = m_reader.attributes();
                    node->m_attributes.squeeze();
                }
                const bool handing = m_choose
                    && m_choose(*node, int(m_open.size()), m_open.empty() ? 0 : m_open.back()->m_children.size() - 1);
                m_open.push_back(node);
                m_handing.push_back(handing);
                break;
            }
            case QXmlStreamReader::EndElement:
                m_open.pop_back();
                m_handing.pop_back();
                handOverLast();
                // A third-level element of the name asked for ends the reading: the
                // document is taken as ending there.
                if (!m_stopAfter.isEmpty() && m_open.size() == 2 && m_reader.name() == m_stopAfter) {
                    m_done = m_stopped = true;
                    return true;
                }
                break;
            case QXmlStreamReader::Characters:
                if (m_open.empty())
                    break;
                m_open.back()->m_text += m_reader.text();
                if (m_reader.isCDATA() || !m_reader.isWhitespace()) {
                    appendLeaf(*m_open.back(), XmlNode::Text, m_reader.text().toString());
                    handOverLast();
                }
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                if (!m_open.empty()) {
                    appendLeaf(*m_open.back(), leafKind(token), QString());
                    handOverLast();
                }
                break;
            case QXmlStreamReader::EntityReference:
                // An entity the reader could not resolve: its text is unknown.
                m_reader.raiseError(QStringLiteral("unresolved entity"));
                break;
            default:
                break;
            }
        }
        return m_done;
    }

    // Once the reading ended: the document element, or nothing with the reason.
    std::optional<XmlNode> result(QString *error)
    {
        if (m_stopped)
            return std::move(m_root);
        if (!m_reader.hasError() && !m_root)
            m_reader.raiseError(QStringLiteral("The document has no root element"));
        if (m_reader.hasError()) {
            if (error)
                *error = m_reader.errorString();
            return std::nullopt;
        }
        return std::move(m_root);
    }

private:
    static void appendLeaf(XmlNode &parent, XmlNode::Kind kind, const QString &text)
    {
        XmlNode &leaf = parent.m_children.emplace_back();
        leaf.m_kind = kind;
        leaf.m_name = leafName(kind);
        leaf.m_text = text;
    }

    // The child just completed goes to the taker when its parent hands its children over.
    void handOverLast()
    {
        if (m_handing.empty() || !m_handing.back())
            return;
        std::vector<XmlNode> &children = m_open.back()->m_children;
        XmlNode child = std::move(children.back());
        children.pop_back();
        m_take(std::move(child));
    }

    QXmlStreamReader &m_reader;
    const QString m_stopAfter;
    std::optional<XmlNode> m_root;
    // The open elements, innermost last. Each lives in its parent's child list, which grows
    // only while that parent is innermost, so the pointers stay valid.
    std::vector<XmlNode *> m_open;
    std::vector<bool> m_handing; // of each open element: whether its children are handed over
    XmlNodeReader::Choose m_choose;
    XmlNodeReader::Take m_take;
    bool m_done = false;
    bool m_stopped = false;
};

struct XmlNodeReader::Parts
{
    QFile file;
    QXmlStreamReader reader;
    std::optional<XmlNodeBuilder> builder;
    QString openError;
};

XmlNodeReader::XmlNodeReader(const QString &path)
    : m_parts(std::make_unique<Parts>())
{
    m_parts->file.setFileName(path);
    if (!m_parts->file.open(QIODevice::ReadOnly))
        m_parts->openError = m_parts->file.errorString();
    m_parts->reader.setDevice(&m_parts->file);
    m_parts->builder.emplace(m_parts->reader);
}

XmlNodeReader::~XmlNodeReader() = default;

void XmlNodeReader::handOver(Choose choose, Take take)
{
    m_parts->builder->handOver(std::move(choose), std::move(take));
}

bool XmlNodeReader::readSome(qint64 tokens)
{
    if (!m_parts->openError.isEmpty())
        return false;
    return !m_parts->builder->step(tokens);
}

qint64 XmlNodeReader::bytesRead() const
{
    return m_parts->file.isOpen() ? m_parts->file.pos() : 0;
}

qint64 XmlNodeReader::size() const
{
    return m_parts->file.isOpen() ? m_parts->file.size() : 0;
}

std::optional<XmlNode> XmlNodeReader::take(QString *error)
{
    if (!m_parts->openError.isEmpty()) {
        if (error)
            *error = m_parts->openError;
        return std::nullopt;
    }
    return m_parts->builder->result(error);
}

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

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one reader of the program's XML files: a loaded document as a tree of nodes that
// the file readers walk.
//
// - An element has its name as written (prefix included; localName() drops it), its
//   attributes, its own text and its child nodes in document order.
// - Its own text is the character data standing directly inside it, white space included
//   and kept as written ("<sCommandDelimiter> </sCommandDelimiter>" gives " "; line ends
//   come as "\n", as XML reads them); the text of child elements is theirs, not part of it.
// - Text other than white space (and any CDATA section), comments and processing
//   instructions are child nodes that are not elements, named "#text", "#comment" and
//   "#instruction"; the program's readers treat meeting one where they walk elements as a
//   damaged file.
//   White space standing between elements is not a child.
//
// Loading refuses, as a document that cannot be read: a file that cannot be opened, XML
// that is not well-formed, a reference to an entity that cannot be resolved, and a document
// nested deeper than maximumDepth elements. Building and destroying the tree take no
// recursion, and time and memory grow linearly with the file.
//
// A tree is owned once: nodes move, they are never copied.
class XmlNode
{
public:
    enum Kind { Element, Text, Comment, ProcessingInstruction };

    // Deeper than any file of the program (they go five levels down): a deeper document is
    // refused as damaged.
    static constexpr int maximumDepth = 256;

    XmlNode() = default;
    XmlNode(XmlNode &&) noexcept = default;
    XmlNode &operator=(XmlNode &&) noexcept = default;
    XmlNode(const XmlNode &) = delete;
    XmlNode &operator=(const XmlNode &) = delete;
    ~XmlNode();

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Element; }

    // An element's name as written; "#text", "#comment" or "#instruction" for the others.
    const QString &name() const { return m_name; }
    // The name without a prefix ("a:b" gives "b").
    QString localName() const;

    // An element's own text (see above); a text node's text; empty for the others.
    const QString &text() const { return m_text; }

    // An element's attributes in document order, by the names as written.
    const QXmlStreamAttributes &attributes() const { return m_attributes; }
    bool hasAttribute(QStringView name) const;
    // The value of the attribute; empty when there is none.
    QString attribute(QStringView name) const;

    // Child nodes in document order.
    const std::vector<XmlNode> &children() const { return m_children; }
    // The first child element whose local name is localName; nullptr when there is none.
    // Ignores case by default, as the program's readers match names.
    const XmlNode *child(QStringView localName, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    // The document element of the file at path, or nothing when the file cannot be read or
    // is refused; then *error (when given) holds the reason. With stopAfter, reading ends
    // when a third-level element (root, group, this) of that local name ends: what follows
    // it is neither read nor checked.
    static std::optional<XmlNode> loadDocumentElement(const QString &path, QString *error = nullptr,
                                                      QStringView stopAfter = {});
    // The same for a document held in memory.
    static std::optional<XmlNode> readDocumentElement(const QByteArray &data, QString *error = nullptr);
    // Reads and parses the files at paths on a thread of its own, in order: a later whole
    // loadDocumentElement() of one of them takes that document (or the reason it was refused)
    // instead of parsing the file again, as long as the file still holds the bytes read then.
    // A document is taken once. A later call drops what an earlier one read and nobody took;
    // an empty list only drops it.
    static void readAhead(const QStringList &paths);

private:
    friend class XmlNodeBuilder;
    friend class XmlNodeReader;

    const QXmlStreamAttribute *findAttribute(QStringView name) const;

    Kind m_kind = Element;
    QString m_name;
    QString m_text;
    QXmlStreamAttributes m_attributes;
    std::vector<XmlNode> m_children;
};

// Reads the document of a file a part at a time, as loadDocumentElement() reads it, except
// that the children of chosen elements are not kept: each is handed over as it ends (an
// element with all it holds, or a node that is not an element), so that a long list takes
// no more memory than one of its entries.
class XmlNodeReader
{
public:
    // Asked as each element starts (its name and attributes known, no children yet), with
    // its depth (0 for the document element) and its place among its parent's children.
    using Choose = std::function<bool(const XmlNode &element, int depth, size_t index)>;
    using Take = std::function<void(XmlNode &&child)>;

    explicit XmlNodeReader(const QString &path);
    ~XmlNodeReader();
    XmlNodeReader(const XmlNodeReader &) = delete;
    XmlNodeReader &operator=(const XmlNodeReader &) = delete;

    void handOver(Choose choose, Take take);
    // Reads at most tokens more; false once the document was read to its end or refused.
    bool readSome(qint64 tokens);
    // How far into the file the reading went, and the file's size.
    qint64 bytesRead() const;
    qint64 size() const;
    // After readSome() gave false: the document element (without the children handed
    // over), or nothing with the reason in *error.
    std::optional<XmlNode> take(QString *error = nullptr);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

#pragma once

#include <QList>
#include <QString>

#include <optional>

// A loaded XML document as the program's readers walk it: elements with their child nodes
// in document order. Unlike a default DOM, the text of an element is kept as written, also
// when it is only white space ("<sCommandDelimiter> </sCommandDelimiter>" gives " ").
// White space standing between elements is not a child.
class XmlNode
{
public:
    enum Kind { Element, Text, Comment, ProcessingInstruction };

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Element; }
    // The element's name without a prefix.
    QString localName() const;
    // The element's text: all the text inside it, in document order.
    QString text() const;
    // Child nodes other than white-space text, in document order.
    const QList<XmlNode> &children() const { return m_children; }

    // The document element of the file, or nothing when the file cannot be read or is not
    // well-formed XML.
    static std::optional<XmlNode> loadDocumentElement(const QString &path);

private:
    friend class XmlNodeBuilder;

    Kind m_kind = Element;
    QString m_name;
    QString m_text;
    QList<XmlNode> m_children;
};

/*
 * Parses an XML file into a tree of XmlNode values by recursive descent over a QXmlStreamReader.
 * loadDocumentElement opens the file and hands the outermost start tag to the builder, which
 * consumes tokens up to the matching end tag and calls itself for nested elements. The reader's
 * position and error state are shared by the whole descent, and the error state decides at the end
 * whether the tree is returned or dropped.
 */
#include "session/model/XmlNode.h"

#include <QFile>
#include <QXmlStreamReader>

class XmlNodeBuilder
{
public:
    explicit XmlNodeBuilder(QXmlStreamReader &reader) : m_reader(reader) {}

    // Reads the element whose start the reader stands on, up to its end.
    XmlNode readElement()
    {
        XmlNode node;
        node.m_kind = XmlNode::Element;
        node.m_name = m_reader.qualifiedName().toString();
        // The loop runs out only on an error or a premature end; the partial node returned then is
        // dropped by loadDocumentElement through hasError().
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                XmlNode child = readElement();
                // The text is taken before the child is moved away. "<a>x<b>y</b>z</a>" gives a
                // the text "xyz".
                node.m_text += child.m_text;
                node.m_children.append(std::move(child));
                break;
            }
            case QXmlStreamReader::EndElement:
                return node;
            case QXmlStreamReader::Characters: {
                const QString text = m_reader.text().toString();
                node.m_text += text;
                if (m_reader.isCDATA() || !m_reader.isWhitespace())
                    node.m_children.append(leaf(XmlNode::Text, text));
                break;
            }
            case QXmlStreamReader::Comment:
                node.m_children.append(leaf(XmlNode::Comment, m_reader.text().toString()));
                break;
            case QXmlStreamReader::ProcessingInstruction:
                node.m_children.append(leaf(XmlNode::ProcessingInstruction, m_reader.processingInstructionTarget().toString()));
                break;
            case QXmlStreamReader::EntityReference:
                // An entity the reader could not resolve: its text is unknown.
                m_reader.raiseError(QStringLiteral("unresolved entity"));
                return node;
            default:
                break;
            }
        }
        return node;
    }

private:
    static XmlNode leaf(XmlNode::Kind kind, const QString &text)
    {
        XmlNode n;
        n.m_kind = kind;
        n.m_name = QString();
        // Comments and processing instructions keep their place among the children, but with an
        // empty name and empty text.
        n.m_text = kind == XmlNode::Text ? text : QString();
        return n;
    }

    QXmlStreamReader &m_reader;
};

QString XmlNode::localName() const
{
    // "p:Name" has its last colon at 1, so the part from 2 on, "Name", is returned.
    const qsizetype colon = m_name.lastIndexOf(u':');
    return colon < 0 ? m_name : m_name.mid(colon + 1);
}

QString XmlNode::text() const
{
    return m_text;
}

std::optional<XmlNode> XmlNode::loadDocumentElement(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader reader(&file);
    // Prefixes are kept as written; the readers compare local names.
    reader.setNamespaceProcessing(false);
    XmlNodeBuilder builder(reader);
    std::optional<XmlNode> root;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            if (root) {
                reader.raiseError(QStringLiteral("second document element"));
                break;
            }
            root = builder.readElement();
        }
    }
    // Reading goes on after the root closes, so an error behind it also rejects the file.
    if (reader.hasError() || !root)
        return std::nullopt;
    return root;
}

/*
 * Checks the XML reader, which turns a document into a tree of nodes or refuses it with a reason.
 * Parsing from bytes is tested first: names, attributes, own text, child order and lookup by name,
 * then the documents it must reject and the nesting limit. Loading from files follows, along with
 * reading a list of files ahead of time. That step may save work but must never change the
 * outcome, so its results are compared with those of a direct parse.
 */
#include "foundation/XmlNode.h"

#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// n elements nested in one another, each holding text before its child.
QByteArray nested(int n, const QByteArray &text = QByteArray())
{
    // For example, nested(2, "ab") gives <e>ab<e>ab</e></e>, so n is also the depth of the
    // innermost element.
    QByteArray doc;
    for (int i = 0; i < n; ++i)
        doc += "<e>" + text;
    for (int i = 0; i < n; ++i)
        doc += "</e>";
    return doc;
}

} // namespace

TEST(XmlNode, TreeOfElementsAttributesAndOwnText)
{
    // The prefix x is not bound to any namespace, so the reader must accept undeclared prefixes.
    // The line break and two blanks after the first child are the root's whole own text.
    const QByteArray doc = "<x:root a=\"1\" b=\"&lt;2&gt;\">"
                           "<sCommandDelimiter> </sCommandDelimiter>\n  "
                           "<Mixed>one<inner>two</inner>three</Mixed>"
                           "<empty/><cdata><![CDATA[<&>]]></cdata>"
                           "<list><Item>a</Item><!-- note --><ITEM>b</ITEM><?pi data?>tail</list>"
                           "</x:root>";
    QString error;
    const std::optional<XmlNode> root = XmlNode::readDocumentElement(doc, &error);
    ASSERT_TRUE(root) << qPrintable(error);

    EXPECT_EQ(root->name(), QStringLiteral("x:root"));
    EXPECT_EQ(root->localName(), QStringLiteral("root"));
    EXPECT_TRUE(root->hasAttribute(u"a"));
    EXPECT_EQ(root->attribute(u"b"), QStringLiteral("<2>"));
    EXPECT_FALSE(root->hasAttribute(u"c"));
    // A missing attribute reads as an empty string, so hasAttribute() is what tells it from one
    // that is present but empty.
    EXPECT_EQ(root->attribute(u"c"), QString());
    // White space between elements is the element's own text, never a child.
    EXPECT_EQ(root->text(), QStringLiteral("\n  "));

    QStringList names;
    for (const XmlNode &c : root->children())
        names << c.name();
    EXPECT_EQ(names, (QStringList{"sCommandDelimiter", "Mixed", "empty", "cdata", "list"}));

    // Lookup ignores letter case unless told otherwise, and returns a null pointer when nothing
    // matches. The single blank inside this element must survive, although it is nothing but white
    // space.
    EXPECT_EQ(root->child(u"scommanddelimiter")->text(), QStringLiteral(" "));
    EXPECT_EQ(root->child(u"scommanddelimiter", Qt::CaseSensitive), nullptr);
    // Own text only: the text of a child element is not part of its parent's.
    const XmlNode *mixed = root->child(u"Mixed");
    // The pieces before and after the inner element are joined with nothing between them.
    EXPECT_EQ(mixed->text(), QStringLiteral("onethree"));
    EXPECT_EQ(mixed->child(u"inner")->text(), QStringLiteral("two"));
    EXPECT_EQ(root->child(u"empty")->text(), QString());
    EXPECT_TRUE(root->child(u"empty")->children().empty());

    const XmlNode *cdata = root->child(u"cdata");
    EXPECT_EQ(cdata->text(), QStringLiteral("<&>"));
    ASSERT_EQ(cdata->children().size(), 1u);
    // A CDATA section becomes an ordinary text child, and its characters are not read as markup.
    EXPECT_EQ(cdata->children()[0].kind(), XmlNode::Text);

    // Children in order, the ones that are not elements named by their kind; by name the
    // first matching element.
    const XmlNode *list = root->child(u"list");
    QStringList kinds;
    // Each entry reads name=text, with an exclamation mark added for a node that is not an
    // element. The comment and the instruction show no text of their own here.
    for (const XmlNode &c : list->children())
        kinds << c.name() + u'=' + c.text() + (c.isElement() ? QString() : QStringLiteral("!"));
    EXPECT_EQ(kinds, (QStringList{"Item=a", "#comment=!", "ITEM=b", "#instruction=!", "#text=tail!"}));
    EXPECT_EQ(list->child(u"item")->text(), QStringLiteral("a"));
    // A child with this name is in the list above, but lookup by name considers elements alone.
    EXPECT_EQ(list->child(u"#comment"), nullptr);
    EXPECT_EQ(list->text(), QStringLiteral("tail"));
}

TEST(XmlNode, RefusedDocuments)
{
    struct Case {
        const char *name;
        QByteArray doc;
        const char *error; // start of the reason; empty: any
    };
    // The depth cases start one past the limit, at 257 levels, and go far beyond it, where the
    // same message must come back. The number 256 is written out in that message, so changing
    // maximumDepth means changing these strings too. The entity case refers to a DTD that is named
    // but not supplied, so ext has no value and the document must be refused.
    const Case cases[] = {
        {"not XML", "not xml at all", ""},
        {"empty", "", ""},
        {"cut short", "<root><a>1</a>", ""},
        {"two document elements", "<a/><b/>", ""},
        {"unresolved entity", "<!DOCTYPE root SYSTEM \"x.dtd\"><root><a>x&ext;y</a></root>", "unresolved entity"},
        {"one level too deep", nested(XmlNode::maximumDepth + 1), "The document is nested deeper than 256 elements"},
        {"far too deep", nested(60000), "The document is nested deeper than 256 elements"},
        {"far too deep, with text", nested(20000, "0123456789"), "The document is nested deeper than 256 elements"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(XmlNode::readDocumentElement(c.doc, &error));
        // This needs its own check, because startsWith() with an empty string accepts any text,
        // even an empty reason.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << qPrintable(error);
    }
}

TEST(XmlNode, DeepestAcceptedDocumentKeepsEachLevelsOwnText)
{
    const std::optional<XmlNode> root = XmlNode::readDocumentElement(nested(XmlNode::maximumDepth, "0123456789"));
    ASSERT_TRUE(root);
    // The root counts as level 1 and each step down adds one, so a full descent ends exactly at
    // maximumDepth. The innermost element has no child to enter the loop with, so its text is
    // checked after it.
    int depth = 1;
    const XmlNode *node = &*root;
    while (const XmlNode *inner = node->child(u"e")) {
        // Each level holds its ten characters, not a copy of everything below it.
        EXPECT_EQ(node->text(), QStringLiteral("0123456789"));
        node = inner;
        ++depth;
    }
    EXPECT_EQ(depth, XmlNode::maximumDepth);
    EXPECT_EQ(node->text(), QStringLiteral("0123456789"));
}

TEST(XmlNode, LoadsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(XmlNode::loadDocumentElement(dir.filePath(QStringLiteral("none.xml")), &error));
    EXPECT_FALSE(error.isEmpty());

    QFile file(dir.filePath(QStringLiteral("a.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value is é and the euro sign as UTF-8, two bytes and three bytes, which must be decoded
    // to two characters.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><v>\xc3\xa9\xe2\x82\xac</v></root>");
    // Closing writes out what is still buffered, so the load below sees the whole document.
    file.close();
    const std::optional<XmlNode> root = XmlNode::loadDocumentElement(file.fileName());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->child(u"v")->text(), QStringLiteral("\u00e9\u20ac"));
}

// A document read ahead is what loading the file gives at the time it is loaded, whatever
// happened to the file in between; a pipe among the files read ahead does not stall them.
TEST(XmlNode, DocumentsReadAheadAreTheFilesAsLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A failed ASSERT_TRUE leaves just this lambda, not the test. The file is closed as the lambda
    // returns, so its new bytes are on disk before the next step.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // The first two have the same length, so a comparison of file sizes would miss the rewrite.
    // The third closes root while v is still open.
    const QByteArray one = "<root><v>one</v></root>", two = "<root><v>two</v></root>", bad = "<root><v>one</root>";
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char *name;
        QByteArray before;
        // A null function leaves the file as it was read ahead; the others change it between that
        // step and the load.
        std::function<void(const QString &)> between;
        QByteArray loaded; // empty: refused, for the reason loading it gives
    } cases[] = {
        {"unchanged", one, nullptr, one},
        {"rewritten, same size", one, [&](const QString &n) { write(n, two); }, two},
        {"removed", one, [&](const QString &n) { QFile::remove(dir.filePath(n)); }, {}},
        {"refused", bad, nullptr, {}},
        {"mended", bad, [&](const QString &n) { write(n, two); }, two},
    };
    // The pipe comes first, so a reader that got stuck on it would show up before any real
    // document.
    QStringList paths{pipe};
    for (const auto &c : cases) {
        write(QString::fromLatin1(c.name), c.before);
        paths.append(dir.filePath(QString::fromLatin1(c.name)));
    }
    XmlNode::readAhead(paths);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        if (c.between)
            c.between(name);
        QString error, expectedError;
        const std::optional<XmlNode> root = XmlNode::loadDocumentElement(dir.filePath(name), &error);
        if (c.loaded.isEmpty()) {
            EXPECT_FALSE(root);
            // The expected reason is worked out afresh from the file as it is now: the parser's
            // message if it opens, otherwise the system's reason for not opening it, as for the
            // removed file.
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                XmlNode::readDocumentElement(file.readAll(), &expectedError);
            else
                expectedError = file.errorString();
            EXPECT_EQ(error, expectedError);
        } else {
            ASSERT_TRUE(root);
            EXPECT_EQ(root->child(u"v")->text(), XmlNode::readDocumentElement(c.loaded)->child(u"v")->text());
        }
    }
    XmlNode::readAhead({});
}

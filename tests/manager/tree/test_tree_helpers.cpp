#include "foundation/XmlNode.h"
#include "foundation/modGeneric.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LabelCharacters, FirstCharacterATreeLabelMayNotHold)
{
    const struct {
        QString name;
        QString bad;
    } cases[] = {
        {QStringLiteral("Core Router (2)"), QString()},
        {QStringLiteral("a-b_c.d!E"), QString()},
        {QString(), QString()},
        {QStringLiteral("a/b"), QStringLiteral("/")},
        {QStringLiteral("\u00C4rger"), QStringLiteral("\u00C4")},
        {QStringLiteral("x:y*z"), QStringLiteral(":")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InvalidLabelCharacter(c.name), c.bad) << c.name.toStdString();
}

// The session tree reads each session file only up to its connection group.
TEST(TreeXmlReading, ReadingCanEndAfterAGroup)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("s.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Damaged after the group asked for: not read, so not refused.
    file.write("<root><settings><details><a>1</a></details><connection><b>2</b></connection>"
               "<terminal><c>3</c></terminal><broken></settings>");
    file.close();
    QString error;
    EXPECT_FALSE(XmlNode::loadDocumentElement(file.fileName(), &error));
    const std::optional<XmlNode> root = XmlNode::loadDocumentElement(file.fileName(), &error, u"connection");
    ASSERT_TRUE(root);
    const XmlNode *settings = root->child(u"settings");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->child(u"connection"), nullptr);
    EXPECT_EQ(settings->child(u"connection")->child(u"b")->text(), QStringLiteral("2"));
    EXPECT_EQ(settings->child(u"terminal"), nullptr);
    // A deeper element of that name does not end the reading.
    EXPECT_FALSE(XmlNode::loadDocumentElement(file.fileName(), &error, u"b"));
}

} // namespace

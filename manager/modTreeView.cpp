/*
 * Builds tree nodes and keeps their key, tag and image keys as item data in column 0. The node
 * makers fill a new item through the TreeNode functions, and each change of an image key ends in
 * showPicture, which turns the key into an icon by way of a shared cache. The getters accept a
 * null node and return an empty string; the setters need a real one.
 */
#include "manager/modTreeView.h"

#include "foundation/ProgramLocations.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

namespace {

// Numbers above Qt::UserRole keep clear of the roles Qt uses itself.
enum Role { KeyRole = Qt::UserRole + 1, TagRole, ImageRole, SelectedImageRole };

void fill(QTreeWidgetItem *node, const QString &text, const QString &key, const QString &tag,
          const QString &image, const QString &selectedImage)
{
    node->setText(0, text);
    if (!key.isEmpty())
        TreeNode::setKey(node, key);
    TreeNode::setTag(node, tag.isEmpty() ? text : tag);
    // Stored before setImage, whose showPicture call reads both keys.
    if (!selectedImage.isEmpty())
        node->setData(0, SelectedImageRole, selectedImage);
    if (!image.isEmpty())
        TreeNode::setImage(node, image);
}

} // namespace

namespace TreeNode {

QString key(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QString tag(const QTreeWidgetItem *node)
{
    return node ? node->data(0, TagRole).toString() : QString();
}

QString image(const QTreeWidgetItem *node)
{
    return node ? node->data(0, ImageRole).toString() : QString();
}

QString selectedImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, SelectedImageRole).toString() : QString();
}

void setKey(QTreeWidgetItem *node, const QString &key)
{
    node->setData(0, KeyRole, key);
}

void setTag(QTreeWidgetItem *node, const QString &tag)
{
    node->setData(0, TagRole, tag);
}

void setImage(QTreeWidgetItem *node, const QString &imageKey)
{
    node->setData(0, ImageRole, imageKey);
    showPicture(node);
}

void setSelectedImage(QTreeWidgetItem *node, const QString &imageKey)
{
    node->setData(0, SelectedImageRole, imageKey);
    showPicture(node);
}

// The icon is chosen at the moment of the call, so it must be called again when the selection
// changes.
void showPicture(QTreeWidgetItem *node)
{
    const QString selected = selectedImage(node);
    node->setIcon(0, picture(node->isSelected() && !selected.isEmpty() ? selected : image(node)));
}

QIcon picture(const QString &imageKey)
{
    // Each key builds its icon once and later nodes share it. The cache has no lock, so use it
    // from the GUI thread only.
    static QHash<QString, QIcon> cache;
    if (imageKey.isEmpty())
        return QIcon();
    auto it = cache.find(imageKey);
    if (it == cache.end())
        it = cache.insert(imageKey, QIcon(ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/tree-")
                                          + imageKey + QStringLiteral(".xpm")));
    return *it;
}

} // namespace TreeNode

// The caller owns the node until it is put in a tree.
QTreeWidgetItem *NewNode(const QString &text, const QString &key, const QString &tag, const QString &image,
                         const QString &selectedImage)
{
    auto *node = new QTreeWidgetItem;
    fill(node, text, key, tag, image, selectedImage);
    return node;
}

QTreeWidgetItem *NewNodeLike(const QTreeWidgetItem &model, const QString &text, const QString &key, const QString &tag)
{
    // clone also copies the model's children and its current icon, so no showPicture is needed.
    // The key is always overwritten, or two nodes would share the model's.
    QTreeWidgetItem *node = model.clone();
    node->setText(0, text);
    TreeNode::setKey(node, key);
    TreeNode::setTag(node, tag.isEmpty() ? text : tag);
    return node;
}

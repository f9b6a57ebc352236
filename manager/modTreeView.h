#pragma once

#include <QIcon>
#include <QString>

class QTreeWidgetItem;

// Keyed tree nodes over a QTreeWidget. A node carries, besides its text, a Key (unique in
// the tree), a Tag and the keys of its image and selected image; its picture is the icon
// that the image key names. Key, Tag and image keys are kept in item data.
namespace TreeNode {
QString key(const QTreeWidgetItem *node);
QString tag(const QTreeWidgetItem *node);
QString image(const QTreeWidgetItem *node);
QString selectedImage(const QTreeWidgetItem *node);
void setKey(QTreeWidgetItem *node, const QString &key);
void setTag(QTreeWidgetItem *node, const QString &tag);
// Sets the image key and shows its picture (unless the node is selected and has a selected
// image of its own).
void setImage(QTreeWidgetItem *node, const QString &imageKey);
void setSelectedImage(QTreeWidgetItem *node, const QString &imageKey);
// Shows the selected image while the node is selected, else the image.
void showPicture(QTreeWidgetItem *node);
// The picture of an image key: an icon of the program's own ("tree-<key>.xpm"); none for
// an empty key.
QIcon picture(const QString &imageKey);
} // namespace TreeNode

// A node in no tree yet: its text; its key when key is not empty; its tag, or the text when
// tag is empty; its images when the keys are not empty.
QTreeWidgetItem *NewNode(const QString &text, const QString &key, const QString &tag, const QString &image,
                         const QString &selectedImage);
// A node in no tree yet with model's images, colours and other data and its own text, key
// and tag (the text when tag is empty); key must not be empty. The node shares model's data
// until it is changed: nodes made from one model cost one copy of it each.
QTreeWidgetItem *NewNodeLike(const QTreeWidgetItem &model, const QString &text, const QString &key, const QString &tag);

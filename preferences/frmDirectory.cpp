/*
 * Shows the folders of the mounted volumes as a tree and reports the one selected. LoadDriveNodes
 * adds a node for each volume with an empty placeholder child, which makes it expandable;
 * expandNode swaps the placeholder for the real sub-folders when the node is first opened. Each
 * node carries its full path and its image number as item data, and the other methods work from
 * these rather than from the visible text. A selection change sets m_chosen, and the title and the
 * OK button follow it. SetTreePath uses the same expansion and selection signals as a user's
 * clicks.
 */
#include "preferences/frmDirectory.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const QString kNoChoiceCaption = QStringLiteral("Please Select Directory:");
constexpr int KeyRole = Qt::UserRole;
// The image number is kept beside the icon because icons cannot be compared, and the node's state
// is read back from it.
constexpr int ImageRole = Qt::UserRole + 1;

// No value means the real mounted volumes are used. The static inside the function is created on
// first use, so initialisation order does not matter.
std::optional<QStringList> &volumeRootsOverride()
{
    static std::optional<QStringList> roots;
    return roots;
}

// root becomes the node's key and text its caption; the two differ when the volume has a name.
struct Volume {
    QString root;
    QString text;
    int image = frmDirectory::FixedDrive;
};

// The mounted volumes (or the roots given for tests) by root path.
QList<Volume> volumes()
{
    QList<Volume> list;
    // Given roots keep their order and are not checked for existence.
    if (volumeRootsOverride()) {
        for (const QString &root : *volumeRootsOverride())
            list.append({QDir::cleanPath(root), QDir::cleanPath(root), frmDirectory::FixedDrive});
        return list;
    }
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady())
            continue;
        Volume v;
        v.root = QDir::cleanPath(info.rootPath());
        v.text = v.root;
        // A volume "DATA" mounted at /media/usb reads "/media/usb [DATA]".
        if (!info.name().isEmpty())
            v.text += QStringLiteral(" [") + info.name() + QLatin1Char(']');
        const QString device = QString::fromLocal8Bit(info.device());
        // The mount point is tested before the device: /dev/sdb1 under /media/ counts as
        // removable, the same device at /data as fixed. A device such as "server:/share" falls
        // through to OtherDrive.
        if (v.root.startsWith(QLatin1String("/media/")) || v.root.startsWith(QLatin1String("/run/media/")))
            v.image = frmDirectory::RemovableDrive;
        else if (device.startsWith(QLatin1String("/dev/")) || device.isEmpty())
            v.image = frmDirectory::FixedDrive;
        else
            v.image = frmDirectory::OtherDrive;
        list.append(v);
    }
    std::sort(list.begin(), list.end(), [](const Volume &a, const Volume &b) { return a.root < b.root; });
    return list;
}

// The visible sub-folders of folder, by name; no value when the folder cannot be read.
std::optional<QStringList> subFolders(const QString &folder)
{
    QDir dir(folder);
    // No value and an empty list mean different things to expandNode: the first keeps the
    // placeholder, the second removes it.
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Stops at the first entry, which is cheaper than listing the folder. The filter matches that of
// subFolders, so a node is expandable only if it has something to list.
bool hasSubFolder(const QString &folder)
{
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    return it.hasNext();
}

// Avoids a double slash below the root: "/" and "home" give "/home". Keys are compared as plain
// text, so "//home" would not be found.
QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QIcon imageIcon(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case frmDirectory::RemovableDrive: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case frmDirectory::FixedDrive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case frmDirectory::OtherDrive: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case frmDirectory::FolderExpanded: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case frmDirectory::FolderSelected: return style->standardIcon(QStyle::SP_DirLinkIcon);
    default: return style->standardIcon(QStyle::SP_DirIcon);
    }
}

} // namespace

frmDirectory::frmDirectory(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kNoChoiceCaption);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    // Nothing is selected yet; selectionChanged enables the button.
    cmdOK->setEnabled(false);
    cmdExit = new QPushButton(QStringLiteral("&Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TreeView1);
    layout->addLayout(buttons);
    resize(360, 420);

    connect(TreeView1, &QTreeWidget::itemExpanded, this, &frmDirectory::expandNode);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &frmDirectory::collapsedNode);
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &frmDirectory::selectionChanged);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (!m_chosen.isEmpty())
            accept();
    });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    LoadDriveNodes();
}

// The list is read while a dialog is constructed, so call this before creating one. An empty list
// returns to the mounted volumes.
void frmDirectory::setVolumeRoots(const QStringList &roots)
{
    if (roots.isEmpty())
        volumeRootsOverride().reset();
    else
        volumeRootsOverride() = roots;
}

QString frmDirectory::nodeKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

// A placeholder is known by having neither text nor key; real nodes are created with both.
bool frmDirectory::isPlaceholder(const QTreeWidgetItem *item)
{
    return item && item->text(0).isEmpty() && nodeKey(item).isEmpty();
}

// 0 stands for no image, which no Image value uses because the enum starts at 1.
int frmDirectory::nodeImage(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toInt() : 0;
}

void frmDirectory::setImage(QTreeWidgetItem *item, int image)
{
    item->setData(0, ImageRole, image);
    item->setIcon(0, imageIcon(image));
}

// The parent node takes ownership and gets the child appended.
QTreeWidgetItem *frmDirectory::addPlaceholder(QTreeWidgetItem *parent)
{
    return new QTreeWidgetItem(parent);
}

// Looks at one level only, so the caller must have expanded parent first.
QTreeWidgetItem *frmDirectory::childNode(QTreeWidgetItem *parent, const QString &key) const
{
    const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = parent ? parent->child(i) : TreeView1->topLevelItem(i);
        if (nodeKey(item) == key)
            return item;
    }
    return nullptr;
}

void frmDirectory::LoadDriveNodes()
{
    TreeView1->clear();
    // The nodes are gone, so a folder chosen from them must not stay behind.
    m_chosen.clear();
    for (const Volume &v : volumes()) {
        auto *node = new QTreeWidgetItem(TreeView1, QStringList(v.text));
        node->setData(0, KeyRole, v.root);
        setImage(node, v.image);
        // Added without looking into the volume; whether it can be read shows when it is opened.
        addPlaceholder(node);
    }
}

void frmDirectory::expandNode(QTreeWidgetItem *item)
{
    // Ignores an expansion signalled while another one is still being filled.
    if (m_expanding)
        return;
    m_expanding = true;
    const QString folder = nodeKey(item);
    // Only a node that still has its placeholder is read. Opening it again shows the folders found
    // the first time.
    if (item->childCount() > 0 && isPlaceholder(item->child(0))) {
        // An unreadable folder (a volume without a medium) keeps its placeholder.
        if (const auto names = subFolders(folder)) {
            // takeChild hands the item over to the caller, so it has to be deleted here.
            delete item->takeChild(0);
            for (const QString &name : *names) {
                const QString path = childPath(folder, name);
                auto *child = new QTreeWidgetItem(item, QStringList(name));
                child->setData(0, KeyRole, path);
                setImage(child, Folder);
                if (hasSubFolder(path))
                    addPlaceholder(child);
            }
        }
    }
    // With nothing real to show, the node closes again. One that kept its placeholder is read anew
    // at the next try.
    if (item->childCount() == 0 || isPlaceholder(item->child(0)))
        item->setExpanded(false);
    else if (nodeImage(item) == Folder)
        setImage(item, FolderExpanded);
    m_expanding = false;
}

void frmDirectory::collapsedNode(QTreeWidgetItem *item)
{
    if (nodeImage(item) == FolderExpanded)
        setImage(item, Folder);
}

void frmDirectory::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    // Single selection mode allows at most one item. A placeholder has no key, so selecting it
    // counts as no choice.
    m_chosen = selected.isEmpty() ? QString() : nodeKey(selected.first());
    setWindowTitle(m_chosen.isEmpty() ? kNoChoiceCaption : m_chosen);
    cmdOK->setEnabled(!m_chosen.isEmpty());
}

void frmDirectory::SetTreePath(const QString &folderPath)
{
    // Cleaning drops a trailing slash, so "/home/u/" can equal a node's key.
    const QString target = QDir::cleanPath(folderPath.trimmed());
    if (target.isEmpty() || !QDir::isAbsolutePath(target) || !QDir(target).exists())
        return;

    // The volume that holds the folder: the longest root that is a prefix of it.
    QTreeWidgetItem *node = nullptr;
    qsizetype rootLength = -1;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = TreeView1->topLevelItem(i);
        const QString root = nodeKey(top);
        // "/" needs its own test because adding a slash to it gives "//". For other roots the
        // slash stops /media/a from claiming /media/ab.
        const bool holds = target == root || root == QLatin1String("/")
            || target.startsWith(root + QLatin1Char('/'));
        // With roots "/" and "/home", the target /home/u/docs goes to "/home", as 5 characters
        // beat 1. The levels left are then "u" and "docs".
        if (holds && root.size() > rootLength) {
            node = top;
            rootLength = root.size();
        }
    }
    if (!node)
        return;

    // Each level below the volume is listed by expanding the one above it.
    const QString rest = target.mid(rootLength).section(QLatin1Char('/'), 0, -1, QString::SectionSkipEmpty);
    QString path = nodeKey(node);
    for (const QString &name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Expanding signals expandNode before the call returns, so the children exist when
        // childNode looks for them.
        node->setExpanded(true);
        path = childPath(path, name);
        node = childNode(node, path);
        // A hidden folder on the way is not listed, so the walk stops there and the selection
        // stays as it was.
        if (!node)
            return;
    }
    // Making the node current also selects it, and so selectionChanged sets m_chosen and enables
    // OK.
    TreeView1->setCurrentItem(node);
    node->setSelected(true);
    if (nodeImage(node) == Folder || nodeImage(node) == FolderExpanded)
        setImage(node, FolderSelected);
    TreeView1->scrollToItem(node);
}

#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The folder picker: a tree of the mounted volumes and their folders, filled lazily (a
// folder lists its sub-folders when it is first expanded). Hidden (dot) folders are not
// shown. A node's key is its full path. OK is enabled while a folder is selected and
// gives that folder, whether the user clicked it or SetTreePath selected it.
class frmDirectory : public QDialog
{
    Q_OBJECT
public:
    enum Image { RemovableDrive = 1, FixedDrive, OtherDrive, Folder, FolderExpanded, FolderSelected };

    explicit frmDirectory(QWidget *parent = nullptr);

    // Opens the tree down to folderPath and selects its node. A folder that does not exist,
    // or a level that cannot be found, ends it quietly; what was expanded stays expanded.
    void SetTreePath(const QString &folderPath);

    // The folder selected in the tree; empty while none is.
    QString chosenFolder() const { return m_chosen; }

    // The volume roots the tree starts from, in place of the mounted volumes (tests).
    static void setVolumeRoots(const QStringList &roots);

    QTreeWidget *TreeView1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    // The node of a key, searched among the children of parent (the top level for nullptr).
    QTreeWidgetItem *childNode(QTreeWidgetItem *parent, const QString &key) const;
    static QString nodeKey(const QTreeWidgetItem *item);
    static bool isPlaceholder(const QTreeWidgetItem *item);
    static int nodeImage(const QTreeWidgetItem *item);

private:
    void LoadDriveNodes();
    void expandNode(QTreeWidgetItem *item);
    void collapsedNode(QTreeWidgetItem *item);
    void selectionChanged();
    void setImage(QTreeWidgetItem *item, int image);
    QTreeWidgetItem *addPlaceholder(QTreeWidgetItem *parent);

    QString m_chosen;
    bool m_expanding = false;
};

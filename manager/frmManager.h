#pragma once

#include "model/SessionDifferences.h"
#include "model/SessionRef.h"

#include <QDockWidget>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommandBar;
class CommandTool;
class QMainWindow;
class QMimeData;
class QTreeWidgetItem;
class SessionTreeView;
struct stat;

// The group folders of the session folder as paths relative to it ("Routers",
// "Routers/Core"), in the order of the last tree walk.
extern QStringList SessionGroups;

// The session manager: a docking pane (object name fixed, for the main window's saved
// layout) whose body holds the bar abSM and the session tree tvClients.
//
// The tree shows the folder sViewFilter as its root, then every group folder below it
// (breadth-first, each folder's entries by name ignoring case), then, folder by folder, its
// session files (".ztf") and web links (".url"). A node's Key is its full path; its Tag is
// its own path for the root and groups, the holding folder for files.
//
// The walk runs in slices: after clearing the tree and after each folder of each pass it
// yields to the event loop (a zero-delay timer). One walk runs at a time. A PopulateClientList
// that arrives during a walk is not lost: the running walk stops after its current folder
// and starts again with the latest root and flag, keeping the expanded Keys it collected,
// so the tree always ends complete. populated() is emitted when a walk has ended.
class frmManager : public QDockWidget
{
    Q_OBJECT
public:
    explicit frmManager(QWidget *parent = nullptr);
    ~frmManager() override;

    // The window while it exists.
    static frmManager *instance();

    // The folder shown as the root, and the session folder the tree was last built from.
    QString sViewFilter;
    QString sSessionDir;

    CommandBar &abSM() const { return *m_bar; }
    SessionTreeView *tvClients() const { return m_tree; }
    QMainWindow &body() const { return *m_body; }

    // The docking pane's visibility.
    bool PaneVisible() const;
    void setPaneVisible(bool visible);
    // Puts the pane into main: where the main window's restored layout has it, else at the
    // bottom edge.
    void dockInto(QMainWindow &main);

    // Restores the view filters, builds the first tree and expands the Keys of the
    // preference SessionManagerExpanded once it is built.
    void LoadPreferences();
    // Stores the Keys of the expanded nodes in SessionManagerExpanded (the window's
    // destruction does it too).
    void QueryUnload();

    // Rebuilds the tree with the session folder as root (a group filter is dropped).
    void RefreshSessionManager();
    // Rebuilds the whole tree with root as its root; unless BypassNodeRestore, the nodes
    // expanded before stay expanded.
    void PopulateClientList(const QString &root, bool BypassNodeRestore);
    // Whether a walk is running.
    bool populating() const { return bPopulating; }
    // Marks open sessions (green, bold) and start-up sessions (blue, bold, "-auto" image).
    void RefreshTreeviewFonts();
    // Rebuilds SessionGroups and the entries of the group filter from the folders below root.
    void PopulateFilterList(const QString &root);
    // Takes the new settings of a saved session and rebuilds the tree.
    void ApplySessionProperties(const SessionRef &objSess);

    // The connection settings read for a session node; a null reference when none.
    SessionRef cachedConnection(const QString &path) const
    {
        const auto it = colConnectionCache.constFind(path);
        return it == colConnectionCache.cend() ? SessionRef() : it->get();
    }
    qsizetype cachedConnectionCount() const { return colConnectionCache.size(); }

    // The node with key, nullptr when none.
    QTreeWidgetItem *node(const QString &key) const;

    // Builds the details balloon's text for node (nullptr for none) and shows it below the
    // pointer over the tree; answers the text.
    QString SessionDetailsText(QTreeWidgetItem *node);
    // The pointer moved over node with buttons held.
    void TreeMouseMove(QTreeWidgetItem *node, Qt::MouseButtons buttons);
    // What a drag of the selected node carries: a session file or web link as a file list;
    // nullptr for any other node.
    QMimeData *DragData() const;

    // The tool dispatcher: every tool click of abSM arrives here with its lower-cased key,
    // and the tree's Delete key.
    void LocalMenuSelect(const QString &sMenu);
    // Opens the property sheet of a session file on the next tick of tmrEditSession: the
    // window that shows it brings its own sheet, a closed file gets the sheet modally; the
    // tree is rebuilt afterwards.
    void EditSessionProperties(const QString &sSessionFile);
    // Renames a session file, web link or group folder (refused while a window shows it or
    // a session below it); the start-up list follows. False when nothing was renamed.
    bool RenameSesion(const QString &OldName, const QString &NewName);

    // Key and text of the selected node at the last mouse release over the tree.
    QString sLastNodeKey;
    QString sLastNodeText;
    QTimer tmrEditSession;

    // Tree events: a mouse button released (a right one opens popFile for the selected
    // node), a key pressed (Delete, F2), a double click.
    void TreeMouseUp(Qt::MouseButton button);
    void TreeKeyDown(int key);
    void TreeDblClick();
    // Which entries of popFile the node with key offers.
    void SetFileMenuVisibility(const QString &key);

signals:
    void populated();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Walk;

    void startWalk();
    void walkSlice();
    void walkFolder(const QString &folder, bool first);
    void walkFiles(qsizetype index, const QString &folder, bool first);
    void finishWalk();
    void scheduleSlice();
    void SelectFilterItem();
    void filterChosen();
    QStringList expandedKeys() const;
    bool viewChecked(const char *key) const;
    QString relativeGroup(const QString &path) const;
    bool openAtOrUnder(const QString &path) const;
    // Shows the refusal for an open session (or a group holding one): true when refused.
    bool refusedWhileOpen(const QString &path, const QString &verb, const QString &title) const;
    void addGroup(const QString &base);
    void afterWalk(std::function<void()> step);
    void newSession(std::optional<qint32> method);
    void RemoveGroup(const QString &path);
    void RemoveSession(const QString &path);
    void tmrEditSession_Timer();
    bool labelEdited(QTreeWidgetItem *node, const QString &text);

    std::vector<std::function<void()>> m_afterWalk;

    QMainWindow *m_body;
    CommandBar *m_bar;
    SessionTreeView *m_tree;
    // What the walks read, by path, with the file's stamp at the time.
    struct FileStamp {
        quint64 inode = 0;
        qint64 size = 0, modified = 0, changed = 0;
        bool operator==(const FileStamp &) const = default;
    };
    // A file's settings as the walk read them (stamped when its status was known), or a
    // window's session given by ApplySessionProperties.
    struct CachedConnection {
        SessionRef session;
        SessionDifferences read;
        std::optional<FileStamp> stamp;
        std::int16_t method = 0;
        SessionRef get() const { return session ? session : read.toSession(); }
    };
    QHash<QString, CachedConnection> colConnectionCache;
    // The cache of the walk before, for files that did not change since.
    QHash<QString, CachedConnection> m_previousCache;
    // A session file of the folder being walked. Its settings are read on several threads
    // (readQuickly); what only the full reader can read is read after, on this one.
    struct FileRead {
        QString name, path, title;
        CachedConnection read;
        bool full = false;
    };
    void readQuickly(FileRead &file, int folderFd) const;
    // The second pass lists and reads the folders ahead on the reader threads, in walk
    // order, while this thread builds the nodes of one folder a slice (and helps with the
    // folder it needs next).
    struct FolderFiles;
    struct ReadAhead;
    void startReadAhead();
    // Stops the reader threads and waits for them (each ends after the file it reads).
    void stopReadAhead();
    void listFolderFiles(FolderFiles &f, bool terminal) const;
    void readFolderFiles(FolderFiles &f) const;
    void readAheadWorker();
    void startHelpers(FolderFiles &f);
    static FileStamp stampOf(const struct stat &st);
    // Reads a session node's file again when it changed since the walk read it.
    void refreshCachedConnection(QTreeWidgetItem *node);
    // Hides the details balloon over the tree and forgets the node it described.
    void forgetBalloon();
    void readFully(FileRead &file) const;
    std::unique_ptr<QThreadPool> m_readers;
    std::unique_ptr<ReadAhead> m_ahead;
    QHash<QString, QTreeWidgetItem *> m_nodes;
    // The text of the node the balloon described last (nodes compare by text).
    std::optional<QString> m_hoverText;
    bool bPopulating = false;
    std::unique_ptr<Walk> m_walk;
    // Keys to expand after the first walk (LoadPreferences).
    std::optional<QStringList> m_storedExpanded;
};

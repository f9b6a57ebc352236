/*
 * Runs the session manager pane: it shows the session folder as a tree of groups and sessions and
 * carries out the commands of its menus, keys and clicks. PopulateClientList rebuilds the tree in
 * slices of the event loop, first the folders and then the files, while pool threads list folders
 * and read session files ahead of it. Widgets, the node index and the connection cache are changed
 * by the main thread alone; readers share only the ReadAhead data and look into the previous
 * walk's cache. Commands that change files usually start a new walk, so node pointers do not last
 * and nodes are found again by their path, which is their key. Work that needs the finished tree
 * goes through afterWalk.
 */
#include "manager/frmManager.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/modAPI.h"
#include "documents/DocumentWindowArray.h"
#include "documents/IDocumentWindow.h"
#include "documents/ISessionDocument.h"
#include "documents/modOpen.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "foundation/modGeneric.h"
#include "foundation/modINIFile.h"
#include "foundation/BalloonTooltip.h"
#include "foundation/modTooltip.h"
#include "manager/ManagerBarDesign.h"
#include "manager/SessionTreeView.h"
#include "manager/frmMoveSession.h"
#include "manager/frmNewSession.h"
#include "manager/frmNewWebSession.h"
#include "manager/modTreeView.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"
#include "model/ConnectionMethods.h"
#include "model/modSessionFile.h"
#include "session/properties/frmSessionProperties.h"
#include "session/core/SessionWindowServices.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QWaitCondition>
#include <QSet>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

// Group paths relative to the session folder, in the order of the filter box without its first
// entry. PopulateFilterList rewrites the list, and the session dialogs offer it.
QStringList SessionGroups;

namespace {

// Becomes null by itself when the pane is destroyed, so instance() then answers nullptr.
QPointer<frmManager> g_manager;

const QString kFilterBand = QStringLiteral("mnuSM");
const QString kViewBand = QStringLiteral("popView");
// Divides the twip measures below into whole pixels: 800 / 15 gives 53 and 40 / 15 gives 2.
constexpr int kTwipsPerPixel = 15;
constexpr int kFilterMarginTwips = 800;
constexpr int kTreeGapTwips = 40;

// Open sessions and start-up sessions (colours with red in the low byte).
const QColor kOpenColor(0x11, 0xAA, 0x11);    // &H11AA11
const QColor kStartupColor(0x11, 0x11, 0xAA); // &HAA1111
const QString kAuto = QStringLiteral("-auto");

// The colour of a node that is no open session and no start-up session. Nodes are made with
// it, so that RefreshTreeviewFonts changes only the others. (A brush made from a colour is
// an allocation of its own: the brushes are shared.)
const QBrush &closedBrush()
{
    static const QBrush brush{QColor(Qt::black)};
    return brush;
}

const QString kGeneralHint = QStringLiteral("Hover over session node to see session details...\r\n"
                                            "(Right-click for more options)");
const QString kClosingHint = QStringLiteral("(double-click session to open,\r\n"
                                            "or right-click for more options..)");

// The image of a session node by its connection method.
QString methodImage(qint32 method)
{
    switch (method) {
    case cmTelnet:
        return QStringLiteral("ip");
    case cmRS232:
        return QStringLiteral("rs232");
    case cmRS422:
        return QStringLiteral("rs422");
    case cmRS485:
        return QStringLiteral("rs485");
    case cmModem:
        return QStringLiteral("modem");
    // A method without a case of its own still gets a picture.
    default:
        return QStringLiteral("terminal");
    }
}

// Images that have a start-up variant.
bool hasAutoImage(const QString &image)
{
    static const QSet<QString> images = {QStringLiteral("ip"),    QStringLiteral("terminal"), QStringLiteral("modem"),
                                         QStringLiteral("rs232"), QStringLiteral("rs422"),    QStringLiteral("rs485")};
    QString base = image;
    // The suffix is cut first, so "rs232" and "rs232-auto" both answer true, while "web", "open"
    // and "closed" answer false.
    if (base.endsWith(kAuto))
        base.chop(kAuto.size());
    return images.contains(base);
}

QString joinPath(const QString &folder, const QString &name)
{
    // Node and cache keys are compared as text, so a doubled slash would make a second key for the
    // same file.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A folder's identity, so that one reached again through a symbolic link is walked once.
using FolderId = QPair<quint64, quint64>;
std::optional<FolderId> folderId(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // An inode number is unique only within its device, so both are needed. stat follows links,
    // which gives a link and its target the same identity.
    return FolderId(quint64(st.st_dev), quint64(st.st_ino));
}

// Whether the folder is new to seen (and now in it); a folder that cannot be identified
// is taken once more.
bool firstVisit(QSet<FolderId> &seen, const QString &path)
{
    const std::optional<FolderId> id = folderId(path);
    if (!id)
        return true;
    // This ends link loops: a link below the root that points back to it has the root's identity,
    // which is already in seen.
    if (seen.contains(*id))
        return false;
    seen.insert(*id);
    return true;
}

bool skippedName(const QString &name)
{
    // No character's capital is empty: a longer name cannot become this one.
    static const QString skipped = QStringLiteral("PAGEFILE.SYS");
    return name.size() <= skipped.size() && name.toUpper() == skipped;
}

// The visible names of folder by name, ignoring case: its sub-folders or its regular files,
// symbolic links followed; neither "." nor ".." nor any other name beginning with a point.
// folderFd is the open folder; it stays open.
QStringList listFolder(int folderFd, bool folders)
{
    QStringList names;
    // closedir closes the descriptor it works on, so the listing uses a duplicate. The duplicate
    // shares its read position with folderFd: a second listing through the same folderFd would
    // start where this one ended, and a folder must be opened anew for it.
    const int own = folderFd < 0 ? -1 : ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        // A failed fdopendir does not take the descriptor over, so it is closed here.
        if (own >= 0)
            ::close(own);
        return names;
    }
    const int dfd = ::dirfd(dir);
    while (const struct dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        unsigned char type = e->d_type;
        // Some file systems report no type, and a link must count as what it points to. fstatat
        // without a no-follow flag gives the target's type; a link that leads nowhere fails and is
        // left out.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dfd, e->d_name, &st, 0) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == (folders ? DT_DIR : DT_REG))
            names.append(QFile::decodeName(e->d_name));
    }
    ::closedir(dir);
    // Each name is lowered once instead of at every comparison, and its position breaks ties. "B",
    // "a", "A" give (b,0), (a,1), (a,2) and come out as "a", "A", "B".
    std::vector<std::pair<QString, qsizetype>> order;
    order.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        order.emplace_back(names.at(i).toLower(), i);
    std::sort(order.begin(), order.end());
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto &o : order)
        sorted.append(names.at(o.second));
    return sorted;
}

int openFolder(const QString &folder)
{
    // O_DIRECTORY makes the call fail on anything but a folder, and O_CLOEXEC keeps the descriptor
    // out of started programs. The result is -1 on failure, which listFolder answers with an empty
    // list.
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

QStringList listFolder(const QString &folder, bool folders)
{
    const int fd = openFolder(folder);
    const QStringList names = listFolder(fd, folders);
    if (fd >= 0)
        ::close(fd);
    return names;
}

// The sub-folders of folder not met before, by name.
QStringList newSubFolders(const QString &folder, QSet<FolderId> &seen)
{
    QStringList found;
    for (const QString &name : listFolder(folder, true)) {
        if (skippedName(name))
            continue;
        const QString path = joinPath(folder, name);
        // firstVisit also marks the folder, so when two names lead to one folder, the first in
        // name order is kept.
        if (firstVisit(seen, path))
            found.append(path);
    }
    return found;
}

QString parityLetter(qint32 parity)
{
    static const char *const letters[] = {"N", "E", "O", "M", "S"};
    // Values outside the table give an empty text instead of reading past it; 2 gives "O".
    return parity >= 0 && parity <= 4 ? QString::fromLatin1(letters[parity]) : QString();
}

QString flowSuffix(qint32 flow)
{
    static const char *const suffixes[] = {"", " (XON/XOFF)", " (RTS/CTS)", " (RTS/CTS:XON/XOFF)", " (DTR/DSR)",
                                           " (DTR/DSR:XON/XOFF)"};
    return flow >= 0 && flow <= 5 ? QString::fromLatin1(suffixes[flow]) : QString();
}

QString methodName(qint32 method)
{
    const ConnectionMethodRow *row = connectionMethod(method);
    return row ? QString::fromLatin1(row->name) : QString();
}

// The lines describing a session's connection.
QStringList connectionLines(const clsSession &s)
{
    switch (s.ConnectionMethod) {
    case cmRS232:
    case cmRS422:
    case cmRS485: {
        const QString type = methodName(s.ConnectionMethod);
        // A speed of 9600, parity 0, 8 data bits, 1 stop bit and flow 2 read "9600, N,8,1
        // (RTS/CTS)".
        const QString settings = QStringLiteral("%1, %2,%3,%4").arg(s.ComBaud).arg(parityLetter(s.ComParity))
                                     .arg(s.ComDataBits).arg(s.ComStopBits)
                                 + flowSuffix(s.ComFlowControl);
        return {QStringLiteral("Type:\t\t") + type, QStringLiteral("Com Port:\t%1").arg(s.ComPort),
                QStringLiteral("Settings:\t\t") + settings};
    }
    case cmModem:
        return {QStringLiteral("Type:\t\t") + methodName(cmModem),
                s.ModemListen ? QStringLiteral("Listen :\t\tWait For Incoming Call")
                              : QStringLiteral("Number:\t\t") + s.ModemTelephoneNumber.trimmed(),
                QStringLiteral("Modem:\t\t") + s.ModemName};
    default:
        return {QStringLiteral("Type:\t") + methodName(s.ConnectionMethod), QStringLiteral("Host:\t") + s.sHost,
                QStringLiteral("Port:\t%1").arg(s.lPort)};
    }
}

} // namespace

// The state of one rebuild, kept between slices. The folder pass appends to folders while it goes
// through them by index; the file pass then goes through the finished list again from 0.
struct frmManager::Walk {
    enum Phase { Start, Folders, Files };
    QString root;
    bool bypass = false;
    // Keys of the nodes that were open before the tree was cleared, to be opened again at the end.
    QStringList expanded;
    QStringList folders;
    QSet<FolderId> seen;
    qsizetype index = 0;
    Phase phase = Start;
    // A call that arrived during the walk: start again with its root and flag.
    bool restart = false;
    QString nextRoot;
    bool nextBypass = false;
    // The second pass's nodes are copies of one model node per image.
    std::map<QString, std::unique_ptr<QTreeWidgetItem>> models;
};

frmManager::frmManager(QWidget *parent)
    : QDockWidget(parent)
    , m_body(new QMainWindow)
    , m_tree(new SessionTreeView)
{
    // Qt finds a dock's saved place by its object name, so another name would lose the stored
    // layout.
    setObjectName(QStringLiteral("frmManager.FDPane1"));
    setWindowTitle(QStringLiteral("Session  Manager"));
    setWidget(m_body);
    // A QMainWindow is a window of its own by default; this makes it an ordinary child inside the
    // dock.
    m_body->setWindowFlags(Qt::Widget);

    m_tree->setHeaderHidden(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    m_tree->setFont(font);
    // Without tracking, moves arrive only while a button is held, and hovering would show no
    // balloon.
    m_tree->setMouseTracking(true);
    // Mouse events of a scrolling view arrive at its viewport, key events at the view itself,
    // which is why eventFilter is installed on both.
    m_tree->viewport()->installEventFilter(this);
    m_tree->dragData = [this] { return DragData(); };
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, kTreeGapTwips / kTwipsPerPixel, 0, 0);
    layout->addWidget(m_tree);
    m_body->setCentralWidget(holder);

    m_bar = new CommandBar(m_body);
    buildBar(*m_bar, ManagerBarDesign());
    setDesignPictures(*m_bar, ManagerBarDesign(), ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    for (const char *key : {"terminal", "ftp", "web", "ip"})
        m_bar->tool(kViewBand, QLatin1String(key))->setChecked(true);

    // Load: the docking sides (the left edge is allowed by design) and the menu font.
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea
                    | Qt::RightDockWidgetArea);
    objPreferences.ApplyMenuFont(*m_bar);

    connect(m_bar, &CommandBar::toolClicked, this, [this](CommandTool *tool) { LocalMenuSelect(tool->key().toLower()); });
    connect(m_bar, &CommandBar::comboChosen, this, [this](CommandTool *tool) {
        if (tool->key().compare(QStringLiteral("filter"), Qt::CaseInsensitive) == 0)
            filterChosen();
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *n) { TreeNode::setImage(n, QStringLiteral("open")); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *n) { TreeNode::setImage(n, QStringLiteral("closed")); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        if (before)
            TreeNode::showPicture(before);
        if (now)
            TreeNode::showPicture(now);
    });
    // Focus anywhere inside the pane means that no document is the active one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            DocumentRegistry.LastActiveDocID = 0;
    });

    m_tree->installEventFilter(this);
    m_tree->labelEditStarting = [](QTreeWidgetItem *node) {
        // The session folder itself is the root of everything and cannot be renamed.
        return TreeNode::key(node) != objPreferences.SessionDirectory;
    };
    m_tree->labelEdited = [this](QTreeWidgetItem *node, const QString &text) { return labelEdited(node, text); };
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDblClick(); });
    tmrEditSession.setInterval(100);
    tmrEditSession.setSingleShot(true);
    connect(&tmrEditSession, &QTimer::timeout, this, [this] { tmrEditSession_Timer(); });

    sViewFilter = objPreferences.SessionDirectory;
    sSessionDir = objPreferences.SessionDirectory;
    g_manager = this;

    // The callbacks below are held by services outside the pane. They go through a QPointer, so
    // that a call after the pane's end does nothing instead of using a dead object.
    QPointer<frmManager> self(this);
    PreferencesDialogServices &services = preferencesDialogServices();
    services.managerSessionDirectory = [self]() -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        return self->sSessionDir;
    };
    services.refreshSessionManager = [self] {
        if (self)
            self->RefreshSessionManager();
    };
    documentServices().refreshTreeviewFonts = [self] {
        if (self)
            self->RefreshTreeviewFonts();
    };
    sessionWindowServices().ApplySessionProperties = [self](const SessionRef &session) {
        if (self)
            self->ApplySessionProperties(session);
    };
}

frmManager::~frmManager()
{
    // Comes first because the readers run on this object's data. QueryUnload follows while the
    // tree still exists, as it reads the open nodes from it.
    stopReadAhead();
    QueryUnload();
    // A walk cut short never reaches finishWalk, so its wait cursor is taken back here.
    if (bPopulating)
        QGuiApplication::restoreOverrideCursor();
    PreferencesDialogServices &services = preferencesDialogServices();
    services.managerSessionDirectory = nullptr;
    services.refreshSessionManager = nullptr;
    documentServices().refreshTreeviewFonts = nullptr;
    sessionWindowServices().ApplySessionProperties = nullptr;
}

bool frmManager::PaneVisible() const
{
    // Unlike isVisible, this stays true while only the main window around the pane is hidden.
    return !isHidden();
}

void frmManager::setPaneVisible(bool visible)
{
    setVisible(visible);
}

void frmManager::dockInto(QMainWindow &main)
{
    // restoreDockWidget answers false when the main window holds no saved place for the pane,
    // which then goes to the bottom.
    if (!main.restoreDockWidget(this))
        main.addDockWidget(Qt::BottomDockWidgetArea, this);
}

bool frmManager::event(QEvent *event)
{
    // Docked, the pane hears its main window's activation too: only a floating pane counts.
    if (event->type() == QEvent::WindowActivate && isWindow())
        DocumentRegistry.LastActiveDocID = 0;
    return QDockWidget::event(event);
}

void frmManager::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    try {
        // The box follows the pane less 53 pixels: a width of 300 gives 247, and a very narrow
        // pane still gets 40.
        m_bar->tool(kFilterBand, QStringLiteral("filter"))->setWidth(qMax(40, width() - kFilterMarginTwips / kTwipsPerPixel));
    } catch (...) {
    }
}

bool frmManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        TreeMouseMove(m_tree->itemAt(move->position().toPoint()), move->buttons());
    } else if (watched == m_tree->viewport() && event->type() == QEvent::Leave) {
        // The balloon goes with the pointer; the next node it enters shows its own.
        forgetBalloon();
    } else if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        TreeMouseUp(static_cast<QMouseEvent *>(event)->button());
    } else if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_F2) {
            TreeKeyDown(key);
            // The two keys are used up here; all other events go on to the tree after being looked
            // at.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

bool frmManager::viewChecked(const char *key) const
{
    try {
        return m_bar->tool(kViewBand, QLatin1String(key))->checked();
    } catch (...) {
        // A filter that cannot be asked counts as on, so its sessions are shown rather than
        // hidden.
        return true;
    }
}

QTreeWidgetItem *frmManager::node(const QString &key) const
{
    return m_nodes.value(key);
}

QStringList frmManager::expandedKeys() const
{
    // Keys are collected rather than nodes, since a rebuild deletes the nodes and makes new ones.
    QStringList keys;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->isExpanded())
            keys.append(TreeNode::key(*it));
    }
    return keys;
}

void frmManager::LoadPreferences()
{
    m_tree->setVisible(true);
    m_bar->recalcLayout();
    const clsSessionManagerSettings &view = objPreferences.SessionManager;
    // The settings say what to hide and the tools what to show, hence the negations.
    const std::pair<const char *, bool> checks[] = {
        {"terminal", !view.HideTERM}, {"ftp", !view.HideFTP}, {"web", !view.HideWEB}, {"ip", !view.HideIP}};
    for (const auto &[key, on] : checks) {
        try {
            m_bar->tool(kViewBand, QLatin1String(key))->setChecked(on);
        } catch (...) {
        }
    }
    sViewFilter = objPreferences.SessionDirectory;
    sSessionDir = objPreferences.SessionDirectory;
    // Only kept for now, because the nodes do not exist yet: finishWalk opens them when the walk
    // started below is done.
    if (objPreferences.SessionManagerExpanded && !objPreferences.SessionManagerExpanded->isEmpty())
        m_storedExpanded = *objPreferences.SessionManagerExpanded;
    PopulateClientList(sViewFilter, true);
}

void frmManager::QueryUnload()
{
    objPreferences.SessionManagerExpanded = expandedKeys();
}

void frmManager::RefreshSessionManager()
{
    // Goes back to the whole session folder, so a group chosen in the filter box is given up.
    sViewFilter = objPreferences.SessionDirectory;
    sSessionDir = objPreferences.SessionDirectory;
    PopulateClientList(sViewFilter, false);
}

// Starts a rebuild and returns before the tree is filled; whoever needs the new nodes must use
// afterWalk or the populated signal. At most one walk runs, and of several calls during it the
// last one wins.
void frmManager::PopulateClientList(const QString &root, bool BypassNodeRestore)
{
    if (bPopulating) {
        // The next slice starts again with these values. The open nodes are not collected anew,
        // because the tree has been cleared already and the first call's list is still the right
        // one.
        m_walk->restart = true;
        m_walk->nextRoot = root;
        m_walk->nextBypass = BypassNodeRestore;
        return;
    }
    bPopulating = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_walk = std::make_unique<Walk>();
    m_walk->root = root;
    m_walk->bypass = BypassNodeRestore;
    // Must be read before startWalk clears the tree.
    if (!BypassNodeRestore)
        m_walk->expanded = expandedKeys();
    startWalk();
}

void frmManager::startWalk()
{
    // The readers of an interrupted pass work on the old folder list, so they are ended before
    // anything is reset. The expanded keys in m_walk are deliberately not cleared here, since a
    // restart still needs them.
    stopReadAhead();
    forgetBalloon();
    m_tree->clear();
    m_nodes.clear();
    m_walk->folders.clear();
    m_walk->seen.clear();
    m_walk->index = 0;
    m_walk->phase = Walk::Start;
    scheduleSlice();
}

void frmManager::scheduleSlice()
{
    // A zero timer lets waiting input and paint events in between slices. With this as context, a
    // pending slice is dropped when the pane is destroyed.
    QTimer::singleShot(0, this, [this] { walkSlice(); });
}

// Does one folder of one pass, then schedules the next slice. Changes of phase use no slice of
// their own: the first one makes the root and also searches it, and the slice that ends the folder
// pass goes straight on to the files of folder 0.
void frmManager::walkSlice()
{
    if (!m_walk)
        return;
    Walk &w = *m_walk;
    if (w.restart) {
        w.restart = false;
        w.root = w.nextRoot;
        w.bypass = w.nextBypass;
        startWalk();
        return;
    }
    switch (w.phase) {
    case Walk::Start: {
        // Walks the session folder separately, since the box lists all groups even when the tree
        // shows only one of them.
        PopulateFilterList(objPreferences.SessionDirectory);
        QTreeWidgetItem *root = NewNode(objFileIO.ExtractDirectoryName(w.root), w.root, w.root,
                                        QStringLiteral("closed"), QStringLiteral("open"));
        root->setForeground(0, closedBrush());
        m_tree->addTopLevelItem(root);
        m_nodes.insert(w.root, root);
        root->setExpanded(true);
        w.folders.append(w.root);
        // Marks the root as met, so that a link back to it does not show the tree inside itself.
        firstVisit(w.seen, w.root);
        w.phase = Walk::Folders;
        break;
    }
    case Walk::Folders:
        // Folders found on the way are appended to the list, so reaching its end means that no
        // sub-folder is left to search.
        if (w.index >= w.folders.size()) {
            // The last walk's readings become the source for unchanged files, and the new cache
            // starts empty. Only files found now get into it, so deleted ones drop out.
            m_previousCache.swap(colConnectionCache);
            colConnectionCache.clear();
            colConnectionCache.reserve(m_previousCache.size());
            w.phase = Walk::Files;
            w.index = 0;
            // Has to follow the swap: the readers look into m_previousCache without a lock, which
            // works because it then stays unchanged until finishWalk has stopped them.
            startReadAhead();
        }
        break;
    case Walk::Files:
        if (w.index >= w.folders.size()) {
            finishWalk();
            return;
        }
        break;
    }
    const QString folder = w.folders.at(w.index);
    if (w.phase == Walk::Folders)
        walkFolder(folder, w.index == 0);
    else
        walkFiles(w.index, folder, w.index == 0);
    ++w.index;
    scheduleSlice();
}

void frmManager::walkFolder(const QString &folder, bool first)
{
    QTreeWidgetItem *parent = first ? m_nodes.value(m_walk->root) : m_nodes.value(folder);
    for (const QString &path : newSubFolders(folder, m_walk->seen)) {
        // Listed even if no parent node is found, so the search below it goes on.
        m_walk->folders.append(path);
        if (!parent)
            continue;
        QTreeWidgetItem *group = NewNode(FileNameFromPath(path), path, path, QStringLiteral("closed"), QStringLiteral("open"));
        group->setForeground(0, closedBrush());
        parent->addChild(group);
        m_nodes.insert(path, group);
    }
}

// One folder's listing and readings, shared by the main thread and the readers. Whoever moves
// state from Waiting to Listing lists the folder alone; after Listed, any number of threads read
// its files, each taking the next index.
struct frmManager::FolderFiles {
    enum State { Waiting, Listing, Listed };
    QString folder;
    std::atomic<int> state{Waiting};
    // Set by whoever lists the folder, before state is Listed.
    int fd = -1;
    QStringList names;
    std::vector<FileRead> files;
    size_t count = 0; // of files
    // The next file to take, and how many are read.
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
};

// What the threads of one file pass share. It must outlive every pool task, so stopReadAhead waits
// for the pool before releasing it.
struct frmManager::ReadAhead {
    std::vector<std::unique_ptr<FolderFiles>> folders;
    // Whether session files are read (the terminal view when the pass began).
    bool terminal = true;
    std::atomic<size_t> nextFolder{0};
    std::atomic<bool> stop{false};
    // Announces a folder listed or read to the end.
    QMutex mutex;
    QWaitCondition changed;

    ~ReadAhead()
    {
        // Closes the folders that walkFiles never came to. Those it finished have fd set to -1 and
        // are not closed twice.
        for (const auto &f : folders) {
            if (f->fd >= 0)
                ::close(f->fd);
        }
    }
    void announce()
    {
        // The waiter tests its condition while holding this mutex. Taking it here means the
        // wake-up cannot fall between that test and the wait, where it would be lost.
        QMutexLocker lock(&mutex);
        changed.wakeAll();
    }
};

// Turns one folder's files into nodes, in name order. The main thread does not just wait for the
// readers: it lists a folder nobody has started and takes its share of the files.
void frmManager::walkFiles(qsizetype index, const QString &folder, bool first)
{
    ReadAhead &ahead = *m_ahead;
    FolderFiles &f = *ahead.folders[size_t(index)];
    // This folder is needed now: list it here unless a reader already does, and read its
    // files along with the readers.
    int state = FolderFiles::Waiting;
    // Exactly one thread wins this exchange. If a reader was first, the branch is skipped and the
    // wait below lasts until its listing is complete. No announcement is needed here, because only
    // the main thread waits.
    if (f.state.compare_exchange_strong(state, FolderFiles::Listing)) {
        listFolderFiles(f, ahead.terminal);
        f.state.store(FolderFiles::Listed);
        startHelpers(f);
    }
    {
        QMutexLocker lock(&ahead.mutex);
        while (f.state.load() != FolderFiles::Listed)
            ahead.changed.wait(&ahead.mutex);
    }
    readFolderFiles(f);
    {
        QMutexLocker lock(&ahead.mutex);
        // Taking the last index is not the end: another thread may still be reading the file it
        // took earlier.
        while (f.finished.load() < f.count)
            ahead.changed.wait(&ahead.mutex);
    }
    if (f.fd >= 0) {
        ::close(f.fd);
        f.fd = -1;
    }
    QStringList names = std::move(f.names);
    // The vector is emptied but f.count stays. A helper that starts late finds next already past
    // count and leaves without touching the files.
    std::vector<FileRead> files = std::move(f.files);
    QTreeWidgetItem *parent = first ? m_nodes.value(m_walk->root) : m_nodes.value(folder);
    if (!parent)
        return;
    // The session files shown follow the view as it is now.
    const bool terminal = viewChecked("terminal");
    const bool web = viewChecked("web");
    // The terminal filter was changed after the pass began, so the list made ahead has session
    // files too many or none. The folder is listed and read again for the present setting.
    if (terminal != ahead.terminal) {
        FolderFiles now;
        now.folder = folder;
        listFolderFiles(now, terminal);
        readFolderFiles(now);
        if (now.fd >= 0)
            ::close(now.fd);
        names = std::move(now.names);
        files = std::move(now.files);
    }

    const auto model = [this](const QString &image) -> const QTreeWidgetItem & {
        // Made on the first use of an image and then only copied, so the picture and brush are set
        // up once per image and not once per file.
        std::unique_ptr<QTreeWidgetItem> &m = m_walk->models[image];
        if (!m) {
            m.reset(NewNode(QString(), QString(), QString(), image, QString()));
            m->setForeground(0, closedBrush());
        }
        return *m;
    };
    QList<QTreeWidgetItem *> batch;
    batch.reserve(names.size());
    // files holds the .ztf names of names in the same order, so one step forward per match pairs
    // them without a search. For "a.ztf", "b.url", "c.ztf" the iterator stays on "c.ztf" while the
    // link is handled.
    auto file = files.begin();
    for (const QString &name : names) {
        if (skippedName(name))
            continue;
        QTreeWidgetItem *node;
        if (file != files.end() && file->name == name) {
            // The quick reader gave this file up, so it is read the thorough way here, on the main
            // thread.
            if (file->full)
                readFully(*file);
            QString image = methodImage(file->read.method);
            if (objPreferences.IsSessionLoadOnStartup(file->path))
                image += kAuto;
            node = NewNodeLike(model(image), file->title, file->path, folder);
            // Moves the reading out, which is why the image was chosen from its method before
            // this.
            colConnectionCache.emplace(file->path, std::move(file->read));
            m_nodes.insert(file->path, node);
            ++file;
        } else if (web && name.endsWith(QStringLiteral(".url"))) {
            const QString path = joinPath(folder, name);
            node = NewNodeLike(model(QStringLiteral("web")), FileTitleFromPath(path), path, folder);
            m_nodes.insert(path, node);
        } else {
            continue;
        }
        batch.append(node);
    }
    // Added together, so the view is told once per folder instead of once per file.
    parent->addChildren(batch);
}

void frmManager::startReadAhead()
{
    m_ahead = std::make_unique<ReadAhead>();
    // Asked here on the main thread, because the readers must not touch the bar.
    m_ahead->terminal = viewChecked("terminal");
    // The paths are copied, so the readers do not depend on m_walk.
    for (const QString &folder : std::as_const(m_walk->folders)) {
        auto f = std::make_unique<FolderFiles>();
        f->folder = folder;
        m_ahead->folders.push_back(std::move(f));
    }
    if (!m_readers)
        m_readers = std::make_unique<QThreadPool>();
    // No more readers than folders: 3 folders on a pool of 8 threads start 3.
    const int readers = int(std::min<size_t>(size_t(m_readers->maxThreadCount()), m_ahead->folders.size()));
    for (int r = 0; r < readers; ++r)
        m_readers->start([this] { readAheadWorker(); });
}

// The order is fixed: raise the flag so that readers stop taking work, wait until no task is left,
// and only then free what they use. Helpers hold references into m_ahead, so freeing it earlier
// would leave them with dead memory.
void frmManager::stopReadAhead()
{
    if (!m_ahead)
        return;
    m_ahead->stop.store(true);
    m_readers->waitForDone();
    m_ahead.reset();
}

// Called by the one thread that claimed the folder, or on a private FolderFiles. With the terminal
// view off, names is still filled for the web links, but files stays empty and count 0.
void frmManager::listFolderFiles(FolderFiles &f, bool terminal) const
{
    f.fd = openFolder(f.folder);
    f.names = listFolder(f.fd, false);
    if (!terminal)
        return;
    for (const QString &name : std::as_const(f.names)) {
        if (!skippedName(name) && name.endsWith(QStringLiteral(".ztf"))) {
            QString path = joinPath(f.folder, name);
            QString title = FileTitleFromPath(path);
            f.files.push_back({name, std::move(path), std::move(title), {}, false});
        }
    }
    // Set once the vector is complete. Callers store Listed after this, so a thread that sees
    // Listed also sees the final count and files.
    f.count = f.files.size();
}

void frmManager::readFolderFiles(FolderFiles &f) const
{
    const size_t count = f.count;
    // fetch_add gives each index to one thread only. With 3 files and two threads, 0, 1 and 2 are
    // handed out once each, and the values 3 and 4 end the two loops.
    for (size_t i; (i = f.next.fetch_add(1)) < count;) {
        // A stopped pass is not read on; the files left count as read.
        if (!m_ahead || !m_ahead->stop.load())
            readQuickly(f.files[i], f.fd);
        // Only the thread that finishes the last file wakes the waiter. With no files nothing is
        // announced, and nothing has to be, as 0 < 0 does not wait.
        if (f.finished.fetch_add(1) + 1 == count && m_ahead)
            m_ahead->announce();
    }
}

void frmManager::startHelpers(FolderFiles &f)
{
    // A large folder is read by idle readers too.
    if (f.count < 32)
        return;
    const int idle = m_readers->maxThreadCount() - m_readers->activeThreadCount();
    // One helper for every 16 files, limited by the idle threads: 32 files ask for 2, 80 for 5.
    // With no idle thread the loop does nothing and the present thread reads alone.
    const int helpers = std::min(idle, int(f.count / 16));
    for (int h = 0; h < helpers; ++h)
        m_readers->start([this, &f] { readFolderFiles(f); });
}

void frmManager::readAheadWorker()
{
    ReadAhead &ahead = *m_ahead;
    // Each reader takes the next folder not taken, lists it and reads it with whoever helps.
    for (size_t i; !ahead.stop.load() && (i = ahead.nextFolder.fetch_add(1)) < ahead.folders.size();) {
        FolderFiles &f = *ahead.folders[i];
        int state = FolderFiles::Waiting;
        // The main thread overtook the readers and claimed this folder itself, so the next one is
        // tried.
        if (!f.state.compare_exchange_strong(state, FolderFiles::Listing))
            continue;
        listFolderFiles(f, ahead.terminal);
        f.state.store(FolderFiles::Listed);
        ahead.announce();
        startHelpers(f);
        readFolderFiles(f);
    }
}

frmManager::FileStamp frmManager::stampOf(const struct stat &st)
{
    // Times are joined into nanoseconds: 2 s and 5 ns give 2000000005. The status change time also
    // shows a rewrite after which the modification time was set back.
    return FileStamp{quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// Runs on several threads at once, each with its own FileRead, and only looks things up in
// m_previousCache. Whatever it cannot settle is marked full and left to readFully on the main
// thread.
void frmManager::readQuickly(FileRead &file, int folderFd) const
{
    // A file unchanged since the last walk (same inode, size, change and modification
    // times) gives the settings read then. Another is opened once, for its status and its
    // settings, which are read into a session on the stack: only what differs from a new
    // session's is kept.
    const QByteArray name = QFile::encodeName(folderFd < 0 ? file.path : file.name);
    // With an open folder the bare name is enough and the path need not be resolved again. Without
    // one, the full path is used instead.
    const int at = folderFd < 0 ? AT_FDCWD : folderFd;
    struct stat st {};
    const auto it = m_previousCache.constFind(file.path);
    // An entry without a stamp cannot be compared, so its file is read again.
    if (it != m_previousCache.cend() && it->stamp) {
        if (::fstatat(at, name.constData(), &st, 0) != 0) {
            file.full = true;
            return;
        }
        if (*it->stamp == stampOf(st)) {
            // Takes over the readings but not the session object of the old entry, which starts
            // empty.
            file.read = CachedConnection{SessionRef(), it->read, it->stamp, it->method};
            return;
        }
    }
    const int fd = OpenSessionFileAt(at, name, st);
    if (fd < 0) {
        file.full = true;
        return;
    }
    // The stamp is older than the reading: if the file is written meanwhile, its stamp no longer
    // matches and the next check reads it again.
    file.read.stamp = stampOf(st);
    clsSession session;
    const std::optional<bool> read = LoadSessionConnectionQuickly(session, file.path, fd);
    ::close(fd);
    // Only an empty answer asks for the full reading; the bool inside is not looked at.
    if (!read) {
        file.full = true;
        return;
    }
    file.read.read = SessionDifferences(session);
    file.read.method = session.ConnectionMethod;
}

void frmManager::readFully(FileRead &file) const
{
    clsSession session;
    LoadSessionConnection(session, file.path);
    file.read.read = SessionDifferences(session);
    file.read.method = session.ConnectionMethod;
}

// Completes the walk in a fixed order: readers stopped, old cache dropped, nodes opened, colours
// and filter box set, and only then the walk declared over and waiting steps run.
void frmManager::finishWalk()
{
    // Before the clear below, because running readers still look into m_previousCache.
    stopReadAhead();
    m_previousCache.clear();
    const Walk w = std::move(*m_walk);
    if (!w.bypass) {
        for (const QString &key : w.expanded) {
            // A group that was removed or lies outside the shown root has no node and is passed
            // over.
            if (QTreeWidgetItem *n = m_nodes.value(key))
                n->setExpanded(true);
        }
    }
    if (m_storedExpanded) {
        const QStringList stored = *m_storedExpanded;
        // Used up by the first finished walk; later ones restore what was open just before them.
        m_storedExpanded.reset();
        for (const QString &key : stored) {
            if (QTreeWidgetItem *n = m_nodes.value(key))
                n->setExpanded(true);
        }
    }
    try {
        RefreshTreeviewFonts();
    } catch (...) {
    }
    SelectFilterItem();
    m_walk.reset();
    bPopulating = false;
    QGuiApplication::restoreOverrideCursor();
    // The walk is already marked as over, so a step may start a new one. The steps are moved out
    // first, because one that calls afterWalk would otherwise change the list being gone through.
    const std::vector<std::function<void()>> steps = std::move(m_afterWalk);
    m_afterWalk.clear();
    for (const auto &step : steps)
        step();
    emit populated();
}

// Brings weight, colour and picture of each node in line with what is open and what starts up.
// Both states are bold; a session that is open and also starts up takes the open colour but has
// the start-up picture.
void frmManager::RefreshTreeviewFonts()
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem *n = *it;
        const QString key = TreeNode::key(n);
        const bool open = IsSessionFileOpen(key);
        const bool startup = objPreferences.IsSessionLoadOnStartup(key);
        // Unchanged items are left alone: each change is announced to the view.
        const bool bold = open || startup;
        if (n->font(0).bold() != bold) {
            QFont font = n->font(0);
            font.setBold(bold);
            n->setFont(0, font);
        }
        // Shared brushes: a brush made from a colour is an allocation of its own.
        static const QBrush openBrush(kOpenColor), startupBrush(kStartupColor);
        const QBrush &brush = open ? openBrush : startup ? startupBrush : closedBrush();
        if (n->foreground(0) != brush)
            n->setForeground(0, brush);
        // Folders and web links have no start-up picture and keep theirs.
        const QString image = TreeNode::image(n);
        if (!hasAutoImage(image))
            continue;
        if (startup && !image.endsWith(kAuto))
            TreeNode::setImage(n, image + kAuto);
        else if (!startup && image.endsWith(kAuto))
            TreeNode::setImage(n, image.chopped(kAuto.size()));
    }
}

// For the session folder "/s", "/s/work/a" gives "work/a" and "/s" itself gives an empty text,
// which the dialogs treat as "[Sessions]". A path outside the folder only loses its leading
// separator.
QString frmManager::relativeGroup(const QString &path) const
{
    QString rel = path;
    const QString dir = objPreferences.SessionDirectory;
    if (!dir.isEmpty() && rel.startsWith(dir))
        rel.remove(0, dir.size());
    if (rel.startsWith(QLatin1Char('\\')))
        rel.remove(0, 1);
    if (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return rel;
}

void frmManager::PopulateFilterList(const QString &root)
{
    try {
        CommandTool *filter = m_bar->tool(kFilterBand, QStringLiteral("filter"));
        filter->clearList();
        SessionGroups.clear();
        filter->addItem(QStringLiteral("* View All Groups"));
        QStringList folders{root};
        QSet<FolderId> seen;
        firstVisit(seen, root);
        // The list grows while it is gone through, level by level, so it is read by index: an
        // iterator would not survive the append.
        for (qsizetype i = 0; i < folders.size(); ++i)
            folders.append(newSubFolders(folders.at(i), seen));
        // Starts at 1 because the root is already represented by "* View All Groups".
        for (qsizetype i = 1; i < folders.size(); ++i) {
            QString rel = folders.at(i);
            if (rel.startsWith(root))
                rel.remove(0, root.size());
            if (rel.startsWith(QLatin1Char('/')))
                rel.remove(0, 1);
            filter->addItem(rel);
            SessionGroups.append(rel);
        }
    } catch (...) {
    }
}

// Filling the box lost its selection, so the entry that belongs to sViewFilter is selected again.
// If no entry matches, the selection is left as it is.
void frmManager::SelectFilterItem()
{
    try {
        CommandTool *filter = m_bar->tool(kFilterBand, QStringLiteral("filter"));
        if (sViewFilter == objPreferences.SessionDirectory) {
            filter->setListIndex(0);
            return;
        }
        const QString rel = relativeGroup(sViewFilter);
        for (int i = 1; i < filter->listCount(); ++i) {
            if (filter->listText(i) == rel) {
                filter->setListIndex(i);
                return;
            }
        }
    } catch (...) {
    }
}

void frmManager::filterChosen()
{
    try {
        const QString text = m_bar->tool(kFilterBand, QStringLiteral("filter"))->text();
        // The star marks the entry for all groups; every other entry is a path relative to the
        // session folder.
        if (text.startsWith(QLatin1Char('*')))
            sViewFilter = objPreferences.SessionDirectory;
        else
            sViewFilter = joinPath(objPreferences.SessionDirectory, text);
    } catch (...) {
    }
    PopulateClientList(sViewFilter, false);
}

void frmManager::ApplySessionProperties(const SessionRef &objSess)
{
    if (objSess) {
        const QString file = QDir::cleanPath(objSess->sSessionFile);
        for (auto it = colConnectionCache.begin(); it != colConnectionCache.end(); ++it) {
            // Both paths are cleaned, as the session may spell its file differently from the walk.
            // The entry is then stored again under the session's own spelling.
            if (QDir::cleanPath(it.key()) == file) {
                // Copied before the erase, which ends the iterator; that is also why the loop must
                // stop after this match.
                CachedConnection cached = it.value();
                cached.session = objSess;
                colConnectionCache.erase(it);
                colConnectionCache.insert(objSess->sSessionFile, cached);
                m_hoverText.reset();
                break;
            }
        }
    }
    RefreshSessionManager();
}

void frmManager::forgetBalloon()
{
    m_hoverText.reset();
    // The balloon is shared, so one that belongs to another control is left alone.
    if (BalloonTooltip *balloon = CurrentBalloonTooltip(); balloon && balloon->control() == m_tree)
        ShowBalloonTooltip(nullptr, QString(), false);
}

void frmManager::refreshCachedConnection(QTreeWidgetItem *node)
{
    const QString key = TreeNode::key(node);
    const auto it = colConnectionCache.find(key);
    if (it == colConnectionCache.end())
        return;
    struct stat st {};
    // A file that has gone or still has its stamp keeps the cached reading. An entry without a
    // stamp is read again each time.
    if (::stat(QFile::encodeName(key).constData(), &st) != 0 || (it->stamp && *it->stamp == stampOf(st)))
        return;
    // Changed since the walk read it (a property sheet saved it, another program wrote it).
    FileRead file{FileNameFromPath(key), key, {}, {}, false};
    readQuickly(file, -1);
    if (file.full)
        readFully(file);
    *it = file.read;
    // The connection method may have changed, and the picture follows it at once instead of
    // waiting for the next walk.
    QString image = methodImage(file.read.method);
    if (objPreferences.IsSessionLoadOnStartup(key))
        image += kAuto;
    if (TreeNode::image(node) != image)
        TreeNode::setImage(node, image);
}

// Builds the balloon's text, shows it and returns it. The general hint remains for groups, for
// empty space and for kinds whose view is off.
QString frmManager::SessionDetailsText(QTreeWidgetItem *node)
{
    QString text = kGeneralHint;
    const QString key = TreeNode::key(node);
    if (node && objFileIO.FileExists(key)) {
        if (key.endsWith(QStringLiteral(".ztf")) && viewChecked("terminal")) {
            refreshCachedConnection(node);
            const SessionRef session = cachedConnection(key);
            // Without cached settings only the title and the hint can be given.
            if (!session)
                text = node->text(0) + QStringLiteral("\r\n\r\n\r\n") + kClosingHint;
            else
                text = QStringList{node->text(0), QString(), connectionLines(*session).join(QStringLiteral("\r\n")),
                                   QString(), kClosingHint}
                           .join(QStringLiteral("\r\n"));
        } else if (key.endsWith(QStringLiteral(".url")) && viewChecked("web")) {
            const QString address =
                INIReadKey(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), key, QStringLiteral("Unknown"));
            text = QStringList{node->text(0), QString(), address, QString(), kClosingHint}.join(QStringLiteral("\r\n"));
        }
    }
    ShowBalloonTooltip(m_tree, text, false);
    return text;
}

void frmManager::TreeMouseMove(QTreeWidgetItem *node, Qt::MouseButtons buttons)
{
    // A held button means a drag or a click, during which the balloon is left as it is.
    if (buttons != Qt::NoButton)
        return;
    // Nodes compare by their text: moving between two of the same name keeps the balloon.
    if (m_hoverText && node && *m_hoverText == node->text(0))
        return;
    if (node)
        m_hoverText = node->text(0);
    else
        m_hoverText.reset();
    SessionDetailsText(node);
}

QMimeData *frmManager::DragData() const
{
    const QString key = TreeNode::key(m_tree->currentItem());
    // Groups have no session type, so they give no data and startDrag begins nothing.
    if (key.isEmpty() || SessionFileType(key) == 0)
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(key)});
    return data;
}

frmManager *frmManager::instance()
{
    return g_manager;
}

bool frmManager::openAtOrUnder(const QString &path) const
{
    const QString wanted = QDir::cleanPath(path);
    // An empty path would become "/" in the loop below and match every open file with an absolute
    // path.
    if (path.isEmpty())
        return false;
    if (IsSessionFileOpen(path))
        return true;
    for (qint32 id = 1; id <= DocumentSlotCount(); ++id) {
        IDocumentWindow *window = DocumentWindows(id);
        // The added slash keeps "/s/a" from matching a session in "/s/ab".
        if (window && QDir::cleanPath(window->sessionFile).startsWith(wanted + QLatin1Char('/')))
            return true;
    }
    return false;
}

// True means that the command must stop; the user has been told already.
bool frmManager::refusedWhileOpen(const QString &path, const QString &verb, const QString &title) const
{
    if (!openAtOrUnder(path))
        return false;
    ui::prompts().msgBox(QStringLiteral("This session is currently open.\r\n\r\nUnable to %1 session while it is open.").arg(verb),
                         ui::vbExclamation, title);
    return true;
}

void frmManager::LocalMenuSelect(const QString &menu)
{
    // Serves two purposes: its keys decide whether a command opens the new-session dialog, and its
    // values are the method handed to it.
    static const QHash<QString, qint32> newSessionMethods = {
        {QStringLiteral("newterminalsession"), -1},        {QStringLiteral("newterminalsession-telnet"), 0},
        {QStringLiteral("newterminalsession-ssh"), 11},    {QStringLiteral("newterminalsession-rs232"), 1},
        {QStringLiteral("newterminalsession-rs422"), 12},  {QStringLiteral("newterminalsession-rs485"), 13},
        {QStringLiteral("newterminalsession-modem"), 14},
    };
    const QString sMenu = menu.toLower();
    QTreeWidgetItem *selected = m_tree->currentItem();
    const QString key = TreeNode::key(selected);
    // An exception anywhere in a command ends that command quietly, without a message.
    try {
        if (sMenu == QLatin1String("terminal") || sMenu == QLatin1String("ftp") || sMenu == QLatin1String("web")
            || sMenu == QLatin1String("ip")) {
            clsSessionManagerSettings &view = objPreferences.SessionManager;
            bool &hide = sMenu == QLatin1String("terminal") ? view.HideTERM
                         : sMenu == QLatin1String("ftp")    ? view.HideFTP
                         : sMenu == QLatin1String("web")    ? view.HideWEB
                                                            : view.HideIP;
            // hide refers to the stored setting itself. If HideWEB was false it becomes true, the
            // tool loses its check and the rebuilt tree leaves the links out.
            hide = !hide;
            m_bar->tool(kViewBand, sMenu)->setChecked(!hide);
            PopulateClientList(sViewFilter, false);
        } else if (sMenu == QLatin1String("addfolder")) {
            // A group's tag is its own path and a file's is its folder, so a new group lands
            // inside the selected group or beside the selected file.
            addGroup(selected ? TreeNode::tag(selected) : sViewFilter);
        } else if (sMenu == QLatin1String("removefolder")) {
            if (key != sViewFilter)
                RemoveGroup(key);
        } else if (sMenu == QLatin1String("rename")) {
            if (selected && key != objPreferences.SessionDirectory)
                m_tree->StartLabelEdit(selected);
        } else if (sMenu == QLatin1String("move")) {
            if (key.isEmpty())
                return;
            if (refusedWhileOpen(key, QStringLiteral("move"), QStringLiteral("Move Session")))
                return;
            frmMoveSession::Initialize(key);
        } else if (sMenu == QLatin1String("addsession")) {
            ui::prompts().msgBox(QStringLiteral("Adding Sessions is not yet implemented !!"), ui::vbCritical);
        } else if (sMenu == QLatin1String("removesession")) {
            RemoveSession(key);
        } else if (sMenu == QLatin1String("opensession")) {
            if (!key.isEmpty())
                OpenDocumentFile(key);
        } else if (sMenu == QLatin1String("closesession")) {
            if (IsSessionFileOpen(key))
                CloseSessionFile(key);
        } else if (sMenu == QLatin1String("newtextfile")) {
            ui::prompts().msgBox(QStringLiteral("Text Editing is not yet supported!"), ui::vbInformation);
        } else if (newSessionMethods.contains(sMenu) || sMenu == QLatin1String("newwebbrowser")) {
            newSession(sMenu == QLatin1String("newwebbrowser") ? std::nullopt
                                                               : std::optional<qint32>(newSessionMethods.value(sMenu)));
        } else if (sMenu == QLatin1String("newftpsession")) {
            ui::prompts().msgBox(QStringLiteral("FTP Sessions are not yet supported!"), ui::vbInformation);
        } else if (sMenu == QLatin1String("newipserver")) {
            ui::prompts().msgBox(QStringLiteral("Raw IP Sessions are not yet supported!"), ui::vbInformation);
        } else if (sMenu == QLatin1String("editterminalsession")) {
            // Works on the node remembered at the last mouse release, not on the current one.
            if (!sLastNodeKey.isEmpty() && SessionFileType(sLastNodeKey) != 0)
                EditSessionProperties(sLastNodeKey);
        } else if (sMenu == QLatin1String("autostart")) {
            if (key.isEmpty())
                return;
            if (objPreferences.IsSessionLoadOnStartup(key))
                objPreferences.RemoveSessionLoadOnStartup(key);
            else
                objPreferences.AddSessionLoadOnStartup(key);
            // No file has changed, so new colours and pictures are enough and the tree is not
            // rebuilt.
            RefreshTreeviewFonts();
        } else if (sMenu != QLatin1String("view")) {
            ui::prompts().msgBox(menu);
        }
    } catch (...) {
    }
}

void frmManager::addGroup(const QString &base)
{
    if (base.isEmpty())
        return;
    QString name = QStringLiteral("/New Folder");
    // Tries "New Folder", "New Folder1", "New Folder2" and so on. The limit keeps the 16-bit
    // counter from overflowing.
    for (qint16 counter = 1; QFileInfo::exists(base + name) && counter < 32767; ++counter)
        name = QStringLiteral("/New Folder%1").arg(counter);
    const QString path = base + name;
    if (!objFileIO.DirectoryCreate(path) && !QFileInfo(path).isDir())
        return;
    if (!QFileInfo(path).isDir())
        return;
    PopulateClientList(sViewFilter, false);
    // The node for the new folder appears only with the walk just started, so selecting and naming
    // it has to wait. It is looked up by path and skipped if the walk did not produce it.
    afterWalk([this, path] {
        if (QTreeWidgetItem *n = m_nodes.value(path)) {
            m_tree->scrollToItem(n);
            m_tree->setCurrentItem(n);
            m_tree->StartLabelEdit(n);
        }
    });
}

void frmManager::afterWalk(std::function<void()> step)
{
    // With no walk running the step is carried out at once, before this returns.
    if (bPopulating)
        m_afterWalk.push_back(std::move(step));
    else
        step();
}

void frmManager::newSession(std::optional<qint32> method)
{
    // For a file, its folder becomes the target and its title stays as the suggested name. For a
    // group, the group is the target and no name is suggested.
    if (!sLastNodeKey.isEmpty() && SessionFileType(sLastNodeKey) != 0)
        sLastNodeKey = objFileIO.ExtractDirectoryPath(sLastNodeKey);
    else
        sLastNodeText.clear();
    const QString group = relativeGroup(sLastNodeKey);
    if (method) {
        if (frmNewSession *dialog = frmNewSession::Initialize(group, sLastNodeText, *method))
            SessionDialog::showModal(*dialog);
    } else if (frmNewWebSession *dialog = frmNewWebSession::Initialize(group, sLastNodeText, QString())) {
        SessionDialog::showModal(*dialog);
    }
}

void frmManager::RemoveGroup(const QString &path)
{
    if (path.isEmpty() || path == sViewFilter)
        return;
    if (refusedWhileOpen(path, QStringLiteral("remove"), QStringLiteral("Remove Folder")))
        return;
    QString shown = path;
    shown.remove(sViewFilter);
    if (shown.startsWith(QLatin1Char('\\')))
        shown.remove(0, 1);
    if (shown.startsWith(QLatin1Char('/')))
        shown.remove(0, 1);
    // Hidden entries are included, so a folder that looks empty in the tree still asks before it
    // is deleted with its contents.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // An empty folder is removed without a question, as the second condition is then not
    // evaluated.
    if (!QDir(path).entryList(all).isEmpty()
        && ui::prompts().msgBox(QStringLiteral("This group contains multiple sessions\r\n\r\n") + shown
                                    + QStringLiteral("\r\n\r\nAre you sure you want to remove this group and all of its sessions ?"),
                                ui::vbQuestion | ui::vbYesNo, QStringLiteral("Remove Folder"))
               != ui::vbYes)
        return;
    objFileIO.DirectoryDelete(path);
    PopulateClientList(sViewFilter, false);
}

void frmManager::RemoveSession(const QString &path)
{
    if (path.isEmpty())
        return;
    if (refusedWhileOpen(path, QStringLiteral("remove"), QStringLiteral("Remove Session")))
        return;
    if (ui::prompts().msgBox(QStringLiteral("Are you sure you want to remove the session:\r\n\r\n") + FileTitleFromPath(path),
                             ui::vbQuestion | ui::vbYesNo, QStringLiteral("Remove Session"))
        != ui::vbYes)
        return;
    objFileIO.FileDelete(path);
    PopulateClientList(sViewFilter, false);
}

void frmManager::EditSessionProperties(const QString &sSessionFile)
{
    if (!objFileIO.FileExists(sSessionFile))
        return;
    // The path travels with the timer, so the sheet opens from the event loop and not inside the
    // menu's handler. A second request within the 100 ms replaces the first.
    tmrEditSession.setProperty("tag", sSessionFile);
    tmrEditSession.start();
}

void frmManager::tmrEditSession_Timer()
{
    tmrEditSession.stop();
    const QString tag = tmrEditSession.property("tag").toString();
    try {
        bool found = false;
        // An open session is edited through its own window, which is brought to the front. Only
        // when no window holds the file is the sheet opened on the file itself.
        for (qint32 id = 1; id <= DocumentSlotCount() && !found; ++id) {
            IDocumentWindow *window = DocumentWindows(id);
            if (!window || QDir::cleanPath(window->sessionFile) != QDir::cleanPath(tag))
                continue;
            found = true;
            window->ZOrder(0);
            window->SetFocus();
            if (ISessionDocument *session = window->asSession())
                session->OpenSessionProperties();
        }
        if (!found && objFileIO.FileExists(tag) && SessionProperties().EditSession(tag))
            SessionProperties().Show(documentServices().mdiArea ? documentServices().mdiArea->window() : this);
    } catch (...) {
    }
    // Outside the try, so the tree is refreshed even when the sheet failed.
    RefreshSessionManager();
}

void frmManager::TreeMouseUp(Qt::MouseButton button)
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    // Remembered on every release, left button included, because newSession and the properties
    // command rely on it later.
    sLastNodeKey = TreeNode::key(selected);
    sLastNodeText = selected ? selected->text(0) : QString();
    if (button != Qt::RightButton)
        return;
    // Before the popup, so that the menu opens with the tools that fit this node.
    SetFileMenuVisibility(sLastNodeKey);
    try {
        m_bar->band(QStringLiteral("popFile"))->popup();
    } catch (...) {
    }
}

void frmManager::SetFileMenuVisibility(const QString &key)
{
    const bool file = QFileInfo(key).isFile();
    const bool open = file && IsSessionFileOpen(key);
    // For an open session file, closesession, move and removesession show while opensession does
    // not; for a group, only addfolder, removefolder and addsession of these remain.
    const std::pair<const char *, bool> shown[] = {
        {"addfolder", !file},   {"removefolder", !file}, {"opensession", file && !open},
        {"closesession", open}, {"addsession", true},    {"removesession", file},
        {"move", file},         {"autostart", file},     {"editterminalsession", SessionFileType(key) == 4},
    };
    for (const auto &[tool, on] : shown) {
        // One try per tool, so that a failure leaves the others correctly set.
        try {
            m_bar->tool(QStringLiteral("popFile"), QLatin1String(tool))->setVisible(on);
        } catch (...) {
        }
    }
}

void frmManager::TreeKeyDown(int key)
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    const QString nodeKey = TreeNode::key(selected);
    if (key == Qt::Key_Delete) {
        const bool session = (nodeKey.endsWith(QStringLiteral(".ztf")) && viewChecked("terminal"))
                             || (nodeKey.endsWith(QStringLiteral(".url")) && viewChecked("web"));
        // A node that is not a session of a kind now in view is treated as a group.
        LocalMenuSelect(session ? QStringLiteral("removesession") : QStringLiteral("removefolder"));
    } else if (key == Qt::Key_F2) {
        if (selected && nodeKey != sViewFilter)
            m_tree->StartLabelEdit(selected);
    }
}

void frmManager::TreeDblClick()
{
    const QString key = TreeNode::key(m_tree->currentItem());
    // A double click on a group opens no document, as its type is 0.
    if (!key.isEmpty() && SessionFileType(key) != 0)
        OpenDocumentFile(key);
}

// Called by the view's delegate before the text reaches the node: false keeps the old label, true
// lets the new one in.
bool frmManager::labelEdited(QTreeWidgetItem *node, const QString &text)
{
    const QString key = TreeNode::key(node);
    if (key == objPreferences.SessionDirectory || !node->parent())
        return false;
    QString newPath = TreeNode::key(node->parent()) + QLatin1Char('/') + text;
    const qint32 type = SessionFileType(key);
    // Labels show no extension, so it is put back by type: "a" below "/s/work" becomes
    // "/s/work/a.ztf" for type 4. A group gets none.
    if (type == 2)
        newPath += QStringLiteral(".url");
    else if (type == 4)
        newPath += QStringLiteral(".ztf");
    QString bad = InvalidLabelCharacter(text);
    // A name beginning with "." would be hidden from the tree.
    if (bad.isEmpty() && text.trimmed().startsWith(QLatin1Char('.')))
        bad = QStringLiteral(".");
    if (!bad.isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("Invalid Character:\r\n\r\n") + bad);
        // The present editor has to close before another can open. The node is found again by key,
        // since its pointer may be gone by then.
        QTimer::singleShot(0, this, [this, key] {
            if (QTreeWidgetItem *n = m_nodes.value(key))
                m_tree->StartLabelEdit(n);
        });
        return false;
    }
    return RenameSesion(key.trimmed(), newPath.trimmed());
}

bool frmManager::RenameSesion(const QString &OldName, const QString &NewName)
{
    try {
        if (openAtOrUnder(OldName)) {
            ui::prompts().msgBox(QStringLiteral("Unable to rename the session when it is open.\r\n"
                                                "Please close the session then rename."),
                                 ui::vbInformation, QStringLiteral("Rename"));
            return false;
        }
        // The file is moved first; tree and start-up list follow only if that worked, so a failure
        // leaves them as they were.
        if (!objFileIO.FileMove(OldName, NewName))
            return false;
        const bool group = QFileInfo(NewName).isDir();
        // Taken out and put back under the new path, so that lookups by key keep working until the
        // rebuild.
        if (QTreeWidgetItem *n = m_nodes.take(OldName)) {
            TreeNode::setKey(n, NewName);
            // A group's tag is its own path; a file's stays its folder.
            if (group)
                TreeNode::setTag(n, NewName);
            m_nodes.insert(NewName, n);
        }
        if (objPreferences.IsSessionLoadOnStartup(OldName))
            objPreferences.ReplaceSessionLoadOnStartup(OldName, NewName);
        if (group) {
            const QString below = QDir::cleanPath(OldName) + QLatin1Char('/');
            // A copy, because the replacements below change the list being read.
            const QStringList entries = objPreferences.LoadSessionsOnStartup;
            for (const QString &entry : entries) {
                const QString clean = QDir::cleanPath(entry);
                // When "/s/old" becomes "/s/new", the entry "/s/old/a.ztf" becomes "/s/new/a.ztf".
                // The slash in below keeps "/s/older/a.ztf" out.
                if (clean.startsWith(below))
                    objPreferences.ReplaceSessionLoadOnStartup(entry, NewName + QLatin1Char('/') + clean.mid(below.size()));
            }
        }
        // Done at once, so that the group list used by the dialogs has the new name before the
        // later rebuild.
        PopulateFilterList(objPreferences.SessionDirectory);
        // The tree is built again from the files: a group's nodes below it take their new
        // paths, a file's node its label and settings under the new name.
        QTimer::singleShot(0, this, [this] { PopulateClientList(sViewFilter, false); });
        return true;
    } catch (...) {
        return false;
    }
}

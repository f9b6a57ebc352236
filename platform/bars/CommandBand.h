#pragma once

#include "platform/bars/CommandTools.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CommandBar;
class CommandTool;
class QMenu;
class QAction;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

// A band of the command bar: the main menu, a toolbar, a pop-up menu or the status bar.
//
// Toolbars dock at the top (docking area 0) or the bottom (1) of the window. Qt places
// toolbars in rows ("lines") of a toolbar area and packs each row from the left, so:
//   - the docking area maps to Qt::TopToolBarArea / Qt::BottomToolBarArea; a toolbar the
//     user drags to another area reports that area (2 left, 3 right, 4 floating);
//   - the dock line is the row within the area: rows are separated by toolbar breaks;
//   - the docking offset (pixels from the start of the row) orders the toolbars within
//     their row; Qt cannot leave gaps, so it is kept as set and reported as set.
// Rows and order are applied by CommandBar::recalcLayout().
class CommandBand : public QObject
{
    Q_OBJECT
public:
    enum Kind { MenuBar, Toolbar, Popup, StatusBar };
    enum DockingArea { DockTop = 0, DockBottom = 1, DockLeft = 2, DockRight = 3, DockFloat = 4 };

    CommandBand(CommandBar *bar, const QString &name, Kind kind, const QString &caption);
    ~CommandBand() override;

    CommandBar *bar() const { return m_bar; }
    const QString &name() const { return m_name; }
    Kind kind() const { return m_kind; }
    QString caption() const { return m_caption; }
    CommandTools &tools() { return m_tools; }
    const CommandTools &tools() const { return m_tools; }
    // Shorthand for tools().item(key).
    CommandTool *tool(const QString &key) const { return m_tools.item(key); }

    int dockingArea() const;
    void setDockingArea(int area);
    int dockingOffset() const { return m_dockingOffset; }
    void setDockingOffset(int offset) { m_dockingOffset = offset; }
    int dockLine() const { return m_dockLine; }
    void setDockLine(int line) { m_dockLine = line; }
    bool visible() const;
    void setVisible(bool on);

    // The width a toolbar's row among the bars is chosen by (CommandBar::setRowsWrap): its
    // own width, or, for a toolbar whose width changes with what it shows (quick connect's
    // fields for each method), the widest it takes as given here, so that it keeps its row
    // as its width changes (the toolbars after it on the row stay there and give way when it
    // is at its widest).
    int widthForRows() const;
    void setWidthForRows(std::function<int()> widest) { m_widthForRows = std::move(widest); }
    bool widthChangesWithContent() const { return bool(m_widthForRows); }

    // A toolbar band wider than its window goes on over further rows of its own tools
    // (CommandBar::setToolsWrap): the tool index each further row starts at, in order; none
    // while the band shows on one row. Each further row is a toolbar of the band's (a
    // continuation) that the bar places below the band's own; the tools and the widgets they
    // show (a hosted box) are the band's, only the toolbar showing them changes.
    const QList<int> &rowStarts() const { return m_rowStarts; }
    void setRowStarts(const QList<int> &starts);
    // The continuations in use, in order (one per further row).
    QList<QToolBar *> continuations() const;
    // The widget that shows the tool on the toolbar holding it (null for another band's
    // tool, or while it shows on none).
    QWidget *widgetFor(CommandTool *tool) const;
    // The room a tool takes on a row of the band's toolbar as the toolbar's layout gives it,
    // whether it shows now or not: its widget's size hint within the widget's limits (a box
    // of a fixed width, a list as wide as its entries) and the spacing after it; 0 for a tool
    // with no widget there.
    int toolWidth(CommandTool *tool) const;

    // Shows a pop-up band as a menu at the mouse position (returns at once).
    void popup();
    // Rebuilds what the band shows after its tools were replaced.
    void refresh();

    // The Qt widgets behind the band (by kind; the others are nullptr). A pop-up menu gets
    // its entries when it first opens or is asked for here, not as its tools are added.
    QMenu *menu() const;
    QToolBar *toolBar() const { return m_toolBar; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QStatusBar *statusBar() const { return m_statusBar; }
    QWidget *widget() const;

private:
    // The widget that shows the band's actions.
    QWidget *actionContainer() const;
    // Gives the tool's action the menu of its sub-band, once that band is there.
    void attachSubMenu(CommandTool *tool);
    void refreshActions();
    void keepStatusHeight();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shows wanted in container in this order: what is already there stays.
    static void showActions(QWidget *container, const QList<QAction *> &wanted);
    QToolBar *continuation(int row);
    void setPopupModes();
    // Puts a pop-up band's entries into its menu the first time they are needed.
    void fillMenu();
    friend class CommandTools;
    friend class CommandTool;
    void toolAdded(CommandTool *tool);
    // A tool of the band made its action: the bar hears its clicks, keys and focus from now.
    void actionMade(CommandTool *tool);

    CommandBar *m_bar;
    QString m_name;
    Kind m_kind;
    QString m_caption;
    CommandTools m_tools;
    int m_dockingArea = DockTop;
    int m_dockingOffset = 0;
    int m_dockLine = 0;
    bool m_visible = true;
    // A pop-up band whose menu has not been filled yet: it shows nothing until it opens.
    bool m_menuPending = false;
    QMenu *m_menu = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QToolBar *m_statusTools = nullptr;
    std::function<int()> m_widthForRows;
    QList<int> m_rowStarts;
    QList<QToolBar *> m_continuations;
};

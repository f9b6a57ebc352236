#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <vector>

class CommandBand;
class CommandTool;
class QMainWindow;
class QToolBar;
class QWidget;

// The menus, toolbars, pop-up menus and status bar of one window as keyed bands of keyed
// tools. A band is found by name and a tool by its key within a band (both ignoring
// case); a name or key the bar does not hold raises automation::AutomationError, which
// the callers catch. A clicked tool's key is the command its window dispatches.
class CommandBar : public QObject
{
    Q_OBJECT
public:
    explicit CommandBar(QMainWindow *window);
    ~CommandBar() override;

    QMainWindow *window() const { return m_window; }

    // Adds a band; its name must be new.
    CommandBand *addBand(const QString &name, int kind, const QString &caption = QString());
    CommandBand *band(const QString &name) const;      // raises when missing
    CommandBand *findBand(const QString &name) const;  // nullptr when missing
    int bandCount() const { return int(m_bands.size()); }
    CommandBand *bandAt(int position) const;

    // Shorthand for band(bandName)->tool(key).
    CommandTool *tool(const QString &bandName, const QString &key) const;
    // The same, nullptr when the band or the tool is missing.
    CommandTool *findTool(const QString &bandName, const QString &key) const;

    // Places the toolbars by docking area, dock line and offset and lays the window out
    // again after bands or tools changed: at once when toolbars changed places, otherwise at
    // the toolkit's next turn to the window. Emits layoutChanged().
    void recalcLayout();
    // Asks for a paint of the bars' window (an update, never a paint at once: callers may
    // run inside another paint).
    void repaint();

    // With wrapping rows, a row of docked toolbars wider than the window goes on over as
    // many further rows as it takes, each toolbar whole where the window is as wide as it,
    // rather than squeezing its last toolbars' tools behind their extension buttons; the
    // rows join again as the window widens. The bands' own dock lines stay as they are.
    bool rowsWrap() const { return m_rowsWrap; }
    void setRowsWrap(bool on);
    // With wrapping tools as well, a single toolbar wider than the window goes on over further
    // rows of its own tools below it (CommandBand::rowStarts), so that every tool it shows
    // is on the window, and its rows join again as the window widens. For a window whose
    // state is not stored (the bars' continuations are not part of it).
    bool toolsWrap() const { return m_toolsWrap; }
    void setToolsWrap(bool on);
    // The window's state (QMainWindow::saveState) with its toolbars in the rows the user
    // left them in, the rows wrapped for the window's width joined again.
    QByteArray windowStateUnwrapped();
    // The window's rows were put back from a stored state: the rows there are now are the
    // user's, and wrap from there.
    void rowsRestored();

    // The widget the bars keep sized to the area inside them (the window's central widget).
    QWidget *clientControl() const;
    void setClientControl(QWidget *widget);

    // The font of menus and toolbars. With the system font selected (selector 0) the bars
    // use the application's font instead of the one set here (selector 1).
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    int menuFontSelector() const { return m_menuFontSelector; }
    void setMenuFontSelector(int selector);
    // Both at once: the bands take the font in one pass.
    void setMenuFont(const QFont &font, int selector);
    // The menu font bars made from now on start with (the program's preferred one): their
    // bands take it as they are made, before any tool is in them.
    static void setStartingMenuFont(const QFont &font, int selector);

    // Decides on each character typed into a combo tool: answers the character that goes on,
    // 0 to drop it. Without a filter every character goes on.
    using KeyPressFilter = std::function<int(CommandTool *tool, int keyAscii)>;
    void setKeyPressFilter(KeyPressFilter filter) { m_keyPressFilter = std::move(filter); }
    const KeyPressFilter &keyPressFilter() const { return m_keyPressFilter; }

signals:
    void toolClicked(CommandTool *tool);
    // The user chose an entry of a combo tool (its selection changed by hand).
    void comboChosen(CommandTool *tool);
    void layoutChanged();
    void windowClosing();
    // The user started working in the bars: a menu opens (also one of the menu bar).
    void gotFocus();
    // The combo tools' focus, keys and selection (see CommandTool).
    void toolGotFocus(CommandTool *tool);
    void toolLostFocus(CommandTool *tool);
    void toolKeyDown(CommandTool *tool, int keyCode, Qt::KeyboardModifiers shift);
    // A toolbar was docked, floated or turned.
    void bandsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CommandBand;
    QFont effectiveFont() const;
    void applyFont();
    void applyFont(QWidget *widget, const QFont &font) const;
    void wireTool(CommandTool *tool);
    void wrapRows();
    int widthForRows(QToolBar *toolBar) const;
    bool widthChanges(QToolBar *toolBar) const;
    // The least width the toolkit gives a toolbar on a row that lacks the room.
    static int leastWidth(QToolBar *toolBar);
    // Where each band's tools go over further rows for the room there is; true when a band's
    // rows changed.
    bool wrapTools(int room);
    // The band's continuations in use, each on a row of its own right below the band's
    // toolbar (or the continuation before it), shown while the band shows.
    void placeContinuations(CommandBand &band);

    QMainWindow *m_window;
    std::vector<std::unique_ptr<CommandBand>> m_bands;
    // The rows recalcLayout() last put in the window: each docked toolbar in order with its
    // area and whether it starts a row. Equal rows are not laid out again.
    struct Placed {
        QToolBar *toolBar;
        Qt::ToolBarArea area;
        bool rowStart;
        bool operator==(const Placed &) const = default;
    };
    std::vector<Placed> m_placed;
    // The toolbars before which wrapRows() put a row break of its own.
    QList<QPointer<QToolBar>> m_wrapped;
    bool m_rowsWrap = false;
    bool m_toolsWrap = false;
    bool m_wrapping = false;
    QFont m_font;
    KeyPressFilter m_keyPressFilter;
    int m_menuFontSelector = 0;
};

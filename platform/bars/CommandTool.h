#pragma once

#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QWidgetAction;
class CommandBand;

// One tool of a band: a menu entry, a toolbar button, a combo box, a separator or a hosted
// widget. The tool keeps its own state and mirrors it onto the QAction (and combo box or
// hosted widget) that its band shows.
class CommandTool : public QObject
{
    Q_OBJECT
public:
    enum Type { Button = 0, ComboBox = 2, Separator = 5, HostedControl = 6 };

    // A free-standing tool, filled by its caller and then inserted into a band's tools
    // (each insert makes a copy, so the same tool can be filled anew and inserted again).
    static std::unique_ptr<CommandTool> create();
    ~CommandTool() override;

    // Copies every property, the combo list and the selection of other (not its band).
    void copyFrom(const CommandTool &other);

    CommandBand *band() const { return m_band; }

    int identifier() const { return m_identifier; }
    void setIdentifier(int id) { m_identifier = id; }
    const QString &key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &text);
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    QString category() const { return m_category; }
    void setCategory(const QString &text) { m_category = text; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool checked() const { return m_checked; }
    void setChecked(bool on);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    int type() const { return m_type; }
    void setType(int type);
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant &tag) { m_tag = tag; }
    // Picture slots: slot 0 is what the entry shows; the others are kept for their users.
    QIcon picture(int slot) const { return m_pictures.value(slot); }
    void setPicture(int slot, const QIcon &icon);
    // A widget shown in place of a button (type HostedControl); nullptr detaches it, and
    // the detached widget goes back to having no parent.
    QWidget *hostedControl() const { return m_hosted; }
    void setHostedControl(QWidget *widget);
    // Width in pixels of a combo box or hosted control; 0 for its natural width.
    int width() const { return m_width; }
    void setWidth(int pixels);
    // A combo box of a width that gives way down to this width when its toolbar's row lacks
    // the room; 0: it keeps its width.
    int leastWidth() const { return m_leastWidth; }
    void setLeastWidth(int pixels);
    // A combo box that fits its entries is at least its width, and never narrower than its
    // widest entry needs in the font it shows them in.
    bool fitsEntries() const { return m_fitsEntries; }
    void setFitsEntries(bool on);
    // A menu entry that opens another band of the same control as its sub-menu.
    QString subBand() const { return m_subBand; }
    void setSubBand(const QString &bandName);
    // On a toolbar, a tool with a sub-band runs its own command on a click of the button and
    // opens the sub-band on a click of its arrow; a menu-only tool opens it on any click.
    bool menuOnly() const { return m_menuOnly; }
    void setMenuOnly(bool on);

    // Combo box (type ComboBox). Positions count from 0; -1 is no entry.
    bool editable() const { return m_editable; }
    void setEditable(bool on);
    QString text() const;
    void setText(const QString &text);
    int listIndex() const;
    void setListIndex(int index);
    int listCount() const;
    QString listText(int index) const;
    int itemData(int index) const;
    void setItemData(int index, int data);
    void clearList();
    void addItem(const QString &text, int data = 0);

    // What the band shows; created on first use.
    QAction *action();
    // The action when it has been made, nullptr before (nothing is made here).
    QAction *madeAction() const { return m_action; }
    QComboBox *comboBox() const { return m_combo; }

signals:
    void clicked(CommandTool *tool);
    void comboChosen(CommandTool *tool);
    // A combo tool took or lost the keyboard focus.
    void gotFocus(CommandTool *tool);
    void lostFocus(CommandTool *tool);
    // A key went down in a combo tool: its code (Enter 13, Backspace 8, Escape 27, else the
    // Qt key) and the modifiers held.
    void keyDown(CommandTool *tool, int keyCode, Qt::KeyboardModifiers shift);

protected:
    // Typed characters of a combo tool pass the bar's key filter.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filtersKeys();
    std::function<bool(QChar)> admittedCharacter();

private:
    friend class CommandTools;
    CommandTool();
    void attach(CommandBand *band) { m_band = band; }
    void rebuildAction();
    void applyToAction();
    QComboBox *ensureCombo();
    void applyWidth();

    CommandBand *m_band = nullptr;
    int m_identifier = 0;
    QString m_key, m_caption, m_toolTip, m_description, m_category, m_subBand;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_checkable = false;
    bool m_visible = true;
    bool m_editable = true;
    bool m_menuOnly = false;
    bool m_fitsEntries = false;
    int m_type = Button;
    int m_width = 0;
    int m_leastWidth = 0;
    QVariant m_tag;
    QMap<int, QIcon> m_pictures;
    QPointer<QWidget> m_hosted;
    QAction *m_action = nullptr;
    QComboBox *m_combo = nullptr;      // owned by the widget action or by this tool
    QPointer<QWidget> m_holder;        // container of a hosted widget
};

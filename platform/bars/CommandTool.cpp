#include "platform/bars/CommandTool.h"

#include "platform/ui/FilteredField.h"

#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidgetAction>

using automation::AutomationError;

namespace {

// A combo tool's box. One that fits its entries is as wide as the widest of them needs
// (taken again as entries come and go and as its font changes), at least its least width.
class ToolComboBox : public QComboBox
{
public:
    void fitEntries(bool on, int leastWidth)
    {
        if (on == m_fits && leastWidth == m_least)
            return;
        if (on != m_fits) {
            setSizeAdjustPolicy(on ? AdjustToContents : AdjustToContentsOnFirstShow);
            QSizePolicy policy = sizePolicy();
            policy.setHorizontalPolicy(on ? QSizePolicy::Fixed : QSizePolicy::Preferred);
            setSizePolicy(policy);
        }
        m_fits = on;
        m_least = leastWidth;
        updateGeometry();
    }

    // A box of a width that gives way: it asks for that width, and takes less (down to its
    // minimum width) when its toolbar lacks the room. 0: the box's own width.
    void askForWidth(int width)
    {
        if (width == m_asked)
            return;
        m_asked = width;
        updateGeometry();
    }

    QSize sizeHint() const override { return widened(QComboBox::sizeHint()); }
    QSize minimumSizeHint() const override { return widened(QComboBox::minimumSizeHint()); }

private:
    // The toolkit's size hint of a box that adjusts to its entries is the widest entry's
    // (and taken again as entries come); its minimum is kept from the box's first use.
    QSize widened(QSize size) const
    {
        if (m_fits)
            size.setWidth(qMax(m_least, QComboBox::sizeHint().width()));
        else if (m_asked > 0)
            size.setWidth(m_asked);
        return size;
    }

    bool m_fits = false;
    int m_least = 0;
    int m_asked = 0;
};

} // namespace

CommandTool::CommandTool() = default;

CommandTool::~CommandTool()
{
    // A hosted widget belongs to its caller: it leaves before the holder goes.
    if (m_hosted && m_holder && m_hosted->parent() == m_holder)
        m_hosted->setParent(nullptr);
    // The widget action owns the combo box and the holder.
    delete m_action;
}

std::unique_ptr<CommandTool> CommandTool::create()
{
    return std::unique_ptr<CommandTool>(new CommandTool);
}

void CommandTool::copyFrom(const CommandTool &other)
{
    m_identifier = other.m_identifier;
    m_key = other.m_key;
    m_category = other.m_category;
    m_tag = other.m_tag;
    m_width = other.m_width;
    m_fitsEntries = other.m_fitsEntries;
    m_leastWidth = other.m_leastWidth;
    m_editable = other.m_editable;
    m_subBand = other.m_subBand;
    m_menuOnly = other.m_menuOnly;
    setType(other.m_type);
    setCaption(other.m_caption);
    setToolTip(other.m_toolTip);
    setDescription(other.m_description);
    setEnabled(other.m_enabled);
    m_checkable = other.m_checkable;
    setChecked(other.m_checked);
    setVisible(other.m_visible);
    for (auto it = other.m_pictures.cbegin(); it != other.m_pictures.cend(); ++it)
        setPicture(it.key(), it.value());
    if (m_type == ComboBox && other.m_combo) {
        clearList();
        for (int i = 0; i < other.listCount(); ++i)
            addItem(other.listText(i), other.itemData(i));
        setListIndex(other.listIndex());
        setText(other.text());
    }
    if (m_type == HostedControl)
        setHostedControl(other.m_hosted);
}

QAction *CommandTool::action()
{
    if (!m_action)
        rebuildAction();
    return m_action;
}

void CommandTool::rebuildAction()
{
    if (m_hosted && m_holder && m_hosted->parent() == m_holder)
        m_hosted->setParent(nullptr);
    delete m_action; // takes a combo box or holder with it
    m_action = nullptr;
    m_combo = nullptr;
    m_holder = nullptr;
    if (m_type == ComboBox) {
        auto *wa = new QWidgetAction(this);
        m_combo = new ToolComboBox;
        m_combo->setEditable(m_editable);
        m_combo->setInsertPolicy(QComboBox::NoInsert);
        applyWidth();
        connect(m_combo, &QComboBox::activated, this, [this](int) { emit comboChosen(this); });
        m_combo->installEventFilter(this);
        if (QLineEdit *edit = m_combo->lineEdit())
            edit->installEventFilter(this);
        wa->setDefaultWidget(m_combo);
        m_action = wa;
    } else if (m_type == HostedControl) {
        auto *wa = new QWidgetAction(this);
        m_holder = new QWidget;
        auto *layout = new QHBoxLayout(m_holder);
        layout->setContentsMargins(0, 0, 0, 0);
        if (m_hosted)
            layout->addWidget(m_hosted);
        wa->setDefaultWidget(m_holder);
        m_action = wa;
    } else {
        m_action = new QAction(this);
        m_action->setSeparator(m_type == Separator);
        connect(m_action, &QAction::triggered, this, [this]() { emit clicked(this); });
    }
    applyToAction();
    if (m_band)
        m_band->actionMade(this);
}

void CommandTool::applyToAction()
{
    if (!m_action)
        return;
    m_action->setText(m_caption);
    m_action->setToolTip(m_toolTip.isEmpty() ? m_caption : m_toolTip);
    m_action->setStatusTip(m_description);
    m_action->setEnabled(m_enabled);
    m_action->setCheckable(m_checkable);
    m_action->setChecked(m_checked);
    m_action->setVisible(m_visible);
    m_action->setIcon(m_pictures.value(0));
    if (m_combo)
        m_combo->setToolTip(m_toolTip);
}

void CommandTool::setCaption(const QString &caption)
{
    m_caption = caption;
    applyToAction();
}

void CommandTool::setToolTip(const QString &text)
{
    m_toolTip = text;
    applyToAction();
}

void CommandTool::setDescription(const QString &text)
{
    m_description = text;
    applyToAction();
}

void CommandTool::setEnabled(bool on)
{
    m_enabled = on;
    applyToAction();
}

void CommandTool::setChecked(bool on)
{
    m_checked = on;
    if (on)
        m_checkable = true;
    applyToAction();
}

void CommandTool::setVisible(bool on)
{
    m_visible = on;
    applyToAction();
}

void CommandTool::setType(int type)
{
    if (type != Button && type != ComboBox && type != Separator && type != HostedControl)
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    if (type == m_type)
        return;
    m_type = type;
    if (m_action)
        rebuildAction();
}

void CommandTool::setPicture(int slot, const QIcon &icon)
{
    m_pictures.insert(slot, icon);
    applyToAction();
}

void CommandTool::setHostedControl(QWidget *widget)
{
    if (m_hosted && m_hosted != widget && m_hosted->parent() == m_holder) {
        m_hosted->hide();
        m_hosted->setParent(nullptr);
    }
    m_hosted = widget;
    if (widget && m_holder)
        m_holder->layout()->addWidget(widget);
}

void CommandTool::setWidth(int pixels)
{
    m_width = pixels;
    applyWidth();
}

void CommandTool::setLeastWidth(int pixels)
{
    m_leastWidth = pixels;
    applyWidth();
}

void CommandTool::setFitsEntries(bool on)
{
    m_fitsEntries = on;
    applyWidth();
}

void CommandTool::applyWidth()
{
    QWidget *w = m_combo ? static_cast<QWidget *>(m_combo) : m_holder.data();
    if (!w)
        return;
    const bool fits = m_combo && m_fitsEntries;
    const bool givesWay = m_combo && !fits && m_width > 0 && m_leastWidth > 0 && m_leastWidth < m_width;
    if (givesWay) {
        w->setMinimumWidth(m_leastWidth);
        w->setMaximumWidth(m_width);
    } else if (m_width > 0 && !fits) {
        w->setFixedWidth(m_width);
    } else {
        w->setMinimumWidth(0);
        w->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (m_combo) {
        auto *combo = static_cast<ToolComboBox *>(m_combo);
        combo->fitEntries(fits, m_width);
        combo->askForWidth(givesWay ? m_width : 0);
    }
}

void CommandTool::setSubBand(const QString &bandName)
{
    m_subBand = bandName;
    if (m_band)
        m_band->refresh();
}

void CommandTool::setMenuOnly(bool on)
{
    m_menuOnly = on;
    if (m_band)
        m_band->refresh();
}

void CommandTool::setEditable(bool on)
{
    m_editable = on;
    if (m_combo) {
        m_combo->setEditable(on);
        if (QLineEdit *edit = m_combo->lineEdit())
            edit->installEventFilter(this);
    }
}

QComboBox *CommandTool::ensureCombo()
{
    if (m_type != ComboBox)
        throw AutomationError(automation::Errors::NotSupported);
    action();
    return m_combo;
}

QString CommandTool::text() const
{
    if (m_type != ComboBox)
        return m_caption;
    auto *combo = const_cast<CommandTool *>(this)->ensureCombo();
    return combo->currentText();
}

void CommandTool::setText(const QString &text)
{
    if (m_type != ComboBox) {
        setCaption(text);
        return;
    }
    auto *combo = ensureCombo();
    if (combo->isEditable()) {
        combo->setEditText(text);
    } else {
        // A drop-down list shows only its entries: the text selects the entry it names.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    }
}

int CommandTool::listIndex() const
{
    return const_cast<CommandTool *>(this)->ensureCombo()->currentIndex();
}

void CommandTool::setListIndex(int index)
{
    auto *combo = ensureCombo();
    if (index < -1 || index >= combo->count())
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    combo->setCurrentIndex(index);
}

int CommandTool::listCount() const
{
    return const_cast<CommandTool *>(this)->ensureCombo()->count();
}

QString CommandTool::listText(int index) const
{
    auto *combo = const_cast<CommandTool *>(this)->ensureCombo();
    if (index < 0 || index >= combo->count())
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    return combo->itemText(index);
}

int CommandTool::itemData(int index) const
{
    auto *combo = const_cast<CommandTool *>(this)->ensureCombo();
    if (index < 0 || index >= combo->count())
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    return combo->itemData(index).toInt();
}

void CommandTool::setItemData(int index, int data)
{
    auto *combo = ensureCombo();
    if (index < 0 || index >= combo->count())
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    combo->setItemData(index, data);
}

void CommandTool::clearList()
{
    auto *combo = ensureCombo();
    const QString kept = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    if (combo->isEditable())
        combo->setEditText(kept);
}

void CommandTool::addItem(const QString &text, int data)
{
    auto *combo = ensureCombo();
    const int before = combo->currentIndex();
    const QString kept = combo->currentText();
    combo->addItem(text, data);
    if (before < 0) {
        // A new entry never selects itself: the list only gains an entry.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(kept);
    }
}

// The bar filters what is typed into this box, and lets Backspace through: the box takes
// the editing keys of any text box. (A box whose filter drops every key stays as it is.)
bool CommandTool::filtersKeys()
{
    CommandBar *bar = m_band ? m_band->bar() : nullptr;
    return bar && bar->keyPressFilter() && bar->keyPressFilter()(this, 8) == 8;
}

// The bar's key filter as a rule for pasted text: a character it keeps as it is.
ui::AdmitsCharacter CommandTool::admittedCharacter()
{
    const QPointer<CommandTool> self(this);
    return [self](QChar c) {
        CommandBar *bar = self && self->m_band ? self->m_band->bar() : nullptr;
        return bar && bar->keyPressFilter() && bar->keyPressFilter()(self, c.unicode()) == c.unicode();
    };
}

bool CommandTool::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: the filter also sees events of a box being destroyed, whose
    // members can no longer be called.
    if (event->type() == QEvent::ContextMenu && m_combo && watched == m_combo->lineEdit() && filtersKeys()) {
        // The box's menu pastes what the key filter lets through.
        return *ui::filteredFieldEvent(m_combo->lineEdit(), event, admittedCharacter());
    }
    if (watched != m_combo)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        emit gotFocus(this);
        break;
    case QEvent::FocusOut:
        emit lostFocus(this);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        int code = key->key();
        if (code == Qt::Key_Return || code == Qt::Key_Enter)
            code = 13;
        else if (code == Qt::Key_Backspace)
            code = 8;
        else if (code == Qt::Key_Escape)
            code = 27;
        QPointer<CommandTool> self(this);
        emit keyDown(this, code, key->modifiers());
        if (!self)
            return true;
        // Editing keys pass; a paste keeps what the filter lets through.
        if (filtersKeys()) {
            if (const std::optional<bool> handled =
                    ui::filteredFieldEvent(m_combo->lineEdit(), event, admittedCharacter()))
                return *handled;
        }
        // One typed character: the filter may drop it (0) or put another in its place.
        const QString text = key->text();
        CommandBar *bar = m_band ? m_band->bar() : nullptr;
        if (text.size() != 1 || !bar || !bar->keyPressFilter())
            break;
        const int typed = text.at(0).unicode();
        const int kept = bar->keyPressFilter()(this, typed);
        if (kept == typed)
            break;
        if (kept > 0) {
            QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers(), QString(QChar(kept)));
            m_combo->removeEventFilter(this);
            QCoreApplication::sendEvent(m_combo, &replaced);
            if (self && m_combo)
                m_combo->installEventFilter(this);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

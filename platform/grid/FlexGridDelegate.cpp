/*
 * Creates, fills, commits and drops the grid's cell editors and toggles its check boxes, raising
 * the grid's edit signals around each change. A text edit runs from createEditor through
 * setEditorData to setModelData, if it is committed, and destroyEditor; m_open lists the editors
 * in between. Check boxes go through editorEvent instead and open no editor. View indexes count
 * data cells from 0, so the fixed row and column are added for the grid: index (2, 0) is grid cell
 * (3, 1).
 */
#include "platform/grid/FlexGridDelegate.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QComboBox>
#include <QLineEdit>

FlexGridDelegate::FlexGridDelegate(FlexGrid &grid)
    : QStyledItemDelegate(&grid)
    , m_grid(grid)
{
}

bool FlexGridDelegate::vetoed(const QModelIndex &index) const
{
    // A handler answers through the pointer while the signal runs, so it must be connected
    // directly. With no handler cancel stays false and the edit goes ahead.
    bool cancel = false;
    emit m_grid.beforeEdit(index.row() + FlexGrid::fixedRows(), index.column() + FlexGrid::fixedCols(),
                           &cancel);
    return cancel;
}

bool FlexGridDelegate::isBoolean(const QModelIndex &index) const
{
    return m_grid.columnKind(index.column() + FlexGrid::fixedCols()) == FlexGrid::BooleanColumn;
}

// A Boolean cell shows its box, drawn from its text, and no text.
void FlexGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The formatted text is for painting; setEditorData reads the model's own text.
    if (!isBoolean(index)) {
        option->text = m_grid.displayText(index.row() + FlexGrid::fixedRows(), index.column() + FlexGrid::fixedCols());
        return;
    }
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = FlexGrid::isTrueText(index.data(Qt::DisplayRole).toString()) ? Qt::Checked
                                                                                       : Qt::Unchecked;
    option->text.clear();
}

QWidget *FlexGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // vetoed comes last, so that beforeEdit is raised only for an editable cell that takes an
    // editor.
    if (!m_grid.isEditable() || isBoolean(index) || vetoed(index))
        return nullptr;
    const int row = index.row() + FlexGrid::fixedRows();
    const int col = index.column() + FlexGrid::fixedCols();
    QWidget *editor = nullptr;
    if (const QStringList items = m_grid.columnList(col); !items.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->addItems(items);
        editor = box;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    if (editor) {
        // x holds the column and y the row: row 3, column 1 is stored as QPoint(1, 3).
        editor->setProperty("flexGridCell", QPoint(col, row));
        editor->installEventFilter(&m_grid);
        m_open.append(editor);
    }
    return editor;
}

void FlexGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Taken off the list before the base class disposes of the widget, so isOpen already answers
    // false to later requests. The second call clears entries whose widget was deleted some other
    // way.
    m_open.removeAll(editor);
    m_open.removeAll(nullptr);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool FlexGridDelegate::isOpen(const QWidget *editor) const
{
    return editor && m_open.contains(editor);
}

void FlexGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int at = box->findText(index.data(Qt::DisplayRole).toString());
        box->setCurrentIndex(at < 0 ? 0 : at);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void FlexGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    const int row = index.row() + FlexGrid::fixedRows();
    const int col = index.column() + FlexGrid::fixedCols();
    // Read before the model is written, so that cellChanged follows only a real difference: "5"
    // edited to "5" raises afterEdit alone.
    const QString before = m_grid.text(row, col);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // A line editor's text is put to validateEdit; a list choice is written without it. On
        // cancel nothing is written and no afterEdit follows.
        bool cancel = false;
        emit m_grid.validateEdit(row, col, line->text(), &cancel);
        if (cancel)
            return;
    }
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
    emit m_grid.afterEdit(row, col);
    if (m_grid.text(row, col) != before)
        emit m_grid.cellChanged(row, col);
}

bool FlexGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (isBoolean(index)) {
        if (!togglesCheck(event, option, index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (!m_grid.isEditable() || vetoed(index))
            return true;
        const int row = index.row() + FlexGrid::fixedRows();
        const int col = index.column() + FlexGrid::fixedCols();
        // "-1" and "True" both become "0", and "0" becomes "-1". The truth flips each time, so
        // cellChanged needs no comparison.
        m_grid.setText(row, col, FlexGrid::isTrueText(m_grid.text(row, col)) ? QStringLiteral("0")
                                                                             : QStringLiteral("-1"));
        emit m_grid.afterEdit(row, col);
        emit m_grid.cellChanged(row, col);
        return true;
    }
    if (!index.data(Qt::CheckStateRole).isValid() || !togglesCheck(event, option, index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!m_grid.isEditable() || vetoed(index))
        return true;
    // The base class does this toggle and may refuse it, depending on the item's flags, so
    // afterEdit waits for a changed state. The text is untouched, hence no cellChanged.
    const QVariant before = index.data(Qt::CheckStateRole);
    const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
    if (index.data(Qt::CheckStateRole) != before)
        emit m_grid.afterEdit(index.row() + FlexGrid::fixedRows(), index.column() + FlexGrid::fixedCols());
    return handled;
}

// Whether the event is one that toggles the cell's check box: a click released on the box,
// or the space key.
bool FlexGridDelegate::togglesCheck(QEvent *event, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // The style places a check box only for an option that has HasCheckIndicator, so a copy is
    // filled in by initStyleOption before asking for the rectangle.
    QStyleOptionViewItem viewOption(option);
    initStyleOption(&viewOption, index);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &viewOption, widget);
    return box.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
}

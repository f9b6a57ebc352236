#include "platform/grid/FlexGridDelegate.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QLineEdit>

FlexGridDelegate::FlexGridDelegate(FlexGrid &grid)
    : QStyledItemDelegate(&grid)
    , m_grid(grid)
{
}

bool FlexGridDelegate::vetoed(const QModelIndex &index) const
{
    bool cancel = false;
    emit m_grid.beforeEdit(index.row() + FlexGrid::fixedRows(), index.column() + FlexGrid::fixedCols(),
                           &cancel);
    return cancel;
}

QWidget *FlexGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (!m_grid.isEditable() || vetoed(index))
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void FlexGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    const int row = index.row() + FlexGrid::fixedRows();
    const int col = index.column() + FlexGrid::fixedCols();
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        bool cancel = false;
        emit m_grid.validateEdit(row, col, line->text(), &cancel);
        if (cancel)
            return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
    emit m_grid.afterEdit(row, col);
}

bool FlexGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.data(Qt::CheckStateRole).isValid() || !togglesCheck(event, option, index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!m_grid.isEditable() || vetoed(index))
        return true;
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
    QStyleOptionViewItem viewOption(option);
    initStyleOption(&viewOption, index);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &viewOption, widget);
    return box.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
}

/*
 * Passes the closing and committing of cell editors on to QTableWidget only while the delegate
 * still lists the editor, so a late request does nothing.
 */
#include "platform/grid/FlexGridTable.h"

#include "platform/grid/FlexGridDelegate.h"

FlexGridTable::FlexGridTable(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
}

void FlexGridTable::setDelegate(FlexGridDelegate *delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

bool FlexGridTable::isOpen(QWidget *editor) const
{
    // Until setDelegate has run, every editor counts as open.
    return !m_delegate || m_delegate->isOpen(editor);
}

void FlexGridTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (isOpen(editor))
        QTableWidget::closeEditor(editor, hint);
}

void FlexGridTable::commitData(QWidget *editor)
{
    if (isOpen(editor))
        QTableWidget::commitData(editor);
}

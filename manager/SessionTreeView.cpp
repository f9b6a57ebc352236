/*
 * Shows the session tree and leaves its decisions to callbacks: what a drag carries, whether a
 * label may be edited and whether the new text is accepted. StartLabelEdit opens the editor, and
 * LabelDelegate asks labelEdited before it writes the text to the node. An unset labelEditStarting
 * or labelEdited counts as consent, while an unset dragData means no drag.
 */
#include "manager/SessionTreeView.h"
#include "platform/ui/ModalWait.h"

#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// Hands the edited text to the view's labelEdited before the node takes it.
class LabelDelegate : public QStyledItemDelegate
{
public:
    explicit LabelDelegate(SessionTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Remembered for labelEditor. The QPointer becomes null by itself if the editor is deleted
        // by another way than destroyEditor.
        m_editor = editor;
        return editor;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        QTreeWidgetItem *node = m_view->itemFromIndex(index);
        if (!line || !node)
            return;
        // An unchanged label ends the edit without asking labelEdited, so no rename is tried.
        if (line->text() == node->text(0))
            return;
        if (m_view->labelEdited && !m_view->labelEdited(node, line->text()))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    mutable QPointer<QWidget> m_editor;

private:
    SessionTreeView *m_view;
};

} // namespace

SessionTreeView::SessionTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new LabelDelegate(this));
}

void SessionTreeView::StartLabelEdit(QTreeWidgetItem *node)
{
    if (!node || (labelEditStarting && !labelEditStarting(node)))
        return;
    // Nodes become editable only here, because editItem does nothing on a node without this flag.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    editItem(node);
}

QWidget *SessionTreeView::labelEditor() const
{
    // The cast relies on the delegate set in the constructor; no other kind may be installed.
    return static_cast<LabelDelegate *>(itemDelegate())->m_editor;
}

void SessionTreeView::startDrag(Qt::DropActions)
{
    QMimeData *data = dragData ? dragData() : nullptr;
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    const ui::ModalWait wait;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

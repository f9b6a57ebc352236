#pragma once

#include <QTreeWidget>

#include <functional>

class QMimeData;

// The session tree's view: a QTreeWidget whose drags carry what dragData answers for the
// selected node, offered for copying only (a drag with no data does not start), and whose
// labels are edited only when StartLabelEdit asks for it.
class SessionTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit SessionTreeView(QWidget *parent = nullptr);

    std::function<QMimeData *()> dragData;
    // Asked before a label edit begins: false cancels it.
    std::function<bool(QTreeWidgetItem *)> labelEditStarting;
    // Given the edited node and the new text when an edit ends: false keeps the old label.
    std::function<bool(QTreeWidgetItem *, const QString &)> labelEdited;

    // Opens the label editor on node (unless labelEditStarting refuses).
    void StartLabelEdit(QTreeWidgetItem *node);
    // The open label editor, nullptr when none.
    QWidget *labelEditor() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

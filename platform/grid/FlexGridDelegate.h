#pragma once

#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

class FlexGrid;

// Opens and closes the cell editors of a FlexGrid, asking its edit events first.
class FlexGridDelegate : public QStyledItemDelegate
{
public:
    explicit FlexGridDelegate(FlexGrid &grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    // An editor this delegate made and the view has not let go of yet.
    bool isOpen(const QWidget *editor) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool vetoed(const QModelIndex &index) const;
    bool isBoolean(const QModelIndex &index) const;
    bool togglesCheck(QEvent *event, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const;

    FlexGrid &m_grid;
    mutable QList<QPointer<QWidget>> m_open;
};

#pragma once

#include <QTableWidget>

class FlexGridDelegate;

// The table inside a FlexGrid. It closes (and takes the text of) only the editors its
// delegate has open: an Enter in an editor asks for its close on a later turn, and the
// editor may have closed before then, as it lost the keyboard to what that Enter did.
class FlexGridTable : public QTableWidget
{
    Q_OBJECT
public:
    FlexGridTable(int rows, int columns, QWidget *parent);

    void setDelegate(FlexGridDelegate *delegate);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;

private:
    bool isOpen(QWidget *editor) const;

    FlexGridDelegate *m_delegate = nullptr;
};

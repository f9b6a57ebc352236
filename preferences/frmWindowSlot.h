/*
 * Asks for a slot, a name and what to keep, then hands them to SaveWindowSlot when OK is pressed.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Names a window-layout slot and saves the main window's layout into it.
class frmWindowSlot : public QDialog
{
    Q_OBJECT
public:
    explicit frmWindowSlot(QWidget *parent = nullptr);

    // Selects slot index (1 to 5); 0 selects none.
    void setIndex(qint16 index);

    QComboBox *comboSlot() const { return m_comboSlot; }
    QLineEdit *txtName() const { return m_txtName; }
    QCheckBox *chkPosition() const { return m_chkPosition; }
    QCheckBox *chkSize() const { return m_chkSize; }
    QPushButton *cmdSave() const { return m_cmdSave; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // position is the combo box row, 0 to 4 for slots 1 to 5, or -1 for none, which empties the
    // name.
    void slotChosen(int position);
    void save();

    // The controls are Qt children of the dialog or its group box, which delete them.
    QComboBox *m_comboSlot;
    QLineEdit *m_txtName;
    QCheckBox *m_chkPosition;
    QCheckBox *m_chkSize;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
};

#pragma once

#include "dvUILibrary/ItemDialog.h"

class QComboBox;

namespace dvUILibrary {

// An item of a combo box (frmCombo, frmComboEdit): a drop-down list, where only an item
// can be picked, or a drop-down combo with an edit field, where any text can be typed.
class ComboDialog : public ItemDialog
{
    Q_OBJECT
public:
    enum class Kind { List, Edit };

protected:
    explicit ComboDialog(Kind kind);

    void addItems(const QStringList &items) override;
    void setText(const QString &text) override;
    QString text() const override;

private:
    QComboBox *cboList;
};

} // namespace dvUILibrary

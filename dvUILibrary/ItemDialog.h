#pragma once

#include "dvUILibrary/ValueDialog.h"

#include <QStringList>

namespace dvUILibrary {

// One item of a list (frmList, frmCombo, frmComboEdit): the items are the pieces of List
// split at every "," (untrimmed; an empty List gives none), and the control starts at the
// text of Default. OK gives the control's text.
class ItemDialog : public ValueDialog
{
    Q_OBJECT
protected:
    using ValueDialog::ValueDialog;

    void initializeControl() override;
    void acceptValue() override;

    virtual void addItems(const QStringList &items) = 0;
    // In a list: selects the first item whose whole text equals text (letter case
    // included), nothing when none does. In an edit field: shows text.
    virtual void setText(const QString &text) = 0;
    // The selected item's text (empty when none is selected), or the edit field's text.
    virtual QString text() const = 0;
};

} // namespace dvUILibrary

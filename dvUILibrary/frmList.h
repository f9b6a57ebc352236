#pragma once

#include "dvUILibrary/ItemDialog.h"

class QListWidget;

namespace dvUILibrary {

// Asks for one item of a list box; OK is enabled only while an item is selected.
class frmList : public ItemDialog
{
    Q_OBJECT
public:
    frmList();

protected:
    void addItems(const QStringList &items) override;
    void setText(const QString &text) override;
    QString text() const override;

private:
    void lstBox_Click();

    QListWidget *lstBox;
};

} // namespace dvUILibrary

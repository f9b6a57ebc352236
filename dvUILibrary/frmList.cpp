#include "dvUILibrary/frmList.h"

#include <QListWidget>
#include <QPushButton>

namespace dvUILibrary {

frmList::frmList() : ItemDialog({{4680, 3840}, {120, 0, 4455, 3255}, 3360})
{
    lstBox = new QListWidget(Frame1);
    lstBox->setObjectName(QStringLiteral("lstBox"));
    lstBox->setGeometry(pixels(QRect(120, 480, 4095, 2595)));
    lstBox->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lstBox, &QListWidget::itemSelectionChanged, this, &frmList::lstBox_Click);
    cmdOK->setEnabled(false);
    setTabOrder({cmdCancel, cmdOK, lstBox});
}

void frmList::addItems(const QStringList &items)
{
    lstBox->addItems(items);
}

void frmList::setText(const QString &text)
{
    const QList<QListWidgetItem *> found = lstBox->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        lstBox->clearSelection();
    else
        lstBox->setCurrentItem(found.first());
}

QString frmList::text() const
{
    const QList<QListWidgetItem *> selected = lstBox->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void frmList::lstBox_Click()
{
    cmdOK->setEnabled(!lstBox->selectedItems().isEmpty());
}

} // namespace dvUILibrary

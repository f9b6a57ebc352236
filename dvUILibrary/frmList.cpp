/*
 * Fills a list box, selects the item that equals a given text and gives back the selected item's
 * text. Each change of selection, by the user or by setText, passes through lstBox_Click, which
 * switches OK.
 */
#include "dvUILibrary/frmList.h"

#include <QListWidget>
#include <QPushButton>

namespace dvUILibrary {

frmList::frmList() : ItemDialog()
{
    lstBox = new QListWidget(Frame1);
    lstBox->setObjectName(QStringLiteral("lstBox"));
    addToFrame(lstBox, 1);
    lstBox->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lstBox, &QListWidget::itemSelectionChanged, this, &frmList::lstBox_Click);
    // Nothing is selected yet, and the signal comes only with a change, so OK must start disabled
    // by hand.
    cmdOK->setEnabled(false);
    setTabOrder({cmdCancel, cmdOK, lstBox});
}

void frmList::addItems(const QStringList &items)
{
    lstBox->addItems(items);
}

void frmList::setText(const QString &text)
{
    // "apple" does not select "Apple"; among equal items the first one is taken.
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

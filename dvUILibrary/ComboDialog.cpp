/*
 * Runs one combo box either as a pick-only list or as an edit field; the methods ask isEditable to
 * tell which. Items must be added before setText is called, since the list form searches them for
 * the text.
 */
#include "dvUILibrary/ComboDialog.h"

#include <QComboBox>
#include <QPushButton>

namespace dvUILibrary {

ComboDialog::ComboDialog(Kind kind) : cboList(new QComboBox(Frame1))
{
    cboList->setObjectName(QStringLiteral("cboList"));
    addToFrame(cboList);
    if (kind == Kind::Edit) {
        cboList->setEditable(true);
        // Keeps Enter in the edit field from adding the typed text to the list.
        cboList->setInsertPolicy(QComboBox::NoInsert);
        setTabOrder({cmdOK, cmdCancel, cboList});
    } else {
        setTabOrder({cmdCancel, cmdOK, cboList});
    }
}

void ComboDialog::addItems(const QStringList &items)
{
    const QString edited = cboList->currentText();
    cboList->addItems(items);
    // Adding items selects the first one; the control keeps what it showed before.
    if (cboList->isEditable())
        cboList->setEditText(edited);
    else
        cboList->setCurrentIndex(-1);
}

void ComboDialog::setText(const QString &text)
{
    // In the list form findText gives -1 when nothing matches, and that index clears the
    // selection.
    if (cboList->isEditable())
        cboList->setEditText(text);
    else
        cboList->setCurrentIndex(cboList->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString ComboDialog::text() const
{
    if (!cboList->isEditable() && cboList->currentIndex() < 0)
        return QString();
    return cboList->currentText();
}

} // namespace dvUILibrary

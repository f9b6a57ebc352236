/*
 * Asks for a search text and a match-case choice and hands them back in FindText and
 * FindMatchCase. showModal copies the members into the controls, and the Find button copies them
 * back; closing empties FindText, which is how the caller sees a cancel.
 */
#include "session/display/frmFind.h"
#include "platform/ui/ModalWait.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// One hook shared by all dialogs, created on first use.
std::function<void(frmFind &)> &showHook()
{
    static std::function<void(frmFind &)> hook;
    return hook;
}

} // namespace

frmFind::frmFind(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(true);
    lblWhat = new QLabel(QStringLiteral("What:"), this);
    txtFind = new QLineEdit(this);
    chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdFind->setDefault(true);
    cmdFind->setEnabled(false);
    auto *layout = new QGridLayout(this);
    layout->addWidget(lblWhat, 0, 0);
    layout->addWidget(txtFind, 0, 1);
    layout->addWidget(cmdFind, 0, 2);
    layout->addWidget(chkMatchCase, 1, 1);
    layout->addWidget(cmdClose, 1, 2);
    connect(txtFind, &QLineEdit::textChanged, this, [this](const QString &text) { cmdFind->setEnabled(!text.isEmpty()); });
    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmFind::cmdClose_Click);
}

void frmFind::setShowHook(std::function<void(frmFind &)> hook)
{
    showHook() = std::move(hook);
}

void frmFind::showModal()
{
    // Clears an earlier Accepted, which the check after the hook would otherwise take for a new
    // one.
    setResult(Rejected);
    txtFind->setText(FindText);
    // textChanged does not fire when the text stays the same, so the button is set here too.
    cmdFind->setEnabled(!FindText.isEmpty());
    chkMatchCase->setChecked(FindMatchCase);
    if (showHook()) {
        // The hook may delete the dialog, so members are touched only if it still exists.
        const QPointer<frmFind> alive(this);
        showHook()(*this);
        if (alive && result() != Accepted)
            FindText.clear();
        return;
    }
    ui::execModal(*this);
}

void frmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtFind->selectAll();
    txtFind->setFocus();
}

void frmFind::cmdFind_Click()
{
    FindText = txtFind->text();
    FindMatchCase = chkMatchCase->isChecked();
    accept();
}

void frmFind::cmdClose_Click()
{
    FindText.clear();
    QDialog::reject();
}

// Escape arrives here and must clear FindText too. cmdClose_Click names QDialog::reject
// explicitly, which avoids endless recursion.
void frmFind::reject()
{
    cmdClose_Click();
}

#include "platform/lineview/LineViewStandardPrompts.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

bool LineViewStandardPrompts::askFindText(QWidget *parent, QByteArray &text, bool &matchCase)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Find"));
    auto *edit = new QLineEdit(QString::fromLatin1(text), &dialog);
    auto *caseBox = new QCheckBox(QStringLiteral("Match &case"), &dialog);
    caseBox->setChecked(matchCase);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *find = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    find->setDefault(true);
    find->setEnabled(!edit->text().isEmpty());
    QObject::connect(edit, &QLineEdit::textChanged, find,
                     [find](const QString &t) { find->setEnabled(!t.isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Find what:"), &dialog), 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(caseBox, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    edit->selectAll();
    if (dialog.exec() != QDialog::Accepted || edit->text().isEmpty())
        return false;
    // The view holds Latin-1 text; characters beyond it cannot occur in it.
    text = edit->text().toLatin1();
    matchCase = caseBox->isChecked();
    return true;
}

void LineViewStandardPrompts::showNotFound(QWidget *parent, const QByteArray &text)
{
    (void)parent;
    ui::prompts().msgBox(QStringLiteral("Cannot find \"%1\".").arg(QString::fromLatin1(text)),
                         ui::vbInformation, QStringLiteral("Find"));
}

bool LineViewStandardPrompts::setUpPrinter(QWidget *parent, QPrinter &printer, bool showDialog)
{
    if (!showDialog)
        return printer.isValid();
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

LineViewStandardPrompts &LineViewStandardPrompts::instance()
{
    static LineViewStandardPrompts prompts;
    return prompts;
}

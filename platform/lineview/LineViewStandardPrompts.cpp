/*
 * Answers the line view's questions with modal Qt dialogs. Finding and replacing share one dialog
 * that differs only in its title and a disabled extra field. The caller's search text, match-case
 * flag and line number serve as starting values and are written back only on acceptance, so a
 * cancelled dialog leaves them as they were.
 */
#include "platform/lineview/LineViewStandardPrompts.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// The find dialog; in replace mode it shows the replacement field disabled, since the view
// is read-only.
bool findDialog(QWidget *parent, QByteArray &text, bool &matchCase, bool replaceMode)
{
    // Lives on the stack and owns the widgets below as their parent, so they go with it on return.
    QDialog dialog(parent);
    dialog.setWindowTitle(replaceMode ? QStringLiteral("Replace") : QStringLiteral("Find"));
    auto *edit = new QLineEdit(QString::fromLatin1(text), &dialog);
    auto *caseBox = new QCheckBox(QStringLiteral("Match &case"), &dialog);
    caseBox->setChecked(matchCase);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *find = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    find->setDefault(true);
    // textChanged fires only on later edits, so the state for the initial text has to be set here.
    find->setEnabled(!edit->text().isEmpty());
    QObject::connect(edit, &QLineEdit::textChanged, find,
                     [find](const QString &t) { find->setEnabled(!t.isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Find what:"), &dialog), 0, 0);
    layout->addWidget(edit, 0, 1);
    if (replaceMode) {
        auto *replacement = new QLineEdit(&dialog);
        replacement->setEnabled(false);
        layout->addWidget(new QLabel(QStringLiteral("Replace with:"), &dialog), 1, 0);
        layout->addWidget(replacement, 1, 1);
    }
    // Row 1 stays empty in find mode, so the rows below keep the same numbers in both modes.
    layout->addWidget(caseBox, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    edit->selectAll();
    // An empty text counts as cancelled, whichever way the dialog was accepted.
    if (ui::execModal(dialog) != QDialog::Accepted || edit->text().isEmpty())
        return false;
    // The view holds Latin-1 text; characters beyond it cannot occur in it.
    text = edit->text().toLatin1();
    matchCase = caseBox->isChecked();
    return true;
}

} // namespace

bool LineViewStandardPrompts::askFindText(QWidget *parent, QByteArray &text, bool &matchCase)
{
    return findDialog(parent, text, matchCase, false);
}

bool LineViewStandardPrompts::askReplaceText(QWidget *parent, QByteArray &text, bool &matchCase)
{
    return findDialog(parent, text, matchCase, true);
}

bool LineViewStandardPrompts::askLineNumber(QWidget *parent, int lineCount, int &line)
{
    bool ok = false;
    // qMax keeps the range valid when lineCount is 0: it is then 1 to 1.
    const int chosen = QInputDialog::getInt(parent, QStringLiteral("Go To Line"),
                                            QStringLiteral("Line number (1 - %1):").arg(lineCount), line, 1,
                                            qMax(1, lineCount), 1, &ok);
    if (ok)
        line = chosen;
    return ok;
}

void LineViewStandardPrompts::showNotFound(QWidget *parent, const QByteArray &text)
{
    (void)parent;
    // The text goes in through a single arg call, so a "%1" typed by the user is shown as it is.
    ui::prompts().msgBox(QStringLiteral("Cannot find \"%1\".").arg(QString::fromLatin1(text)),
                         ui::vbInformation, QStringLiteral("Find"));
}

bool LineViewStandardPrompts::setUpPrinter(QWidget *parent, QPrinter &printer, bool showDialog)
{
    // Without a dialog nobody can pick another printer, so an invalid one cancels the print here.
    if (!showDialog)
        return printer.isValid();
    // The dialog writes the choices into the caller's printer, which is then used for the print.
    QPrintDialog dialog(&printer, parent);
    return ui::execModal(dialog) == QDialog::Accepted;
}

bool LineViewStandardPrompts::setUpPage(QWidget *parent, QPrinter &printer)
{
    // Paper, orientation and margins are stored in the given printer, so they last only as long as
    // the caller keeps that object.
    QPageSetupDialog dialog(&printer, parent);
    return ui::execModal(dialog) == QDialog::Accepted;
}

LineViewStandardPrompts &LineViewStandardPrompts::instance()
{
    // Created on the first call and kept until the program ends, so callers may hold the reference
    // but must not delete it.
    static LineViewStandardPrompts prompts;
    return prompts;
}

/*
 * Turns requests into modal Qt dialogs over the window owner() picks, and their results back into
 * the values Prompts.h defines. Dialogs built here run through execModal(), while those opened by
 * a static Qt function have a ModalWait around the call, so work given to afterWaits() or
 * releaseLater() is held back until the user has answered. The caller's output is written only
 * when the user accepts, so a cancelled dialog leaves it as it was.
 */
#include "platform/ui/QtPrompts.h"

#include "platform/ui/ModalWait.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// The window a box belongs to: the active one, or, while that is already hidden (a dialog
// that has just closed and goes once its caller returns would take the box along), the
// nearest window below it that still shows, else the program's main window.
QWidget *owner()
{
    QWidget *w = QApplication::activeWindow();
    // With no active window this returns null, and the box opens without a parent.
    if (!w || w->isVisible())
        return w;
    // Climbs from window to window through the parents; a hidden window without a parent ends the
    // climb with null and leaves the choice to the search below.
    while (w && !w->isVisible())
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (w)
        return w;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow *>(top))
            return top;
    return nullptr;
}

// Pairs a Qt button with the answer reported for it. The order in the lists matters: the request's
// default button is an index into them.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

QList<ButtonSpec> buttonsFor(int buttons)
{
    switch (buttons) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry},
                {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    // Takes vbOKOnly and the unassigned values 6 and 7, so the list is never empty and
    // messageBox() can index it.
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtPrompts::messageBox(const MessageBoxRequest &request)
{
    QMessageBox box(iconFor(request.icon()), request.title, request.text, QMessageBox::NoButton,
                    owner());
    const QList<ButtonSpec> specs = buttonsFor(request.buttons());
    for (const ButtonSpec &s : specs)
        box.addButton(s.button);
    // Held to the last button, as a style can name one the box lacks: vbYesNo with
    // vbDefaultButton3 asks for index 2 of two buttons and gets 1, the No button.
    const int def = qMin(request.defaultButton(), int(specs.size()) - 1);
    box.setDefaultButton(specs[def].button);
    const auto clicked = QMessageBox::StandardButton(execModal(box));
    for (const ButtonSpec &s : specs)
        if (s.button == clicked)
            return s.result;
    // Reached when the result is none of the buttons added; the default button's answer stands in.
    return specs[def].result;
}

bool QtPrompts::inputBox(const InputBoxRequest &request, QString *answer)
{
    bool ok = false;
    // getText() runs its own event loop, so the wait must be alive before the call and until it
    // returns.
    const ModalWait wait;
    const QString text = QInputDialog::getText(owner(), request.title, request.prompt,
                                               QLineEdit::Normal, request.defaultText, &ok);
    // A null answer is allowed here, for a caller that needs only the yes or no.
    if (ok && answer)
        *answer = text;
    return ok;
}

bool QtPrompts::openFile(const FileDialogRequest &request, QString *path)
{
    // A start path that ends in a file name opens the dialog in that folder with the name filled
    // in.
    const QString start = request.fileName.isEmpty() ? request.folder
                                                     : request.folder + '/' + request.fileName;
    QFileDialog dialog(owner(), request.title, start, qtFilterFromPairs(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A box that need not find its file takes a name that does not exist yet.
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (execModal(dialog) != QDialog::Accepted)
        return false;
    const QString chosen = dialog.selectedFiles().value(0);
    // A No to creating the file counts as a cancel: the dialog is not shown again and path stays
    // unwritten.
    if (chosen.isEmpty() || !confirmCreate(request, chosen))
        return false;
    *path = chosen;
    return true;
}

bool QtPrompts::saveFile(const FileDialogRequest &request, QString *path)
{
    const QString start = request.fileName.isEmpty() ? request.folder
                                                     : request.folder + '/' + request.fileName;
    QFileDialog dialog(owner(), request.title, start, qtFilterFromPairs(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt asks about overwriting by default, so the request's flag is inverted to set the option
    // that turns the question off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // A name typed without an extension gets the format's, before the dialog asks about
    // overwriting it.
    dialog.setDefaultSuffix(defaultSuffixFromPairs(request.filter));
    if (execModal(dialog) != QDialog::Accepted)
        return false;
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty() || !confirmCreate(request, chosen))
        return false;
    *path = chosen;
    return true;
}

bool QtPrompts::chooseFolder(const QString &title, const QString &start, QString *path)
{
    const ModalWait wait;
    const QString chosen = QFileDialog::getExistingDirectory(owner(), title, start);
    // An empty path is how Qt reports a cancelled folder dialog.
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}

bool QtPrompts::chooseColor(int initial, int *color, const QString &title)
{
    const ModalWait wait;
    // Only values below 0 mean no initial colour; 0 is black and is passed on as such.
    const QColor c = QColorDialog::getColor(initial < 0 ? QColor(Qt::white) : colorFromValue(initial), owner(), title);
    // Cancelling gives an invalid colour, which keeps it apart from a chosen black, whose value is
    // 0.
    if (!c.isValid())
        return false;
    *color = valueFromColor(c);
    return true;
}

bool QtPrompts::chooseFont(const QFont &initial, QFont *font, const QString &title, bool fixedPitchOnly)
{
    bool ok = false;
    const ModalWait wait;
    const QFont f = QFontDialog::getFont(&ok, initial, owner(), title,
                                         fixedPitchOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions());
    // On cancel getFont() hands back the initial font, so only ok tells a choice from a cancel.
    if (ok)
        *font = f;
    return ok;
}

void QtPrompts::beep()
{
    QApplication::beep();
}

} // namespace ui

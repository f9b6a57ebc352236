/*
 * Sorts the events of a filtered line edit into three answers: true for what was dealt with here,
 * false for keys that pass on untouched, and nothing for what the caller's key filter must judge.
 * Pasting by key and from the context menu both end in pasteAdmitted(), which runs the clipboard
 * through admittedText().
 */
#include "platform/ui/FilteredField.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace ui {

namespace {

void pasteAdmitted(QLineEdit *box, const AdmitsCharacter &admits)
{
    // The read-only flag holds back the user's editing only; insert() would still change the text.
    if (box->isReadOnly())
        return;
    box->insert(admittedText(QGuiApplication::clipboard()->text(), admits));
}

} // namespace

bool isEditingKey(const QKeyEvent *key)
{
    static const QKeySequence::StandardKey kEditing[] = {
        QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
        QKeySequence::Paste,     QKeySequence::Undo, QKeySequence::Redo,
    };
    for (QKeySequence::StandardKey standard : kEditing) {
        if (key->matches(standard))
            return true;
    }
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool isWindowKey(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

QString admittedText(const QString &text, const AdmitsCharacter &admits)
{
    QString kept;
    kept.reserve(text.size());
    // Judged one by one: with a digits-only filter, "+49 (0)30" becomes "49030".
    for (QChar c : text) {
        if (admits(c))
            kept.append(c);
    }
    return kept;
}

std::optional<bool> filteredFieldEvent(QLineEdit *box, QEvent *event, const AdmitsCharacter &admits)
{
    if (!box)
        return std::nullopt;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Tested before isEditingKey(), which matches the paste key too and would let the box
        // insert the clipboard unfiltered.
        if (key->matches(QKeySequence::Paste)) {
            pasteAdmitted(box, admits);
            return true;
        }
        // Esc (a dialog's Cancel or Close) and Tab (on to the next control, or back) are the
        // window's, never characters to refuse.
        if (isEditingKey(key) || isWindowKey(key))
            return false;
        return std::nullopt;
    }
    if (event->type() == QEvent::ContextMenu) {
        // The box's own menu, its paste going through the filter.
        QMenu *menu = box->createStandardContextMenu();
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QPointer<QLineEdit> target(box);
        for (QAction *action : menu->actions()) {
            // The menu's paste entry, by its name or, where the entries have none, its text.
            if (action->objectName() != QLatin1String("edit-paste")
                && !action->text().startsWith(QLineEdit::tr("&Paste")))
                continue;
            // Without this the entry's own connection would also run the box's unfiltered paste.
            QObject::disconnect(action, nullptr, box, nullptr);
            QObject::connect(action, &QAction::triggered, box, [target, admits] {
                if (target)
                    pasteAdmitted(target, admits);
            });
        }
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return std::nullopt;
}

} // namespace ui

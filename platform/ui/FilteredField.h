#pragma once

#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QKeyEvent;
class QLineEdit;

namespace ui {

// A text box whose key filter admits only some typed characters (digits, the characters of
// a telephone number). The filter judges typed characters only: the keys every text box
// takes for editing (select all, copy, cut, paste, undo, redo, caret movement, Backspace,
// Delete) work as in any text box, Esc and Tab go on to the window (a dialog's Cancel, the
// next or previous control), and a
// paste, by key or from the box's context menu, inserts only the pasted characters the
// filter admits, as if they had been typed.
using AdmitsCharacter = std::function<bool(QChar)>;

// An editing key: the box handles it, its key filter never sees it.
bool isEditingKey(const QKeyEvent *key);
// A key of the window the box lies in (Esc, Tab, Shift+Tab): its key filter never sees it.
bool isWindowKey(const QKeyEvent *key);

// The characters of text that admits lets through, in their order.
QString admittedText(const QString &text, const AdmitsCharacter &admits);

// For the event filter of a filtered box: the filter's answer for the events handled here
// (an editing key and a window key pass; a paste is inserted filtered and taken), or nothing for the
// rest (a typed character for the key filter, events that are not keys).
std::optional<bool> filteredFieldEvent(QLineEdit *box, QEvent *event, const AdmitsCharacter &admits);

} // namespace ui

/*
 * Sets the typing and focus rules of the entry fields through one event filter object that the
 * window owns. Each field carries its own behaviour bits in a dynamic property, which the filter
 * reads back whenever an event for that field arrives. A focus event leads to a delayed
 * select-all; a key press is held against the numeric rules or, in a last-character field, clears
 * the old text before the key lands. The fields must exist before InstallFieldFilters runs, since
 * it takes their pointers at once.
 */
#include "session/properties/SessionFieldFilters.h"

#include "foundation/modGeneric.h"
#include "session/properties/SessionPropertiesWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {

// These are bits, so one field can combine them: SelectOnFocus | Digits is 3.
enum Behaviour : unsigned {
    SelectOnFocus = 1,
    Digits = 2,
    Telephone = 4, // digits and the dialling characters
    LastCharacter = 8,
};

// The character a key press types (its key-press code), if it types one.
std::optional<std::int16_t> typedCode(const QKeyEvent *key)
{
    // Delete can carry a control character as its text, so it is ruled out before the text is
    // looked at.
    if (key->key() == Qt::Key_Delete)
        return std::nullopt;
    // Ctrl+A to Ctrl+Z give 1 to 26, whatever text the event holds: Ctrl+C is 'C' - 'A' + 1 = 3.
    if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return std::int16_t(key->key() - Qt::Key_A + 1);
    const QString text = key->text();
    if (text.isEmpty())
        return std::nullopt;
    return std::int16_t(text.at(0).unicode());
}

class FieldFilter : public QObject
{
public:
    using QObject::QObject;

    void add(QObject *field, unsigned behaviour)
    {
        field->setProperty("fieldBehaviour", behaviour);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An object without the property reads as 0, and no rule applies to it.
        const unsigned behaviour = watched->property("fieldBehaviour").toUInt();
        if (event->type() == QEvent::FocusIn && (behaviour & SelectOnFocus)) {
            // After the event, so the mouse press that brought the focus does not undo it.
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit *>(watched);
            QTimer::singleShot(0, this, [edit] {
                if (edit)
                    edit->selectAll();
            });
        }
        const bool numeric = behaviour & (Digits | Telephone);
        const QString extra = (behaviour & Telephone) ? QStringLiteral(",*#()-. ") : QString();
        if (numeric) {
            QLineEdit *box = qobject_cast<QLineEdit *>(watched);
            if (auto *combo = qobject_cast<QComboBox *>(watched))
                box = combo->lineEdit();
            // A value settles the event and goes back to Qt as it is; an empty result falls
            // through to the key test below.
            const std::optional<bool> handled = NumericFieldEvent(box, event, extra);
            if (handled)
                return *handled;
        }
        if (event->type() == QEvent::KeyPress) {
            const std::optional<std::int16_t> code = typedCode(static_cast<QKeyEvent *>(event));
            if (!code)
                return false;
            // True stops the event, so a key whose code is filtered to 0 never reaches the field.
            if (numeric)
                return FilterNumericKey(*code, extra) == 0;
            if (behaviour & LastCharacter) {
                // The key itself still goes through afterwards: with "|" in the field, typing ";"
                // leaves ";".
                if (auto *edit = qobject_cast<QLineEdit *>(watched))
                    edit->clear();
            }
        }
        return false;
    }
};

} // namespace

void InstallFieldFilters(SessionPropertiesWindow &w)
{
    // The window is the parent and deletes the filter with itself.
    auto *filter = new FieldFilter(&w);
    for (QLineEdit *field : {w.txtTelnetHost, w.txtLogonCommand, w.txtLogonUserName, w.txtLogonPassword,
                             w.txtLogonPrompt, w.txtProxyHostName, w.txtProxyPort, w.txtProxyUsername,
                             w.txtProxyPassword, w.txtBacklog, w.txtRows, w.txtColumns, w.txtReboot,
                             w.txtTerminatingChar, w.txtDisconnectCMD})
        filter->add(field, SelectOnFocus);
    for (QLineEdit *field : {w.txtIPPort, w.txtLineNumberingStart, w.txtCommandBufferHistoryCount, w.txtReconnect[0],
                             w.txtReconnect[1], w.txtAutoLineWrapLen})
        filter->add(field, SelectOnFocus | Digits);
    for (QLineEdit *field : {w.txtModemHayesNumber, w.txtTelephone})
        filter->add(field, SelectOnFocus | Telephone);
    for (QLineEdit *field : {w.txtUndoLimit, w.txtKeepAlive, w.txtLineDelay, w.txtCharacterDelay})
        filter->add(field, Digits);
    // An editable combo box hands the keys it gets on to its text box directly.
    for (QComboBox *combo : {w.comboBaud, w.comboStop}) {
        filter->add(combo, Digits);
        filter->add(combo->lineEdit(), Digits);
    }
    filter->add(w.comboData, Digits);
    filter->add(w.txtDelimeter, SelectOnFocus | LastCharacter);
}

#include "platform/ui/MenuBarSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace ui {

namespace {

// The field a focus event of w is about: the combo box takes its field's focus events and
// hands them on directly.
QLineEdit *fieldOf(QObject *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return nullptr;
}

class SelectionKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut && event->type() != QEvent::FocusIn)
            return false;
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::MenuBarFocusReason)
            return false;
        QLineEdit *field = fieldOf(watched);
        if (!field)
            return false;
        if (event->type() == QEvent::FocusOut) {
            // Seen before the field drops it.
            m_field = field;
            m_text = field->text();
            m_start = field->selectionStart();
            m_length = int(field->selectedText().size());
            m_cursorAtStart = m_length > 0 && field->cursorPosition() == m_start;
            return false;
        }
        if (field == m_field && m_length > 0 && field->text() == m_text && !field->hasSelectedText()) {
            if (m_cursorAtStart)
                field->setSelection(m_start + m_length, -m_length);
            else
                field->setSelection(m_start, m_length);
        }
        m_field = nullptr;
        return false;
    }

private:
    QPointer<QLineEdit> m_field;
    QString m_text;
    int m_start = -1;
    int m_length = 0;
    bool m_cursorAtStart = false;
};

} // namespace

void keepSelectionsAcrossMenuBar()
{
    static QPointer<SelectionKeeper> keeper;
    if (!keeper && qApp) {
        keeper = new SelectionKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}

} // namespace ui

namespace {

void installOnStart()
{
    // Widgets need a QApplication; a program with only a core application has no fields.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        ui::keepSelectionsAcrossMenuBar();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

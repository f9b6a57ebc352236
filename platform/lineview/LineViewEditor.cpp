#include "platform/lineview/LineViewEditor.h"

#include "platform/lineview/LineViewControl.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

// QScintilla's own accessible counts the characters from the start of the text at every
// caret or screen update, which makes each update as slow as the text is long. The view
// answers with a plain accessible widget instead.
QAccessibleInterface *plainAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("LineViewEditor") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    return nullptr;
}

} // namespace

LineViewEditor::LineViewEditor(LineViewControl *control)
    : QsciScintillaBase(control)
    , m_control(control)
{
    static const bool installed = [] {
        QAccessible::installFactory(plainAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Nothing is typed into the view, so no input method needs its text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void LineViewEditor::setLeftWidget(QWidget *widget, int width)
{
    m_leftWidget = widget;
    m_leftWidth = width;
    setViewportMargins(width, 0, 0, 0);
    placeLeftWidget();
}

void LineViewEditor::placeLeftWidget()
{
    if (!m_leftWidget)
        return;
    const QRect r = contentsRect();
    m_leftWidget->setGeometry(r.left(), r.top(), m_leftWidth, viewport()->height());
    m_leftWidget->setVisible(m_leftWidth > 0);
}

void LineViewEditor::resizeEvent(QResizeEvent *event)
{
    QsciScintillaBase::resizeEvent(event);
    placeLeftWidget();
    m_control->keepCoveredAreaClear();
}

int LineViewEditor::characterCode(const QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers() & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        if (key >= Qt::Key_BracketLeft && key <= Qt::Key_Underscore)
            return key - Qt::Key_BracketLeft + 27;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier))
        return -1;
    return text.at(0).unicode();
}

void LineViewEditor::focusInEvent(QFocusEvent *event)
{
    bool skip = false;
    QPointer<LineViewEditor> self(this);
    emit m_control->focusTaken(m_control, &skip);
    if (!self)
        return;
    if (skip)
        QWidget::focusInEvent(event);
    else
        QsciScintillaBase::focusInEvent(event);
}

void LineViewEditor::cut()
{
    m_control->copy();
}

void LineViewEditor::keyPressEvent(QKeyEvent *event)
{
    const int code = characterCode(event);
    if (code >= 0 && skipped([&](bool *skip) { emit m_control->keyPressed(m_control, code, skip); })) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        m_control->copy(); // Scintilla's own copy turns NUL bytes into blanks
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (!m_control->columnSelection() && (mods & Qt::AltModifier) && (mods & Qt::ShiftModifier)) {
        // Alt+Shift+movement extends a column selection: take it as a plain Shift+movement.
        QKeyEvent plain(event->type(), event->key(), mods & ~Qt::AltModifier, event->text(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QsciScintillaBase::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QsciScintillaBase::keyPressEvent(event);
}

bool LineViewEditor::focusNextPrevChild(bool)
{
    return false;
}

void LineViewEditor::mousePressEvent(QMouseEvent *event)
{
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    if (button && skipped([&](bool *skip) { emit m_control->mouseButtonPressed(m_control, button, skip); })) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !m_control->dragDrop()) {
        // Without drag and drop a press inside the selection starts a new selection.
        const long pos = SendScintilla(SCI_POSITIONFROMPOINTCLOSE,
                                       static_cast<unsigned long>(event->position().x()),
                                       static_cast<long>(event->position().y()));
        if (pos >= 0 && pos >= SendScintilla(SCI_GETSELECTIONSTART)
            && pos < SendScintilla(SCI_GETSELECTIONEND))
            SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(pos));
    }
    withoutColumnSelection(event, [this](QMouseEvent *e) { QsciScintillaBase::mousePressEvent(e); });
}

void LineViewEditor::mouseMoveEvent(QMouseEvent *event)
{
    withoutColumnSelection(event, [this](QMouseEvent *e) { QsciScintillaBase::mouseMoveEvent(e); });
}

void LineViewEditor::mouseReleaseEvent(QMouseEvent *event)
{
    withoutColumnSelection(event, [this](QMouseEvent *e) { QsciScintillaBase::mouseReleaseEvent(e); });
}

template <typename Report>
bool LineViewEditor::skipped(Report report)
{
    bool skip = false;
    QPointer<LineViewEditor> self(this);
    report(&skip);
    return skip || !self;
}

template <typename Handler>
void LineViewEditor::withoutColumnSelection(QMouseEvent *event, Handler handler)
{
    // QScintilla selects columns with Ctrl (or Ctrl+Alt) held while dragging.
    const Qt::KeyboardModifiers columnKeys = Qt::ControlModifier | Qt::AltModifier;
    if (m_control->columnSelection() || !(event->modifiers() & columnKeys)) {
        handler(event);
        return;
    }
    QMouseEvent plain(event->type(), event->position(), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers() & ~columnKeys,
                      event->pointingDevice());
    handler(&plain);
    event->setAccepted(plain.isAccepted());
}

QVariant LineViewEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Nothing is typed into the view. Scintilla would answer from the whole paragraph
    // around the caret, which in received text without blank lines is the whole text.
    if (query == Qt::ImEnabled)
        return false;
    return {};
}

QMimeData *LineViewEditor::mimeData(const QByteArray &text, bool rectangular) const
{
    QMimeData *data = QsciScintillaBase::toMimeData(text, rectangular);
    data->setText(QString::fromLatin1(text));
    return data;
}

QMimeData *LineViewEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    // Scintilla hands over the selection as it holds it: with lines shown in rows, the
    // selection is read as lines instead.
    return mimeData(m_control->m_continued.empty() ? text : m_control->selectedText(), rectangular);
}

QByteArray LineViewEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    QByteArray bytes = QsciScintillaBase::fromMimeData(source, rectangular);
    if (source->hasText())
        bytes = source->text().toLatin1();
    return bytes;
}

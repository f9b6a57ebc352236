/*
 * Turns a plain text edit into a read-only drop target and drag source. Key presses and drops are
 * filtered before the base class can act on them: dropped text leaves as a signal, and a drag out
 * is noticed when the base class asks for the selection's data.
 */
#include "tools/converter/DataConverterView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

DataConverterView::DataConverterView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Set after setReadOnly, which replaces the interaction flags with its own; in the other order
    // selecting by keyboard would be lost.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void DataConverterView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        selectAll();
        event->accept();
        return;
    }
    // Typed characters never reach the text; moving and copying keys go on as usual.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DataConverterView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DataConverterView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DataConverterView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit textDropped(event->mimeData()->text());
}

// Directly connected slots finish before the data is built. The override has to be const, hence
// the cast to emit.
QMimeData *DataConverterView::createMimeDataFromSelection() const
{
    // Called for a copy too; only a held mouse button means a drag.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        emit const_cast<DataConverterView *>(this)->dragStarting();
    return QPlainTextEdit::createMimeDataFromSelection();
}

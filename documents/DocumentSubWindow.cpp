#include "documents/DocumentSubWindow.h"

#include "documents/IDocumentWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QPointer>

#include <memory>

DocumentSubWindow::DocumentSubWindow(IDocumentWindow *document, QWidget *parent)
    : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget *widget = document->documentWidget();
    setWidget(widget);
    widget->installEventFilter(this);
}

IDocumentWindow *DocumentSubWindow::document() const
{
    return dynamic_cast<IDocumentWindow *>(widget());
}

void DocumentSubWindow::closeEvent(QCloseEvent *event)
{
    QWidget *w = widget();
    if (w && !m_widgetClosed) {
        // The document's own close handling runs first and may refuse.
        m_closing = true;
        const bool accepted = w->close();
        m_closing = false;
        if (!accepted) {
            event->ignore();
            return;
        }
        m_widgetClosed = true;
        if (IDocumentWindow *doc = document())
            doc->Form_Unload();
    }
    // Qt closes the widget again (answered by eventFilter) and activates the next window.
    QMdiSubWindow::closeEvent(event);
}

bool DocumentSubWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::Close) {
        if (m_widgetClosed) {
            event->accept();
            return true;
        }
        if (!m_closing) {
            // The document closed itself: the whole sub-window closes, on the next turn.
            event->ignore();
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

IDocumentWindow *documentOf(QMdiSubWindow *sub)
{
    return sub ? dynamic_cast<IDocumentWindow *>(sub->widget()) : nullptr;
}

void connectDocumentArea(QMdiArea &area)
{
    // Qt also reports "no active sub-window" while another program or a top-level window
    // is active, and the same sub-window again when the main window comes back: neither
    // changes the active document.
    auto previous = std::make_shared<QPointer<QMdiSubWindow>>();
    QObject::connect(&area, &QMdiArea::subWindowActivated, &area, [previous](QMdiSubWindow *sub) {
        if (!sub || *previous == sub)
            return;
        auto *before = qobject_cast<DocumentSubWindow *>(previous->data());
        *previous = sub;
        if (before && !before->isUnloaded()) {
            if (IDocumentWindow *doc = before->document())
                doc->Form_Deactivate();
        }
        if (IDocumentWindow *doc = documentOf(sub))
            doc->Form_Activate();
    });
}

namespace {

// Fits its sub-window when the sub-window first shows with its area, then goes.
class FitOnShow : public QObject
{
public:
    explicit FitOnShow(QMdiSubWindow &sub) : QObject(&sub) { sub.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        if (sub && event->type() == QEvent::Show && sub->mdiArea() && sub->mdiArea()->isVisible()) {
            sub->removeEventFilter(this);
            deleteLater();
            fitSubWindowToArea(*sub);
        }
        return false;
    }
};

} // namespace

void fitSubWindowToArea(QMdiSubWindow &sub)
{
    QMdiArea *area = sub.mdiArea();
    if (!area)
        return;
    if (!area->isVisible()) {
        // The area has its size once it shows (a window opened while the program loads).
        if (!sub.findChild<FitOnShow *>(QString(), Qt::FindDirectChildrenOnly))
            new FitOnShow(sub);
        return;
    }
    // The area's size follows the window's bars: a layout still pending is applied first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = area->window()->layout())
        layout->activate();
    const QRect room = area->viewport()->rect();
    sub.resize(sub.sizeHint().boundedTo(room.size()));
    const int left = qMax(room.left(), qMin(sub.x(), room.right() + 1 - sub.width()));
    const int top = qMax(room.top(), qMin(sub.y(), room.bottom() + 1 - sub.height()));
    sub.move(left, top);
}

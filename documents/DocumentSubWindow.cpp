#include "documents/DocumentSubWindow.h"

#include "documents/DocumentRegistry.h"
#include "documents/IDocumentWindow.h"
#include "documents/modDocuments.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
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
        if (DocumentArea *area = DocumentArea::of(mdiArea()))
            area->subWindowClosing(*this);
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

DocumentArea::DocumentArea(QMdiArea &area)
    : QObject(&area)
    , m_area(area)
{
    setObjectName(QStringLiteral("documentArea"));
    connect(&area, &QMdiArea::subWindowActivated, this, &DocumentArea::activated);
}

DocumentArea *DocumentArea::of(QMdiArea *area)
{
    return area ? area->findChild<DocumentArea *>(QStringLiteral("documentArea"), Qt::FindDirectChildrenOnly) : nullptr;
}

void DocumentArea::activated(QMdiSubWindow *sub)
{
    // Qt also reports "no active sub-window" while another program or a top-level window
    // is active, and the same sub-window again when the main window comes back: neither
    // changes the active document.
    if (!sub || m_current == sub)
        return;
    auto *before = qobject_cast<DocumentSubWindow *>(m_current.data());
    m_current = sub;
    m_activatedSinceClose = true;
    if (before && !before->isUnloaded()) {
        if (IDocumentWindow *doc = before->document())
            doc->Form_Deactivate();
    }
    if (IDocumentWindow *doc = documentOf(sub))
        doc->Form_Activate();
    emit activeDocumentChanged(sub);
}

void DocumentArea::subWindowClosing(QMdiSubWindow &sub)
{
    m_activatedSinceClose = false;
    // The area lets the window go when it is deleted; the next turn after that sees the
    // area as it stays.
    connect(&sub, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &DocumentArea::followCurrent, Qt::QueuedConnection);
    });
}

void DocumentArea::followCurrent()
{
    QMdiSubWindow *sub = m_area.currentSubWindow();
    if (!sub || sub->isHidden()) {
        sub = nullptr;
        const QList<QMdiSubWindow *> stack = m_area.subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.crbegin(); it != stack.crend() && !sub; ++it) {
            if (!(*it)->isHidden())
                sub = *it;
        }
    }
    if (!sub) {
        m_current = nullptr;
        // No window is left (one that is still being opened is not shown yet).
        if (DocumentRegistry.Count() == 0) {
            DocumentRegistry.CurrentDocID = 0;
            DocumentRegistry.ActiveTerminalSession = 0;
            SetStatusMessage(QString(), false);
        }
        emit activeDocumentChanged(nullptr);
        return;
    }
    auto *docSub = qobject_cast<DocumentSubWindow *>(sub);
    IDocumentWindow *doc = documentOf(sub);
    if (!doc || (docSub && docSub->isUnloaded()))
        return;
    const bool programActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Where the program is the active one, the area activates the window as a click on it
    // does (its activation then runs through activated()).
    if (!m_area.activeSubWindow() && programActive)
        m_area.setActiveSubWindow(sub);
    if (m_activatedSinceClose && m_current == sub)
        return;
    // The window was the active one all along (another closed behind it), or the area does
    // not activate it now: its activation runs here.
    auto *before = qobject_cast<DocumentSubWindow *>(m_current.data());
    if (before && before != sub && !before->isUnloaded()) {
        if (IDocumentWindow *previous = before->document())
            previous->Form_Deactivate();
    }
    m_current = sub;
    m_activatedSinceClose = true;
    doc->Form_Activate();
    if (!programActive) {
        // As when the program lost the focus with this window current: its focus comes back
        // when the program is active again.
        doc->Form_Deactivate();
        DocumentRegistry.LastActiveDocID = DocumentRegistry.CurrentDocID;
    }
    emit activeDocumentChanged(sub);
}

DocumentArea &connectDocumentArea(QMdiArea &area)
{
    if (DocumentArea *existing = DocumentArea::of(&area))
        return *existing;
    return *new DocumentArea(area);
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

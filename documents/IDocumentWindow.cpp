#include "documents/IDocumentWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

IDocumentWindow::~IDocumentWindow() = default;

QMdiSubWindow *IDocumentWindow::subWindow() const
{
    const QWidget *w = documentWidget();
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}

namespace {

// The widget that carries the framework state: the sub-window, else the document itself.
QWidget *frame(const IDocumentWindow &doc)
{
    if (QMdiSubWindow *sub = doc.subWindow())
        return sub;
    return const_cast<QWidget *>(doc.documentWidget());
}

} // namespace

QString IDocumentWindow::Caption() const
{
    QWidget *f = frame(*this);
    return f ? f->windowTitle() : QString();
}

void IDocumentWindow::setCaption(const QString &caption)
{
    if (QWidget *w = documentWidget())
        w->setWindowTitle(caption);
    if (QMdiSubWindow *sub = subWindow())
        sub->setWindowTitle(caption);
}

qint32 IDocumentWindow::WindowState() const
{
    QWidget *f = frame(*this);
    if (!f)
        return 0;
    if (f->isMinimized())
        return 1;
    return f->isMaximized() ? 2 : 0;
}

void IDocumentWindow::setWindowState(qint32 state)
{
    QWidget *f = frame(*this);
    if (!f)
        return;
    if (state == 1)
        f->showMinimized();
    else if (state == 2)
        f->showMaximized();
    else
        f->showNormal();
}

void IDocumentWindow::SetFocus()
{
    if (QMdiSubWindow *sub = subWindow()) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    }
    // The keyboard goes back to the control of the document that had it last (a session's
    // command box, say), so that what the user types next goes there; to the document itself
    // where none did.
    if (QWidget *w = documentWidget()) {
        QWidget *last = w->focusWidget();
        (last && w->isAncestorOf(last) && last->isVisible() ? last : w)->setFocus(Qt::OtherFocusReason);
    }
}

void IDocumentWindow::ZOrder(qint32 position)
{
    QWidget *f = frame(*this);
    if (!f)
        return;
    if (position == 1)
        f->lower();
    else
        f->raise();
}

void IDocumentWindow::Show()
{
    if (QWidget *w = documentWidget())
        w->show();
    if (QMdiSubWindow *sub = subWindow())
        sub->show();
}

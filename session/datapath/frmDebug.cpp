/*
 * Keeps one debug window for all callers, found through a guarded static pointer and built on
 * demand by instance(). Showing it must not disturb the user, so the active subwindow and the
 * keyboard focus are remembered and put back. Text goes straight to the line view, which is sized
 * by hand to the window less a fixed margin.
 */
#include "session/datapath/frmDebug.h"

#include "documents/DocumentServices.h"
#include "documents/DocumentSubWindow.h"
#include "platform/lineview/LineViewControl.h"
#include "session/core/SessionTwips.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>

namespace {

QPointer<frmDebug> &theWindow()
{
    static QPointer<frmDebug> window;
    return window;
}

// The view leaves this much of the window's width and height free.
constexpr double kFreeWidthTwips = 230;
constexpr double kFreeHeightTwips = 550;

} // namespace

frmDebug::frmDebug(QWidget *parent)
    : NonSessionDocument(QStringLiteral("Debug Window"), false, parent)
    , m_rt(new LineViewControl(this))
{
    setWindowTitle(QStringLiteral("Zelmor DEBUG"));
    m_rt->move(0, 0);
}

frmDebug &frmDebug::instance()
{
    QPointer<frmDebug> &window = theWindow();
    if (window)
        return *window;
    // Stored before the window is shown, so a call to instance() made meanwhile finds this window
    // and does not build a second one.
    window = new frmDebug;
    if (QMdiArea *area = documentServices().mdiArea) {
        // A script opens the window while the user works in another one: that one stays
        // active (maximised, if it was) and keeps the keyboard.
        const QPointer<QMdiSubWindow> active = area->activeSubWindow();
        // Read before the new subwindow is added, because showing it can move both the activation
        // and the focus.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        auto *sub = new DocumentSubWindow(window);
        area->addSubWindow(sub);
        sub->show();
        if (active && area->activeSubWindow() != active) {
            area->setActiveSubWindow(active);
            if (focus && active->isAncestorOf(focus))
                focus->setFocus();
            // In sight, unless the active window fills the area.
            if (!active->isMaximized())
                sub->raise();
        }
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return *window;
}

frmDebug *frmDebug::loaded()
{
    return theWindow().data();
}

void frmDebug::Post(const QString &DATA)
{
    // The view takes bytes, one per character, so text outside Latin-1 does not survive the
    // conversion.
    m_rt->appendText(DATA.toLatin1() + QByteArrayLiteral("\r\n"));
    m_rt->setCaret(m_rt->lineCount(), 0);
}

void frmDebug::Clear()
{
    m_rt->setText(QByteArray());
}

void frmDebug::RT_FIND()
{
    m_rt->showFindDialog();
}

void frmDebug::Form_Unload()
{
    // Forgotten before the base class unloads it, so the next instance() builds a new window even
    // if this one is not yet destroyed.
    if (theWindow() == this)
        theWindow() = nullptr;
    NonSessionDocument::Form_Unload();
}

QSize frmDebug::sizeHint() const
{
    // Adds the same margins that resizeEvent takes off, so a window of this size gives the view
    // its 80 by 24.
    return m_rt->sizeForText(80, 24)
        + QSize(twips::toPixelsX(this, kFreeWidthTwips), twips::toPixelsY(this, kFreeHeightTwips));
}

void frmDebug::resizeEvent(QResizeEvent *event)
{
    NonSessionDocument::resizeEvent(event);
    const int width = event->size().width() - twips::toPixelsX(this, kFreeWidthTwips);
    const int height = event->size().height() - twips::toPixelsY(this, kFreeHeightTwips);
    // A window smaller than the margins would give a zero or negative size; the view then keeps
    // its last one.
    if (width > 0 && height > 0)
        m_rt->resize(width, height);
}

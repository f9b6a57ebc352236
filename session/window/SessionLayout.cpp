#include "session/window/SessionLayout.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "preferences/clsProgramPreferences.h"
#include "session/core/SessionTwips.h"
#include "session/core/SessionSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

#include <cmath>

namespace {

// Halves go to the even neighbour.
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}


} // namespace

SessionLayout::SessionLayout(SessionCore &core)
    : m_core(core)
{
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    QObject::connect(&m_fitTimer, &QTimer::timeout, &m_core.window(),
                     [this] { sessionStep(m_core, [&] { fitTerminal(); }); });
}

int SessionLayout::autoRows(double heightTwips, int cellPixels, double twipsPerPixel)
{
    if (cellPixels <= 0 || twipsPerPixel <= 0)
        return 0;
    return roundHalfEven(heightTwips / (cellPixels * twipsPerPixel) - 1);
}

int SessionLayout::autoColumns(double widthTwips, int cellPixels, double twipsPerPixel)
{
    if (cellPixels <= 0 || twipsPerPixel <= 0)
        return 0;
    int columns = roundHalfEven(widthTwips / (cellPixels * twipsPerPixel));
    if (columns > 5)
        columns -= 3;
    return columns;
}

int SessionLayout::firstIconTop() const
{
    CommandBand *tbS = m_core.widgets().abSession->findBand(QStringLiteral("tbS"));
    return tbS && tbS->dockingArea() == CommandBand::DockTop ? 500 : 150;
}

bool SessionLayout::minimized() const
{
    if (QMdiSubWindow *sub = m_core.document().subWindow())
        return sub->isMinimized();
    return m_core.window().isMinimized();
}

bool SessionLayout::mainMinimized() const
{
    QWidget *top = m_core.window().window();
    return top && top != &m_core.window() && top->isMinimized();
}

void SessionLayout::terminalOverLineView()
{
    const SessionWidgets &ws = m_core.widgets();
    ws.TelnetDLX->setGeometry(ws.RT->geometry());
}

void SessionLayout::placeIcons(bool raise)
{
    const SessionWidgets &ws = m_core.widgets();
    const double tppX = twips::perPixelX(&m_core.window());
    const int left = twips::toPixelsX(&m_core.window(), ws.RT->width() * tppX - 700);
    int top = firstIconTop();
    QRect column;
    for (QLabel *icon : ws.pictStatus) {
        if (icon->isHidden())
            continue;
        icon->move(left, twips::toPixelsY(&m_core.window(), top));
        top += 350;
        if (raise)
            icon->raise();
        column |= QRect(ws.RT->mapFrom(&m_core.window(), icon->pos()), icon->size());
    }
    // The line view shows its text beside the icons, never under them.
    ws.RT->setCoveredArea(column);
}

void SessionLayout::centre(QWidget *panel)
{
    // The window's outer size, border included: the sub-window's frame when it has one.
    QWidget *outer = m_core.document().subWindow() ? static_cast<QWidget *>(m_core.document().subWindow()) : &m_core.window();
    const double outerWidth = twips::fromPixelsX(&m_core.window(), outer->frameGeometry().width());
    const double outerHeight = twips::fromPixelsY(&m_core.window(), outer->frameGeometry().height());
    const double panelWidth = twips::fromPixelsX(&m_core.window(), panel->width());
    const double panelHeight = twips::fromPixelsY(&m_core.window(), panel->height());
    const double left = outerWidth < panelWidth ? 0 : outerWidth / 2 - panelWidth / 2;
    const double top = outerHeight < panelHeight ? 0 : outerHeight / 2 - panelHeight / 2;
    panel->move(twips::toPixelsX(&m_core.window(), left), twips::toPixelsY(&m_core.window(), top));
    panel->raise();
}

void SessionLayout::keepRowsInSight()
{
    const SessionWidgets &ws = m_core.widgets();
    const TerminalViewControl &view = *ws.TelnetDLX;
    // The terminal: its automatic rows leave one row spare, and its viewport loses the frame
    // and a scroll bar that shows while the columns do not fit.
    const int chrome = 2 * view.frameWidth() + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    const int terminal = std::max((RowsInSight + 1) * view.cellHeight(), RowsInSight * view.cellHeight() + chrome);
    const int least = std::max(terminal, ws.RT->sizeForText(1, RowsInSight).height());
    if (ws.RT->minimumHeight() != least)
        ws.RT->setMinimumHeight(least);
    // The window's frame in the area grows to the window's least size.
    QMdiSubWindow *sub = m_core.document().subWindow();
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize wanted = sub->size().expandedTo(sub->minimumSizeHint());
    if (wanted != sub->size())
        sub->resize(wanted);
}

void SessionLayout::Form_Resize()
{
    const bool self = minimized();
    const bool main = mainMinimized();
    if (self || main)
        m_core.stateForWrite().bFocusRestorePending = true;
    sessionStep(m_core, [&] { m_core.widgets().abSession->recalcLayout(); });
    if (!self && !main)
        sessionStep(m_core, [&] { keepRowsInSight(); });
    sessionStep(m_core, [&] {
        const QMdiSubWindow *sub = m_core.document().subWindow();
        if (sub ? sub->isMaximized() : m_core.window().isMaximized())
            objPreferences.LastKnownResize = 4;
    });
    if (!self) {
        sessionStep(m_core, [&] { terminalOverLineView(); });
        fitTerminalSoon();
    }
    if (!self && !main)
        sessionStep(m_core, [&] { placeIcons(true); });
    const SessionWidgets &ws = m_core.widgets();
    if (ws.frameError.shown())
        sessionStep(m_core, [&] { centre(ws.frameError); });
    if (ws.frameDial.shown())
        sessionStep(m_core, [&] { centre(ws.frameDial); });
}

void SessionLayout::fitTerminalSoon()
{
    m_fitTimer.start();
}

void SessionLayout::fitTerminal()
{
    m_fitTimer.stop();
    const SessionRef session = m_core.session();
    if (!session || !(session->TerminalAutoRows || session->TerminalAutoCols) || minimized() || mainMinimized())
        return;
    // The active document window, or while the main window is in the background the one
    // that is active when it comes back.
    QMdiArea *area = m_core.mdiArea();
    if (!area || area->currentSubWindow() != m_core.document().subWindow())
        return;
    // Layouts asked for meanwhile (bars that go over another row, say) are done first: the
    // view then has its final size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    terminalOverLineView();
    TerminalViewControl *view = m_core.widgets().TelnetDLX;
    // Rows and columns change in one step: each change of size rebuilds the screen and tells
    // the server of a connection that is up.
    int rows = view->rows(), columns = view->columns();
    if (session->TerminalAutoRows) {
        const int fit = autoRows(twips::fromPixelsY(&m_core.window(), view->height()), view->cellHeight(),
                                 twips::perPixelY(&m_core.window()));
        if (fit > 0)
            rows = fit;
    }
    if (session->TerminalAutoCols) {
        const int fit = autoColumns(twips::fromPixelsX(&m_core.window(), view->width()), view->cellWidth(),
                                    twips::perPixelX(&m_core.window()));
        if (fit > 0)
            columns = fit;
    }
    view->setScreenSize(rows, columns);
}

void SessionLayout::abSession_LayoutChanged()
{
    sessionStep(m_core, [&] { placeIcons(false); });
    sessionStep(m_core, [&] { terminalOverLineView(); });
    if (!minimized() && !mainMinimized())
        sessionStep(m_core, [&] { keepRowsInSight(); });
}

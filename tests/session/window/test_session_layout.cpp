/*
 * Checks where a session window puts its parts as its size changes: the column of status icons,
 * the centred panels, and the rows and columns of the terminal view. The arithmetic for rows and
 * columns is tried alone first; after that, windows with a bound session are resized in the
 * fixture's area and the results read back. The tests call Form_Resize themselves after a change
 * of size, so positions can be compared straight away. The automatic terminal size needs more: a
 * turn of the event loop and an active window.
 */
#include "SessionWindowFixture.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/window/SessionLayout.h"
#include "session/core/SessionTwips.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

TEST(SessionLayoutSizes, AutomaticRowsAndColumns)
{
    // The cell is in pixels and the last argument is twips per pixel, so a cell of 16 is 16 * 15 =
    // 240 twips. Rows give up one line. Columns give up three, except in a very narrow view, which
    // is why 6 cells yield fewer columns than 5.
    const struct {
        double twips;
        int cell;
        int rows, columns;
    } cases[] = {
        {4800, 16, 19, 20 - 3},     // 4800 / 240 - 1 rows; 20 cells across
        {5 * 8 * 15, 8, 4, 5},      // 5 cells wide stay 5
        {6 * 8 * 15, 8, 5, 3},      // 6 cells give 3
        {100 * 8 * 15, 8, 99, 97},  // 100 cells give 97
        {2.5 * 16 * 15, 16, 2, 2},  // halves go to the even neighbour: 1.5 -> 2, 2.5 -> 2
        {4800, 0, 0, 0},            // no cell size: nothing to work out
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SessionLayout::autoRows(c.twips, c.cell, 15), c.rows) << c.twips << "/" << c.cell;
        EXPECT_EQ(SessionLayout::autoColumns(c.twips, c.cell, 15), c.columns) << c.twips << "/" << c.cell;
    }
}

class SessionLayoutTest : public SessionWindowFixture
{
protected:
    frmSession *bound(const std::function<void(clsSession &)> &edit = {})
    {
        frmSession *w = newWindow();
        SessionRef s = SessionRef::create();
        // The edit comes before the session is opened, because opening is what carries the
        // settings into the window. The default is an empty std::function, which would throw if it
        // were called.
        if (edit)
            edit(*s);
        w->OpenSessionObject(s);
        return w;
    }

    static int iconTopTwips(frmSession *w, int index)
    {
        return twips::fromPixelsY(w, w->widgets().pictStatus[index]->y());
    }
};

TEST_F(SessionLayoutTest, StatusIconsStandInOneColumnBelowTheToolbar)
{
    for (const bool top : {true, false}) {
        frmSession *w = bound([top](clsSession &s) { s.bAttachToolbartoTop = top; });
        // The icons between these stay hidden and must leave no gap: 0, 3 and 9 stand one step of
        // 350 twips apart, at 500, 850 and 1200 below a toolbar at the top.
        for (int i : {0, 3, 9})
            w->widgets().pictStatus[i]->show();
        w->subWindow()->resize(640, 420);
        w->layoutPart().Form_Resize();
        const int first = top ? 500 : 150;
        const int rightEdge = twips::fromPixelsX(w, w->widgets().RT->width());
        int n = 0;
        for (int i : {0, 3, 9}) {
            // The margin of 15 twips is one pixel at 15 twips per pixel, since a widget can only
            // stand on whole pixels.
            EXPECT_NEAR(iconTopTwips(w, i), first + 350 * n++, 15) << "top " << top << " icon " << i;
            EXPECT_NEAR(twips::fromPixelsX(w, w->widgets().pictStatus[i]->x()), rightEdge - 700, 15);
        }
        // The bar's own layout places them as well.
        w->widgets().pictStatus[0]->move(0, 0);
        w->widgets().abSession->recalcLayout();
        EXPECT_NEAR(iconTopTwips(w, 0), first, 15);
        EXPECT_EQ(w->widgets().TelnetDLX->geometry(), w->widgets().RT->geometry());
    }
}

TEST_F(SessionLayoutTest, PanelsAreCentredOrAtTheEdgeOfASmallWindow)
{
    frmSession *w = bound();
    QFrame *panel = w->widgets().frameError;
    panel->show();
    const struct {
        int width, height;
    } sizes[] = {{200, 120}, {800, 500}};
    for (const auto &size : sizes) {
        w->subWindow()->resize(size.width, size.height);
        w->layoutPart().Form_Resize();
        const QRect outer = w->subWindow()->frameGeometry();
        // A window smaller than the panel gives 0, as a negative offset would push the panel's
        // edge out of view. Otherwise the panel is centred in the outer frame: a frame of 800 and
        // a panel of 300 would give 400 - 150 = 250. Width and height are decided separately.
        const int left = outer.width() < panel->width() ? 0 : outer.width() / 2 - panel->width() / 2;
        const int top = outer.height() < panel->height() ? 0 : outer.height() / 2 - panel->height() / 2;
        EXPECT_NEAR(panel->x(), left, 1) << size.width;
        EXPECT_NEAR(panel->y(), top, 1) << size.height;
    }
    // At 15 twips per pixel this is 265 pixels.
    EXPECT_EQ(twips::fromPixelsX(w, w->widgets().frameDial->width()), 3975);
}

// The rows and columns follow the view once the window has taken its layout (on the next turn
// of the event loop), only in the active window; a window sized while another was active
// follows when it becomes the active one.
TEST_F(SessionLayoutTest, AutomaticTerminalSizeFollowsOnlyTheActiveWindow)
{
    auto autoSized = [](clsSession &s) {
        s.TerminalAutoRows = true;
        s.TerminalAutoCols = true;
    };
    // Works out the expected size from the view's present height, width and cell, so the test does
    // not depend on the font in use.
    const auto fitsItsView = [](frmSession *w) {
        TerminalViewControl *view = w->widgets().TelnetDLX;
        return view->rows() == SessionLayout::autoRows(twips::fromPixelsY(w, view->height()), view->cellHeight(),
                                                       twips::perPixelY(w))
               && view->columns() == SessionLayout::autoColumns(twips::fromPixelsX(w, view->width()),
                                                                view->cellWidth(), twips::perPixelX(w));
    };
    frmSession *inactive = bound(autoSized);
    frmSession *active = bound(autoSized);
    area.setActiveSubWindow(active->subWindow());
    QCoreApplication::processEvents();
    TerminalViewControl *view = inactive->widgets().TelnetDLX;
    const int rows = view->rows(), columns = view->columns();
    inactive->subWindow()->resize(inactive->subWindow()->size() + QSize(200, 150));
    inactive->layoutPart().Form_Resize();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->rows(), rows);
    EXPECT_EQ(view->columns(), columns);
    // Makes sure that the growth really calls for other rows or columns; if the old ones still
    // fitted, finding them unchanged would prove nothing.
    ASSERT_FALSE(fitsItsView(inactive));

    active->subWindow()->resize(700, 520);
    active->layoutPart().Form_Resize();
    QCoreApplication::processEvents();
    // With no cell height the row calculation returns 0, and the check that follows could then
    // agree without any real size.
    ASSERT_GT(active->widgets().TelnetDLX->cellHeight(), 0);
    EXPECT_TRUE(fitsItsView(active));

    // Nothing is resized here: becoming active must be enough to bring the waiting window up to
    // date.
    area.setActiveSubWindow(inactive->subWindow());
    QCoreApplication::processEvents();
    EXPECT_TRUE(fitsItsView(inactive));
}

TEST_F(SessionLayoutTest, MaximizeAndMinimize)
{
    frmSession *w = bound([](clsSession &s) { s.TerminalAutoRows = true; });
    area.setActiveSubWindow(w->subWindow());
    w->widgets().pictStatus[2]->show();
    w->layoutPart().Form_Resize();
    TerminalViewControl *view = w->widgets().TelnetDLX;
    const QRect viewPlace = view->geometry();
    const QPoint iconPlace = w->widgets().pictStatus[2]->pos();
    const int rows = view->rows();

    w->subWindow()->showMinimized();
    w->layoutPart().Form_Resize();
    // Minimized, the window only notes that the focus is to be restored. View, rows and icons keep
    // their values, so nothing is laid out for the minimized size.
    EXPECT_TRUE(w->state().bFocusRestorePending);
    EXPECT_EQ(view->geometry(), viewPlace);
    EXPECT_EQ(view->rows(), rows);
    EXPECT_EQ(w->widgets().pictStatus[2]->pos(), iconPlace);

    w->subWindow()->showMaximized();
    w->layoutPart().Form_Resize();
    EXPECT_EQ(objPreferences.LastKnownResize, 4);
    EXPECT_EQ(view->geometry(), w->widgets().RT->geometry());
}

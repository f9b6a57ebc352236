#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"

#include <QTimer>


// Arranges a session window whenever its size or state changes and whenever its bar has
// laid itself out: the terminal view over the line view, the terminal's automatic rows and
// columns, the column of status icons and the centred error and dial panels. Lengths are
// twips in the window's client coordinates. A step that fails is skipped.
class SessionLayout
{
public:
    explicit SessionLayout(SessionCore &core);

    void Form_Resize();
    void abSession_LayoutChanged();

    // The terminal's automatic rows and columns follow the view's size once the window has
    // taken its final layout: on the next turn of the event loop, after the layouts still to
    // be done (the window's own bars, the main window's rows of bars) have been done, so that
    // one resize gives the terminal (and the server) one size, the final one. Asked for by
    // each resize and when the window becomes the active one (a window made maximised gets
    // its size before it is activated).
    void fitTerminalSoon();
    // The fit itself: rows and columns worked out from the view's size when the session asks
    // for them, neither this window nor the main window is minimised and this is the main
    // window's current document window.
    void fitTerminal();

    // The automatic sizes: the rows for a view height and the columns for a view width,
    // given the cell size in pixels and the twips per pixel; 0 when the cell size is 0.
    static int autoRows(double heightTwips, int cellPixels, double twipsPerPixel);
    static int autoColumns(double widthTwips, int cellPixels, double twipsPerPixel);

    // Where the first visible status icon stands: 500 with the toolbar at the top, else 150.
    int firstIconTop() const;
    // Every visible status icon in index order, one under the other, brought to the front
    // when raise is set.
    void placeIcons(bool raise);
    // A panel centred on the window's outer size (at 0 on a side that is too short), in front.
    void centre(class QWidget *panel);

    // However small the window, its view keeps this many rows of text in sight (and the
    // automatic rows, which leave one row spare, as many): the view's least height, which the
    // window's least size includes. A window made smaller than its least size (tiled into
    // too small a share of the area, or its bar going over more rows) grows to it.
    static constexpr int RowsInSight = 3;
    void keepRowsInSight();

private:
    bool minimized() const;
    bool mainMinimized() const;
    void terminalOverLineView();

    SessionCore &m_core;
    QTimer m_fitTimer;
};

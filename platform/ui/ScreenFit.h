#pragma once

#include <QMargins>
#include <QRect>

class QMenu;
class QScrollArea;
class QWidget;

namespace ui {

// The part of the screen window may use: the available area of the screen it is on (the
// primary screen's while it is on none).
QRect availableArea(const QWidget &window);

// The frame the window system puts around window: its own once known; until then the one
// it put around another shown window of the program (it frames them alike), and without
// one, a title bar of the window's font above and a thin border around.
QMargins frameAllowance(const QWidget &window);

// The window a dialog belongs to: the document window (an MDI sub-window) or top-level
// window its parent lies in (a document window hidden or minimised gives its top-level
// window); where that is none, or hidden or minimised, the active window, else the window
// activated last that still shows; nullptr when there is none.
QWidget *ownerOf(const QWidget &window);

// Where window's frame lies on the screen, title bar included (a document window: its own
// rectangle there).
QRect frameRect(const QWidget &window);

// Marks a dialog that opens centred on the screen's available area rather than on its
// owner.
void openCentredOnScreen(QWidget &window);

// Puts window's frame's top left at frameAt (a stored place), moved just far enough that the
// frame lies on the area: a hidden window as it next shows, a shown one now. On its way to the
// screen the window keeps that place as the program sizes it, and once the window system has
// told the frame it put around it, it is placed with that frame.
void openWithFrameAt(QWidget &window, const QPoint &frameAt);

// Gives window a frame of frameSize (a stored size): its client area that size less the
// frame the window system puts around it, allowed for (frameAllowance) until the window
// system has told the frame, then with the frame told (a hidden window once it shows and
// is framed). A maximised or full-screen window keeps the size the window system gives it.
void openWithFrameSize(QWidget &window, const QSize &frameSize);

// Holds a top-level window within the available area of its screen: its frame no larger
// than the area (down to its minimum size), wide enough for its title where the area allows,
// and, where it was placed, its frame and title bar on the area. A maximised or full-screen
// window is the window system's.
void fitToScreen(QWidget &window);

// Every top-level window of the program, dialogs and tool windows included, is held so as
// it shows, once more after it shows, and once more when the window system first tells the
// frame it put around it (a window manager frames a window some time after it shows).
// A dialog or box that shows for the first time and that nothing placed before (a stored
// place, a move) opens with its frame centred on its owner (ownerOf), or on the screen's
// area when it has none or is marked so (openCentredOnScreen); only where that does not fit
// on the area is it moved, just far enough to lie on it. Done once by this library as the
// application starts.
void keepWindowsOnScreen();

// A scroll area around content that may be larger than the screen: it asks for the whole
// content's size, so a window that fits shows all of it, and scrolls only where the window
// is held smaller (by the screen). The area is parent's child.
QScrollArea *scrollWhenTooLarge(QWidget *content, QWidget *parent);

// A menu taller than its screen scrolls instead of running off the screen's edge.
void makeScrollable(QMenu &menu);

} // namespace ui

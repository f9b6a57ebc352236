#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace ui {

namespace {

// The application's style, with menus that scroll when they are taller than the screen.
class ScrollingMenuStyle : public QProxyStyle
{
public:
    explicit ScrollingMenuStyle(const QString &base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *scrollingMenuStyle()
{
    // One for the process, made from the style the application runs with; it goes with the
    // application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

class WholeContentScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        QSize whole = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QSize();
        return whole + QSize(frame, frame);
    }
};

bool isPlacedWindow(const QWidget &w)
{
    if (!w.isWindow() || qobject_cast<const QMenu *>(&w))
        return false;
    switch (w.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
        return !(w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    default:
        return false;
    }
}

// The frame the window system puts around the window, as it has told it: none while it has
// not (a window manager frames a new window some time after it shows). Only the native
// window knows (the widget's own frame geometry can be stale), and while the manager builds
// the frame the toolkit may measure it wrong: an edge of less than nothing, or the window
// in the frame's top left corner with edges only right of and below it (the manager puts it
// there first, then moves it into place within the frame). That counts as not told.
QMargins toldFrame(const QWidget &w)
{
    const QWindow *handle = w.windowHandle();
    const QMargins told = handle ? handle->frameMargins() : QMargins();
    if (told.left() < 0 || told.top() < 0 || told.right() < 0 || told.bottom() < 0)
        return QMargins();
    if (told.left() == 0 && told.top() == 0)
        return QMargins();
    return told;
}

bool frameKnown(const QWidget &w)
{
    return !toldFrame(w).isNull();
}

// Set on a shown window whose frame is not known yet: it is fitted once more when it is.
const char *const kAwaitingFrame = "zelmorAwaitingFrame";
// Set on a dialog that opens centred on the screen's area.
const char *const kOnScreen = "zelmorOpensOnScreen";
// Set on a hidden window whose frame opens with its top left at a point (a stored place).
const char *const kOpensAt = "zelmorOpensAt";
// Set on a window once it has shown: it opens where it was placed only the first time.
const char *const kOpened = "zelmorOpened";
// Set on a window whose frame is to have a size (a stored one) while the frame the window
// system puts around it is not known yet: its client area is sized with the frame allowed
// for, and again with the frame once it is known.
const char *const kOpensSized = "zelmorOpensSized";
// A window on its way to the screen: where its frame opens (centred on a point, or its top
// left at one) and the frame allowed for around it. Until the frame the window system put
// around it is known, it is placed there again as the program sizes it (a message box sizes
// itself to its text as it shows), while the window system's own reports of its size and
// place do not move or size it (on their way the window system may tell of sizes and places
// the window had before it took the ones asked for, or of the corner the window manager puts
// it in while it builds the frame). Such a report of a size may be the last to come (the
// window system had the size asked already), and the toolkit then measures the frame against
// the size told, wrongly: a size told that is not the one the program asked for last is asked
// for again (a few times at most), and the frame is taken once the answer has come, or a
// second has passed without one. Once the frame is known it is sized and placed with it once
// more: it has opened, and this goes.
class Opening : public QObject
{
public:
    enum Anchor { Centre, TopLeft };
    Opening(QWidget &window, Anchor anchor, const QPoint &at, const QMargins &frame)
        : QObject(&window), anchor(anchor), at(at), frame(frame)
    {
    }
    static Opening *of(const QWidget &window)
    {
        for (QObject *child : window.children())
            if (auto *opening = dynamic_cast<Opening *>(child))
                return opening;
        return nullptr;
    }

    const Anchor anchor;
    const QPoint at;
    const QMargins frame;
    // The client size the program asked for last.
    QSize asked;
    // How many times the size was asked again; whether an answer is awaited.
    int askedAgain = 0;
    bool awaitingAnswer = false;
};

// Whether a size told is the one asked, within the pixels the window system's and ours round
// apart by at a scale between whole numbers.
bool isSizeAsked(const QWidget &window, const QSize &told, const QSize &asked)
{
    const qreal scale = window.devicePixelRatioF();
    const int few = scale != std::floor(scale) ? 2 : 0;
    return qAbs(told.width() - asked.width()) <= few && qAbs(told.height() - asked.height()) <= few;
}

// The top-level windows activated last, the latest at the end: a window opens over the one
// the user worked in also while the window system has not yet activated another after a
// window closed.
QList<QPointer<QWidget>> &activated()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void noteActivated(QWidget *window)
{
    QList<QPointer<QWidget>> &windows = activated();
    windows.removeIf([window](const QPointer<QWidget> &w) { return !w || w == window; });
    windows.append(window);
    while (windows.size() > 8)
        windows.removeFirst();
}

bool shownNormally(const QWidget *w)
{
    return w && w->isVisible() && !w->isMinimized();
}

// The active window, else the one activated last that still shows; never window itself.
QWidget *activeWindowBut(const QWidget &window)
{
    QWidget *active = QApplication::activeWindow();
    if (active && active != &window && shownNormally(active))
        return active;
    const QList<QPointer<QWidget>> &windows = activated();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (*it && *it != &window && shownNormally(*it))
            return *it;
    return nullptr;
}

bool opensCentred(const QWidget &w)
{
    return qobject_cast<const QDialog *>(&w) || w.windowType() == Qt::Dialog || w.windowType() == Qt::Sheet;
}

// The frame told for another shown window of the program in its normal state, its owner's
// first: the window system frames a new window as it framed those.
QMargins borrowedFrame(const QWidget &window)
{
    const auto framed = [&window](const QWidget *w) {
        if (!w || w == &window || !w->isVisible() || !isPlacedWindow(*w) || w->windowType() == Qt::SplashScreen)
            return QMargins();
        const QMargins told = toldFrame(*w);
        return told.top() > 0 ? told : QMargins();
    };
    if (const QWidget *owner = ownerOf(window); owner && !framed(owner->window()).isNull())
        return framed(owner->window());
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (const QMargins told = framed(w); !told.isNull())
            return told;
    return QMargins();
}

// The available area less, at a scale between whole numbers, two pixels along each edge:
// there our positions and sizes, and the frame's edges as the window system tells them to
// us, lie between two of its pixels, and their roundings add up to less than two of ours.
QRect usableArea(const QWidget &window)
{
    QRect area = availableArea(window);
    const qreal scale = window.devicePixelRatioF();
    if (scale != std::floor(scale))
        area.adjust(2, 2, -2, -2);
    return area;
}

// Puts window's frame's top left at frameAt: a window not made yet by its frame; any other by
// its client area, the frame allowed for (until the window system has told the frame, the
// frame allowance). Never a made window by its frame: a native window placed by its frame
// is sized from then on by its client area's place taken as its frame's (the toolkit keeps
// the window's position as including its frame), so that a size given after it, by the
// program or again once the frame is known, moves the window down and right by the frame's
// edges, for good. Placed by its client area it stays where it is as it is sized.
void placeFrame(QWidget &window, const QPoint &frameAt, const QMargins &frame)
{
    if (!window.windowHandle())
        window.move(frameAt);
    else
        window.setGeometry(QRect(frameAt + QPoint(frame.left(), frame.top()), window.size()));
}

// Where window's frame's top left lies.
QPoint frameTopLeft(const QWidget &window, const QMargins &frame)
{
    const QWindow *handle = window.windowHandle();
    if (!handle)
        return window.pos();
    if (handle->isVisible())
        return handle->position() - QPoint(frame.left(), frame.top());
    return window.geometry().topLeft() - QPoint(frame.left(), frame.top());
}

// The top left for a frame of frameSize at frameAt, moved just far enough that the frame and
// its title bar lie on the area.
QPoint onArea(const QRect &area, const QPoint &frameAt, const QSize &frameSize)
{
    return QPoint(qMax(area.left(), qMin(frameAt.x(), area.right() + 1 - frameSize.width())),
                  qMax(area.top(), qMin(frameAt.y(), area.bottom() + 1 - frameSize.height())));
}

// Sizes window to the area: its frame no larger than the area (down to its minimum size),
// and wide enough for its title where the area allows.
void fitSize(QWidget &window, const QRect &area, const QMargins &frame)
{
    const QSize room = area.size().shrunkBy(frame);
    QSize size = window.size();
    // Wide enough for the title beside the window's icon and its buttons.
    const QString title = window.windowTitle();
    if (!title.isEmpty()) {
        const int titleBar = frame.top();
        const int need = window.fontMetrics().horizontalAdvance(title) + 4 * titleBar;
        size.setWidth(qMax(size.width(), qMin(need, window.maximumWidth())));
    }
    size = size.boundedTo(room).expandedTo(window.minimumSize());
    if (size != window.size())
        window.resize(size);
}

// Places window's frame where it opens, held on the area: where it was asked to open, not
// where its native window says it is meanwhile (which follows once the window manager has
// moved it).
void placeOpening(QWidget &window, Opening::Anchor anchor, const QPoint &at, const QMargins &frame)
{
    QRect wanted(QPoint(), window.size().grownBy(frame));
    if (anchor == Opening::Centre)
        wanted.moveCenter(at);
    else
        wanted.moveTopLeft(at);
    placeFrame(window, onArea(usableArea(window), wanted.topLeft(), wanted.size()), frame);
}

// A window on its way to the screen, sized to the area and placed as it opens.
void open(QWidget &window, Opening::Anchor anchor, const QPoint &at, const QMargins &frame)
{
    fitSize(window, usableArea(window), frame);
    delete Opening::of(window);
    auto *opening = new Opening(window, anchor, at, frame);
    placeOpening(window, anchor, at, frame);
    opening->asked = window.size();
}

// A dialog as it shows for the first time, placed by nothing before: centred on its owner or
// on the area.
void openCentred(QWidget &window)
{
    QWidget *owner = window.property(kOnScreen).toBool() ? nullptr : ownerOf(window);
    QWindow *handle = window.windowHandle();
    if (owner && handle && owner->screen() && handle->screen() != owner->screen())
        handle->setScreen(owner->screen());
    const QMargins frame = frameAllowance(window);
    const QPoint centre = owner ? frameRect(*owner).center() : usableArea(window).center();
    open(window, Opening::Centre, centre, frame);
}

// Once the frame window got is known, a window that is to have a frame of a size gets it:
// its client area that size less the frame. A maximised or full-screen window is the
// window system's.
void takeFrameSize(QWidget &window)
{
    const QVariant sized = window.property(kOpensSized);
    if (!sized.isValid() || !frameKnown(window))
        return;
    window.setProperty(kOpensSized, QVariant());
    if (isPlacedWindow(window))
        window.resize(sized.toSize().shrunkBy(toldFrame(window)).expandedTo(QSize(1, 1)));
}

// Once the frame window got is known, it is sized and placed with it. True when the window
// has opened so.
bool openedWithFrame(QWidget &window)
{
    takeFrameSize(window);
    Opening *opening = Opening::of(window);
    if (!opening || opening->awaitingAnswer || !frameKnown(window))
        return false;
    const Opening::Anchor anchor = opening->anchor;
    const QPoint at = opening->at;
    delete opening;
    const QMargins frame = frameAllowance(window);
    fitSize(window, usableArea(window), frame);
    placeOpening(window, anchor, at, frame);
    return true;
}

// How many times in a row a window has asked again for a size within its limits.
const char *const kAskedAgain = "zelmorAskedAgainForSize";

class ScreenKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            // The native window shows on the screen, framed by now as a rule.
            auto *native = qobject_cast<QWindow *>(watched);
            if (QWidget *w = native && native->handle() ? QWidget::find(native->winId()) : nullptr)
                fitOnceFramed(w);
            return false;
        }
        if (event->type() == QEvent::Resize && event->spontaneous() && !watched->isWidgetType()) {
            // The window system's answer to a size asked again reaches the native window
            // (its widget has that size already).
            auto *native = qobject_cast<QWindow *>(watched);
            QWidget *w = native && native->handle() ? QWidget::find(native->winId()) : nullptr;
            if (Opening *opening = w ? Opening::of(*w) : nullptr)
                toldSize(w, *opening, native->size());
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (w->isWindow())
                noteActivated(w);
            break;
        case QEvent::Polish:
            if (auto *menu = qobject_cast<QMenu *>(w))
                makeScrollable(*menu);
            break;
        case QEvent::Hide:
            if (w->isWindow()) {
                delete Opening::of(*w);
                w->setProperty(kOpensSized, QVariant());
            }
            break;
        case QEvent::Show: {
            const QVariant opensAt = w->property(kOpensAt);
            if (opensAt.isValid())
                w->setProperty(kOpensAt, QVariant());
            if (!isPlacedWindow(*w))
                break;
            if (opensAt.isValid())
                open(*w, Opening::TopLeft, opensAt.toPoint(), frameAllowance(*w));
            else if (opensCentred(*w) && !w->property(kOpened).toBool() && !w->testAttribute(Qt::WA_Moved))
                openCentred(*w);
            w->setProperty(kOpened, true);
            fitToScreen(*w);
            w->setProperty(kAwaitingFrame, !frameKnown(*w));
            fitLater(w);
            break;
        }
        case QEvent::Resize:
            if (w->isWindow()) {
                if (Opening *opening = Opening::of(*w)) {
                    if (!event->spontaneous()) {
                        // Sized by the program on its way to the screen.
                        placeOpening(*w, opening->anchor, opening->at, opening->frame);
                        opening->asked = w->size();
                    } else {
                        toldSize(w, *opening, w->size());
                    }
                } else {
                    askAgainForItsSize(w);
                }
            }
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Paint:
            // The window manager's frame comes with a move of the window into it, or at
            // least before the window shows on the screen.
            if (w->isWindow())
                fitOnceFramed(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window system told the size of a window on its way to the screen: an answer to a
    // size asked again lets the frame be measured; a size not asked for is asked again.
    static void toldSize(QWidget *w, Opening &opening, const QSize &told)
    {
        if (!isPlacedWindow(*w))
            return;
        if (isSizeAsked(*w, told, opening.asked)) {
            if (opening.awaitingAnswer)
                answered(w, opening);
            return;
        }
        if (opening.awaitingAnswer || opening.askedAgain >= 3)
            return;
        ++opening.askedAgain;
        opening.awaitingAnswer = true;
        QTimer::singleShot(0, w, [w] {
            Opening *opening = Opening::of(*w);
            if (opening && opening->awaitingAnswer && w->isVisible())
                w->resize(opening->asked);
        });
        // A window system that does not answer is not waited for long.
        QTimer::singleShot(1000, w, [w] {
            if (Opening *opening = Opening::of(*w); opening && opening->awaitingAnswer)
                answered(w, *opening);
        });
    }

    static void answered(QWidget *w, Opening &opening)
    {
        opening.awaitingAnswer = false;
        w->setProperty(kAwaitingFrame, true);
        fitOnceFramed(w);
    }

    static void fitOnceFramed(QWidget *w)
    {
        if (w->property(kAwaitingFrame).toBool() && frameKnown(*w)) {
            w->setProperty(kAwaitingFrame, false);
            fitLater(w);
        }
    }

    // A window the window manager holds at a size its own limits do not allow (a reply to
    // an earlier request of ours that overtook the new limits, say a fixed-size dialog
    // growing with its text) asks again for the size within them, a few times at most so
    // that a manager that will not give it is not asked for ever.
    static void askAgainForItsSize(QWidget *w)
    {
        const QSize allowed = w->size().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
        const int asked = w->property(kAskedAgain).toInt();
        if (allowed == w->size() || !w->isVisible() || !isPlacedWindow(*w)) {
            if (asked != 0 && allowed == w->size())
                w->setProperty(kAskedAgain, 0);
            return;
        }
        if (asked >= 3)
            return;
        w->setProperty(kAskedAgain, asked + 1);
        QTimer::singleShot(0, w, [w] {
            const QSize allowed = w->size().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
            if (w->isVisible() && allowed != w->size())
                w->resize(allowed);
        });
    }

    // Fitted again once the event that told of the change is done with.
    static void fitLater(QWidget *w)
    {
        QTimer::singleShot(0, w, [w] {
            if (!w->isVisible() || !isPlacedWindow(*w))
                return;
            // Nor sized by a size told while the one asked again is awaited.
            if (const Opening *opening = Opening::of(*w); opening && opening->awaitingAnswer)
                return;
            // A window just placed with the frame told is not placed again on this turn: its
            // native window tells where it was until the window manager has moved it.
            if (openedWithFrame(*w))
                return;
            fitToScreen(*w);
        });
    }
};

} // namespace

QRect availableArea(const QWidget &window)
{
    QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

QMargins frameAllowance(const QWidget &window)
{
    const QMargins known = toldFrame(window);
    if (known.top() > 0)
        return known;
    const QMargins borrowed = borrowedFrame(window);
    if (!borrowed.isNull())
        return borrowed;
    QMargins least(2, 2, 2, 2);
    const int title = qMax(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                           window.fontMetrics().height() * 3 / 2);
    least.setTop(least.top() + title);
    return least;
}

QWidget *ownerOf(const QWidget &window)
{
    QWidget *owner = nullptr;
    for (QWidget *p = window.parentWidget(); p && !owner; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            owner = p;
    if (owner && !owner->isWindow() && !shownNormally(owner))
        owner = owner->window();
    if (!shownNormally(owner))
        owner = activeWindowBut(window);
    return owner;
}

QRect frameRect(const QWidget &window)
{
    if (!window.isWindow())
        return QRect(window.mapToGlobal(QPoint(0, 0)), window.size());
    return window.geometry().marginsAdded(frameAllowance(window));
}

void openCentredOnScreen(QWidget &window)
{
    window.setProperty(kOnScreen, true);
}

void openWithFrameAt(QWidget &window, const QPoint &frameAt)
{
    if (!window.isVisible()) {
        // Where it shows with no help from here (a window the toolkit places by its frame
        // until it shows).
        window.move(frameAt);
        window.setProperty(kOpensAt, frameAt);
        return;
    }
    window.setProperty(kOpensAt, QVariant());
    const QMargins frame = frameAllowance(window);
    if (!frameKnown(window) && isPlacedWindow(window))
        open(window, Opening::TopLeft, frameAt, frame);
    else
        placeFrame(window, onArea(usableArea(window), frameAt, window.size().grownBy(frame)), frame);
}

void openWithFrameSize(QWidget &window, const QSize &frameSize)
{
    window.setProperty(kOpensSized, QVariant());
    window.resize(frameSize.shrunkBy(frameAllowance(window)).expandedTo(QSize(1, 1)));
    if (!frameKnown(window))
        window.setProperty(kOpensSized, frameSize);
}

void fitToScreen(QWidget &window)
{
    const QRect area = usableArea(window);
    const QMargins frame = frameAllowance(window);
    fitSize(window, area, frame);
    // A window on its way to the screen lies where it opens, on the area: the place its
    // native window tells meanwhile may be one it passes through.
    if (Opening::of(window) || (!window.testAttribute(Qt::WA_Moved) && !window.isVisible()))
        return;
    const QPoint at = frameTopLeft(window, frame);
    const QPoint held = onArea(area, at, window.size().grownBy(frame));
    if (held != at)
        placeFrame(window, held, frame);
}

void keepWindowsOnScreen()
{
    static QPointer<ScreenKeeper> keeper;
    if (!keeper && qApp) {
        keeper = new ScreenKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}

QScrollArea *scrollWhenTooLarge(QWidget *content, QWidget *parent)
{
    auto *area = new WholeContentScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

void makeScrollable(QMenu &menu)
{
    if (menu.style() != scrollingMenuStyle())
        menu.setStyle(scrollingMenuStyle());
}

} // namespace ui

namespace {

void installOnStart()
{
    // Widgets need a QApplication; a program with only a core application has no windows.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        ui::keepWindowsOnScreen();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

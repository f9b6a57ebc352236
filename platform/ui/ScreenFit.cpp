#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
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
// the frame the toolkit may measure it wrong (an edge of less than nothing): that counts as
// not told.
QMargins toldFrame(const QWidget &w)
{
    const QWindow *handle = w.windowHandle();
    const QMargins told = handle ? handle->frameMargins() : QMargins();
    if (told.left() < 0 || told.top() < 0 || told.right() < 0 || told.bottom() < 0)
        return QMargins();
    return told;
}

bool frameKnown(const QWidget &w)
{
    return !toldFrame(w).isNull();
}

// Set on a shown window whose frame is not known yet: it is fitted once more when it is.
const char *const kAwaitingFrame = "zelmorAwaitingFrame";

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
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *menu = qobject_cast<QMenu *>(w))
                makeScrollable(*menu);
            break;
        case QEvent::Show:
            if (!isPlacedWindow(*w))
                break;
            fitToScreen(*w);
            w->setProperty(kAwaitingFrame, !frameKnown(*w));
            fitLater(w);
            break;
        case QEvent::Move:
        case QEvent::Resize:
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
    static void fitOnceFramed(QWidget *w)
    {
        if (w->property(kAwaitingFrame).toBool() && frameKnown(*w)) {
            w->setProperty(kAwaitingFrame, false);
            fitLater(w);
        }
    }

    // Fitted again once the event that told of the change is done with.
    static void fitLater(QWidget *w)
    {
        QTimer::singleShot(0, w, [w] {
            if (w->isVisible() && isPlacedWindow(*w))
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
    QMargins least(2, 2, 2, 2);
    const int title = qMax(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                           window.fontMetrics().height() * 3 / 2);
    least.setTop(least.top() + title);
    const QMargins known = toldFrame(window);
    if (known.top() > 0)
        return known;
    return least;
}

void fitToScreen(QWidget &window)
{
    QRect area = availableArea(window);
    // At a scale between whole numbers our positions and sizes, and the frame's edges as the
    // window system tells them to us, lie between two of its pixels; their roundings add up
    // to less than two of ours, which are kept free along each edge.
    const qreal scale = window.devicePixelRatioF();
    if (scale != std::floor(scale))
        area.adjust(2, 2, -2, -2);
    const QMargins frame = frameAllowance(window);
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
    if (!window.testAttribute(Qt::WA_Moved) && !window.isVisible())
        return;
    // The frame's top left, so that the frame and its title bar lie on the area. A window not
    // made yet is placed by its frame. A shown one too, through its native window: the window
    // manager puts the frame where it is asked to (the client area then lies within it),
    // whether or not it has framed the window yet. A window about to show is placed by its
    // client area, the frame allowed for around it.
    QWindow *handle = window.windowHandle();
    QPoint at;
    if (!handle)
        at = window.pos();
    else if (handle->isVisible())
        at = handle->position() - QPoint(frame.left(), frame.top());
    else
        at = window.geometry().topLeft() - QPoint(frame.left(), frame.top());
    const int left = qMax(area.left(), qMin(at.x(), area.right() + 1 - size.width() - frame.left() - frame.right()));
    const int top = qMax(area.top(), qMin(at.y(), area.bottom() + 1 - size.height() - frame.top() - frame.bottom()));
    if (QPoint(left, top) == at)
        return;
    if (!handle)
        window.move(left, top);
    else if (handle->isVisible())
        handle->setFramePosition(QPoint(left, top));
    else
        window.setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), size));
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

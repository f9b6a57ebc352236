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

class ScreenKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Polish) {
            if (auto *menu = qobject_cast<QMenu *>(w))
                makeScrollable(*menu);
        } else if (event->type() == QEvent::Show && isPlacedWindow(*w)) {
            fitToScreen(*w);
            // The window system's frame is known once the window shows.
            QTimer::singleShot(0, w, [w] {
                if (w->isVisible() && isPlacedWindow(*w))
                    fitToScreen(*w);
            });
        }
        return false;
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
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
    if (known.top() > 0)
        return known;
    return least;
}

void fitToScreen(QWidget &window)
{
    const QRect area = availableArea(window);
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
    // The frame's top left, so that the frame and its title bar lie on the area.
    const QPoint at = window.pos();
    const int left = qMax(area.left(), qMin(at.x(), area.right() + 1 - size.width() - frame.left() - frame.right()));
    const int top = qMax(area.top(), qMin(at.y(), area.bottom() + 1 - size.height() - frame.top() - frame.bottom()));
    if (QPoint(left, top) != at)
        window.move(left, top);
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

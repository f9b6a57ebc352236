/*
 * Shows a small text window after the mouse has rested on a control, and takes it away when the
 * mouse leaves or something else needs the space. A filter on the control starts and stops the
 * delay timer, and the timer calls popUp. A second filter on the whole application runs only
 * between the mouse's entry and close, because it sees every event of the program.
 */
#include "foundation/BalloonTooltip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>

BalloonTooltip::BalloonTooltip(QWidget *control, const QString &text, bool centred)
    : QLabel(control, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus)
    , m_control(control)
    , m_centred(centred)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(4);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(247, 252, 203));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // The limit applies to the text alone: with margin 4 and a frame of 1, chrome is 2 * (4 + 1) =
    // 10 and the widget may be 130 wide.
    const int chrome = 2 * (margin() + frameWidth());
    setMaximumWidth(MaxTipWidth + chrome);
    setText(text);
    adjustSize();

    m_delay.setSingleShot(true);
    m_delay.setInterval(ShowDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &BalloonTooltip::popUp);
    if (control) {
        control->installEventFilter(this);
        // A mouse already over the control sends no Enter event, so the delay has to start here.
        if (control->underMouse()) {
            m_delay.start();
            watchApplication(true);
        }
    }
}

BalloonTooltip::~BalloonTooltip()
{
    watchApplication(false);
}

void BalloonTooltip::close()
{
    // Hiding alone is not enough: a delay still running would bring the tip up afterwards.
    m_delay.stop();
    hide();
    watchApplication(false);
}

void BalloonTooltip::watchApplication(bool on)
{
    // Repeated calls with the same state do nothing, and qApp is null once the application object
    // is gone.
    if (on == m_watching || !qApp)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void BalloonTooltip::popUp()
{
    // The QPointer turns null when the control is destroyed.
    if (!m_control)
        return;
    // Centring needs the final width. For a control 200 by 24 and a tip 130 wide, the tip starts
    // 100 - 65 = 35 from the control's left edge, at its bottom, 24 down.
    adjustSize();
    QPoint at;
    if (m_centred)
        at = m_control->mapToGlobal(QPoint(m_control->width() / 2, m_control->height()))
             - QPoint(width() / 2, 0);
    else
        at = QCursor::pos() + QPoint(0, 16);
    move(at);
    show();
    raise();
    // A direct call to popUp comes without an Enter event, so watching must start here as well.
    watchApplication(true);
}

bool BalloonTooltip::eventFilter(QObject *watched, QEvent *event)
{
    // While the application is watched, the control's own events arrive through both filters;
    // restarting the timer or closing twice does no harm.
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Enter:
            m_delay.start();
            watchApplication(true);
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            close();
            break;
        default:
            break;
        }
    } else if (m_watching && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (qobject_cast<const QMenu *>(widget))
                close();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu:
            // isAncestorOf is false for the control itself, whose presses are handled above; this
            // catches its child widgets.
            if (m_control && m_control->isAncestorOf(widget))
                close();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

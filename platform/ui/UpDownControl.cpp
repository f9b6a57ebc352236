/*
 * Steps a bounded whole number and shows it in a text box. Arrow clicks, the buddy's Up and Down
 * keys (seen through an event filter) and the control's own key presses all end in stepBy(), which
 * takes over a usable typed number, steps from it and writes the result back. The setters change
 * only m_value and leave the buddy's text as it is.
 */
#include "platform/ui/UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace ui {

UpDownControl::UpDownControl(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void UpDownControl::setBuddy(QLineEdit *buddy)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
    updateGeometry();
}

QSize UpDownControl::sizeHint() const
{
    const int line = m_buddy ? m_buddy->sizeHint().height() : fontMetrics().height() + 6;
    return QSize(qMax(16, fontMetrics().height()), line);
}

QSize UpDownControl::minimumSizeHint() const
{
    return QSize(8, qMin(sizeHint().height(), fontMetrics().height()));
}

void UpDownControl::setMinimum(int minimum)
{
    m_minimum = minimum;
    m_value = clamped(m_value);
}

void UpDownControl::setMaximum(int maximum)
{
    m_maximum = maximum;
    m_value = clamped(m_value);
}

void UpDownControl::setValue(int value)
{
    // The buddy is not written here, so a number within the bounds that stands in it takes the
    // place of this value at the next step.
    m_value = clamped(value);
}

int UpDownControl::clamped(int value) const
{
    // std::clamp needs its low bound first, so the bounds are sorted on each call: with minimum 10
    // and maximum 0, a value of 15 gives 10.
    return std::clamp(value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
}

void UpDownControl::stepBy(int steps)
{
    if (m_buddy) {
        bool ok = false;
        const int typed = m_buddy->text().toInt(&ok);
        if (ok && typed == clamped(typed))
            m_value = typed;
    }
    // The sum is made in 64 bits and cut to the int range before narrowing, so a large step cannot
    // overflow. At 98 with a step of 5 and a maximum of 100 the result is 100.
    m_value = clamped(int(std::clamp<qint64>(qint64(m_value) + qint64(steps) * m_step, INT_MIN, INT_MAX)));
    if (m_buddy)
        m_buddy->setText(QString::number(m_value));
}

int UpDownControl::stepOfKey(const QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return 0;
    return event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
}

bool UpDownControl::eventFilter(QObject *watched, QEvent *event)
{
    // The buddy's Up and Down keys, which a one-line text box has no use for.
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        if (const int step = stepOfKey(static_cast<QKeyEvent *>(event))) {
            stepBy(step);
            // Returning true ends the key press here, so the text box does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::keyPressEvent(QKeyEvent *event)
{
    if (const int step = stepOfKey(event))
        stepBy(step);
    else
        QWidget::keyPressEvent(event);
}

void UpDownControl::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 23 gives 11 and 12.
    m_down->setGeometry(0, half, width(), height() - half);
}

} // namespace ui

#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <QtMath>

namespace lineview_test {

// How many pixels a widget draws in a part of itself (its own coordinates) that differ from
// what it draws at the part's top left: 0 where it shows its background alone there.
inline int pixelsOffBackground(QWidget &widget, const QRect &part)
{
    const QRect inside = part & widget.rect();
    if (inside.isEmpty())
        return 0;
    const QImage shown = widget.grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    const QRect pixels(QPoint(qFloor(inside.left() * scale), qFloor(inside.top() * scale)),
                       QPoint(qCeil((inside.right() + 1) * scale) - 1, qCeil((inside.bottom() + 1) * scale) - 1));
    const QRgb background = shown.pixel(pixels.topLeft());
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom() && y < shown.height(); ++y)
        for (int x = pixels.left(); x <= pixels.right() && x < shown.width(); ++x)
            count += shown.pixel(x, y) != background;
    return count;
}

} // namespace lineview_test

/*
 * Converts lengths between twips and pixels, each axis by its own ratio, rounding to the nearest
 * whole number.
 */
#include "session/core/SessionTwips.h"

#include <QWidget>

#include <cmath>

namespace twips {

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

double perPixelX(const QWidget *widget)
{
    // A null widget or a dpi of zero or less counts as 96, so the division below is sound.
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return kTwipsPerInch / (dpi > 0 ? dpi : 96);
}

double perPixelY(const QWidget *widget)
{
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return kTwipsPerInch / (dpi > 0 ? dpi : 96);
}

int toPixelsX(const QWidget *widget, double twips)
{
    return int(std::lround(twips / perPixelX(widget)));
}

int toPixelsY(const QWidget *widget, double twips)
{
    return int(std::lround(twips / perPixelY(widget)));
}

// Rounding makes round trips inexact: at 96 dpi 100 twips become 7 pixels, which come back as 105.
int fromPixelsX(const QWidget *widget, int pixels)
{
    return int(std::lround(pixels * perPixelX(widget)));
}

int fromPixelsY(const QWidget *widget, int pixels)
{
    return int(std::lround(pixels * perPixelY(widget)));
}

} // namespace twips

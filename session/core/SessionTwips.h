#pragma once

class QWidget;

// Lengths of the session window are kept in twips (1/1440 inch). One conversion serves
// every part: twips per pixel are 1440 divided by the screen's logical dots per inch of
// the widget, on each axis (15 at 96 dpi).
namespace twips {

double perPixelX(const QWidget *widget);
double perPixelY(const QWidget *widget);
int toPixelsX(const QWidget *widget, double twips);
int toPixelsY(const QWidget *widget, double twips);
int fromPixelsX(const QWidget *widget, int pixels);
int fromPixelsY(const QWidget *widget, int pixels);

} // namespace twips

#pragma once

#include "tests/peers/PeerProcess.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace peers {

// A desktop of the test's own: an X server in memory (Xvfb) on a display number it chose
// as free, and a window manager (openbox) managing it, so that the windows shown there get
// the frames and title bars a user's desktop puts around them. start() returns once the
// window manager manages the screen; both are stopped by their pids.
class DesktopDisplay
{
public:
    DesktopDisplay() = default;
    ~DesktopDisplay() { stop(); }
    DesktopDisplay(const DesktopDisplay &) = delete;
    DesktopDisplay &operator=(const DesktopDisplay &) = delete;

    // screen: the screen's size in pixels; dpi: the desktop's font resolution (Xft.dpi),
    // 96 at the normal scale, 144 at 1.5x. Each wait is bounded by timeoutMs.
    bool start(const QSize &screen, int dpi, int timeoutMs, QString *error);
    void stop();

    // ":N", for DISPLAY.
    QString name() const { return m_name; }

    // "1600x1000@1.5x" as a screen and the dpi of its scale; false for any other text.
    static bool parse(const QString &text, QSize *screen, int *dpi);

    // As the X server of this process's DISPLAY tells it, in its pixels: the frame the window
    // manager put around the native window (title bar and borders included) and the screen's
    // work area. False while the manager has not framed the window.
    static bool frameOf(quint32 window, QRect *frame, QRect *workArea);

private:
    bool startServer(const QSize &screen, int dpi, int timeoutMs, QString *error);
    bool waitForManager(int timeoutMs, QString *error);

    QTemporaryDir m_dir;
    PeerProcess m_server;
    PeerProcess m_manager;
    QString m_name;
};

} // namespace peers

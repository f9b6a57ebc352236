/*
 * Brings up a private X server with a window manager on it, and reads window frames back from an X
 * display. start() clears any earlier run, then startServer() launches Xvfb, learns the display
 * number through a pipe and stores it in m_name. waitForManager() builds openbox's environment
 * from that name, so it can only come second, and it ends when a probe window has been framed.
 * frameOf() shares none of this state: it is static and connects to the display named by this
 * process's DISPLAY.
 */
#include "tests/peers/DesktopDisplay.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace peers {

namespace {

// Clamped at zero because poll() takes a negative timeout as no limit: with 500 ms allowed and 620
// elapsed this gives 0, not -120.
int remaining(const QElapsedTimer &clock, int timeoutMs)
{
    return int(qMax<qint64>(0, timeoutMs - clock.elapsed()));
}

// The 0 (only_if_exists) has the server create an unknown atom, so the id is already usable for a
// property that a manager sets later. A failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// Only the reply's type matters, so one 32-bit unit is requested: the server answers with type
// None when the property does not exist. A failed request counts as absent too.
bool hasProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    const bool has = reply && reply->type != xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return has;
}

xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    free(reply);
    return owner;
}

// One connection to the display, closed when it goes.
struct Connection {
    explicit Connection(const QString &name) : c(xcb_connect(name.toLocal8Bit().constData(), &screenNumber)) {}
    ~Connection() { xcb_disconnect(c); }
    // xcb_connect returns an object even when connecting fails, so the error flag has to be asked;
    // the failed object still needs its disconnect.
    bool ok() const { return c && !xcb_connection_has_error(c); }
    // Call only when ok() holds, since a failed connection has no setup data to walk.
    xcb_window_t root() const
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        return it.data ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
    }
    xcb_connection_t *c;
    int screenNumber = 0;
};

} // namespace

bool DesktopDisplay::parse(const QString &text, QSize *screen, int *dpi)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)@(\\d+(?:\\.\\d+)?)x$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    *screen = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    *dpi = qRound(96 * m.captured(3).toDouble());
    return !screen->isEmpty() && *dpi > 0;
}

// The outputs are written only on success. Every reply is fetched first and judged together, so
// the frees below run on each path; free() accepts the null of a failed request.
bool DesktopDisplay::frameOf(quint32 window, QRect *frame, QRect *workArea)
{
    Connection x(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    if (!x.ok())
        return false;
    const xcb_window_t root = x.root();
    // Left, right, top, bottom; set by the manager as it frames the window.
    const xcb_atom_t extentsAtom = atom(x.c, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t *extents = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    // The request counts in 32-bit units but the reply's length is in bytes: four edges make 16.
    // An absent property has format 0 and fails here.
    const bool framed = extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16;
    uint32_t edges[4] = {0, 0, 0, 0};
    if (framed)
        memcpy(edges, xcb_get_property_value(extents), sizeof edges);
    free(extents);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr);
    // The geometry's own x and y are relative to the parent, which may be the manager's frame, so
    // the position comes from translating the window's corner (0, 0) to the root.
    xcb_translate_coordinates_reply_t *onRoot =
        xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, window, root, 0, 0), nullptr);
    const xcb_atom_t workAreaAtom = atom(x.c, "_NET_WORKAREA");
    xcb_get_property_reply_t *area = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, root, workAreaAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool ok = framed && geometry && onRoot && area && area->format == 32
                    && xcb_get_property_value_length(area) == 16;
    if (ok) {
        // A 400x300 client at (105, 130) with edges 5, 5, 30, 5 gives a frame at (100, 100) of
        // 410x335.
        const QRect client(onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height);
        *frame = client.adjusted(-int(edges[0]), -int(edges[2]), int(edges[1]), int(edges[3]));
        const auto *a = static_cast<const uint32_t *>(xcb_get_property_value(area));
        *workArea = QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
    }
    free(geometry);
    free(onRoot);
    free(area);
    return ok;
}

bool DesktopDisplay::start(const QSize &screen, int dpi, int timeoutMs, QString *error)
{
    stop();
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("no folder for the desktop's logs");
        return false;
    }
    // Each step gets the full timeoutMs, so the two together may take about twice that. After a
    // failure, processes already started keep running until stop() or the destructor.
    return startServer(screen, dpi, timeoutMs, error) && waitForManager(timeoutMs, error);
}

// The server chooses a free display number itself and writes it on descriptor 3 once it
// takes connections.
bool DesktopDisplay::startServer(const QSize &screen, int dpi, int timeoutMs, QString *error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        if (error)
            *error = QStringLiteral("pipe failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // With -noreset the server keeps its state when the last client leaves; otherwise the root
    // property set below would be lost as soon as its connection closes.
    const QStringList args = {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
                              QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                              QStringLiteral("-dpi"), QString::number(dpi), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")};
    const bool started = m_server.start(QStringLiteral("Xvfb"), args, m_dir.filePath(QStringLiteral("xvfb.log")),
                                        error, fds[1]);
    // The child holds its own copy. With this one closed, read() reports end of file if the server
    // ends without answering.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return false;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    bool eof = false;
    // The number may arrive in pieces, so only the newline ends it: "1" followed by "2\n" is
    // display 12, not 1.
    while (!number.endsWith('\n') && !eof && clock.elapsed() < timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the clock check.
        if (poll(&p, 1, qMin(100, remaining(clock, timeoutMs))) <= 0)
            continue;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            number.append(buffer, n);
        eof = n == 0;
    }
    close(fds[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!number.endsWith('\n') || !ok) {
        if (error)
            *error = QStringLiteral("Xvfb gave no display number within %1 ms (it %2); its log:\n%3")
                         .arg(timeoutMs)
                         .arg(m_server.isRunning() ? QStringLiteral("runs") : QStringLiteral("ended"))
                         .arg(m_server.logText());
        return false;
    }
    m_name = QStringLiteral(":%1").arg(display);

    // The desktop's font resolution, where the toolkit reads it as it starts.
    Connection x(m_name);
    if (!x.ok()) {
        if (error)
            *error = QStringLiteral("no connection to Xvfb on %1").arg(m_name);
        return false;
    }
    // At 144 dpi this is the line "Xft.dpi:", a tab and "144". It replaces the whole resource
    // string.
    const QByteArray resources = "Xft.dpi:\t" + QByteArray::number(dpi) + "\n";
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, x.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.constData());
    // A round trip: the property is set before this connection closes.
    free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return true;
}

// The window manager manages the screen once it owns the screen's manager selection and
// has put its marks on the root window; each change of the root's properties is a wake-up
// to look again.
bool DesktopDisplay::waitForManager(int timeoutMs, QString *error)
{
    Connection x(m_name);
    if (!x.ok()) {
        if (error)
            *error = QStringLiteral("no connection to Xvfb on %1").arg(m_name);
        return false;
    }
    const xcb_window_t root = x.root();
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the manager starts, so that none of its changes to the root go unnoticed.
    xcb_change_window_attributes(x.c, root, XCB_CW_EVENT_MASK, &mask);
    // "WM_S0" for screen 0.
    const xcb_atom_t selection = atom(x.c, QStringLiteral("WM_S%1").arg(x.screenNumber).toLatin1().constData());
    const xcb_atom_t check = atom(x.c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported = atom(x.c, "_NET_SUPPORTED");

    // The manager is told its display as a desktop session tells it.
    if (!m_manager.start(QStringLiteral("env"),
                         {QStringLiteral("DISPLAY=") + m_name, QStringLiteral("openbox"), QStringLiteral("--sm-disable")},
                         m_dir.filePath(QStringLiteral("openbox.log")), error))
        return false;
    // The manager owns the screen once it has taken its selection and said what it supports;
    // it manages windows once it has framed one: a probe window of ours, destroyed once
    // framed. A window mapped while the manager still starts may stay unframed, so the probe
    // is mapped again every half second until it is.
    const xcb_atom_t extents = atom(x.c, "_NET_FRAME_EXTENTS");
    xcb_window_t probe = XCB_WINDOW_NONE;
    QElapsedTimer mapped;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The probe is created once, and only after all three signs of a manager are there.
        if (probe == XCB_WINDOW_NONE && selectionOwner(x.c, selection) != XCB_WINDOW_NONE
            && hasProperty(x.c, root, check) && hasProperty(x.c, root, supported)) {
            probe = xcb_generate_id(x.c);
            // The manager sets the frame extents on the probe itself, so its property changes must
            // wake the loop as well.
            const uint32_t probeMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(x.c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 16, 16, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &probeMask);
        }
        // The timer is invalid until the first mapping, which therefore happens at once. Unmapping
        // comes first because mapping a window that is already mapped does nothing and would not
        // reach the manager again.
        if (probe != XCB_WINDOW_NONE && (!mapped.isValid() || mapped.hasExpired(500))) {
            xcb_unmap_window(x.c, probe);
            xcb_map_window(x.c, probe);
            xcb_flush(x.c);
            mapped.start();
        }
        if (probe != XCB_WINDOW_NONE && hasProperty(x.c, probe, extents)) {
            xcb_destroy_window(x.c, probe);
            xcb_flush(x.c);
            return true;
        }
        // Checked after the probe, so a frame that appeared during the last wait still counts.
        if (!m_manager.isRunning() || xcb_connection_has_error(x.c) || clock.elapsed() >= timeoutMs)
            break;
        // Waiting for replies can move events into xcb's own queue, where poll() does not see
        // them. The 100 ms cap bounds that delay and keeps the remapping and the check on the
        // manager going.
        pollfd p{xcb_get_file_descriptor(x.c), POLLIN, 0};
        poll(&p, 1, qMin(100, remaining(clock, timeoutMs)));
        while (xcb_generic_event_t *event = xcb_poll_for_event(x.c))
            free(event);
    }
    if (error)
        *error = QStringLiteral("openbox did not manage %1 within %2 ms (it %3); its log:\n%4")
                     .arg(m_name)
                     .arg(timeoutMs)
                     .arg(m_manager.isRunning() ? QStringLiteral("runs") : QStringLiteral("ended"))
                     .arg(m_manager.logText());
    return false;
}

// The manager goes first, while its display still exists. Without a running child each stop()
// returns at once, so repeated calls do no harm.
void DesktopDisplay::stop()
{
    m_manager.stop();
    m_server.stop();
    m_name.clear();
}

} // namespace peers

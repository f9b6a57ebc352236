#pragma once

// What the tests of windows on a screen share: where a window lies as the window system has it
// (on a test desktop, an X server with a window manager, or offscreen), waiting for the toolkit
// to catch up with the window manager, running the program's commands and checking the modal
// dialogs they show.

#include "tests/peers/DesktopDisplay.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/bars/CommandTools.h"
#include "platform/ui/ScreenFit.h"
#include "shell/CommandDispatcher.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace screentest {

inline QString describe(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

inline bool onDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Where a shown top-level window's frame lies, title bar included, and the area it must lie
// within. On a desktop the X server tells the frame right (the toolkit's account of it can be
// off while the window manager builds it): there both are in the server's pixels, and the
// frame is empty while the manager has not framed the window. Offscreen the toolkit's frame
// is there at once.
struct Placement {
    QRect frame, area;
};

inline Placement placementNow(QWidget &window)
{
    Placement p;
    QWindow *handle = window.windowHandle();
    if (!onDesktop()) {
        p.area = ui::availableArea(window);
        if (handle)
            p.frame = handle->frameGeometry();
    } else if (!handle || !peers::DesktopDisplay::frameOf(quint32(handle->winId()), &p.frame, &p.area)) {
        p.frame = QRect();
    }
    return p;
}

// Whether the toolkit's own account of where window's frame lies and how large it is, which
// the program opens its dialogs by, has caught up with the window system's (on a desktop the
// toolkit hears of the window manager's moves and resizes some time after they are made),
// within the pixels the two round apart by at a scale between whole numbers. A user opens a dialog from a window on the
// screen; a test waits for this first.
inline bool toolkitHasCaughtUp(QWidget &window)
{
    if (!onDesktop())
        return true;
    const Placement placed = placementNow(window);
    if (placed.frame.isEmpty())
        return false;
    const qreal scale = window.devicePixelRatioF();
    const QRect ours = ui::frameRect(window);
    const QPoint at(qRound(ours.x() * scale), qRound(ours.y() * scale));
    const QPoint size(qRound(ours.width() * scale), qRound(ours.height() * scale));
    const int few = qCeil(3 * scale);
    return (at - placed.frame.topLeft()).manhattanLength() <= few
        && (size - QPoint(placed.frame.width(), placed.frame.height())).manhattanLength() <= few;
}

inline void waitForTheToolkit(QWidget &window)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return toolkitHasCaughtUp(window); }, 20000))
        << "the toolkit's place of " << window.windowTitle().toStdString() << " never caught up";
}

inline std::string joined(const QStringList &lines)
{
    return lines.join(QStringLiteral("\n  ")).toStdString();
}

inline void settleLayouts()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Maximises the main window and waits until the window manager has.
inline void maximise(QWidget &w)
{
    w.showMaximized();
    const QRect area = ui::availableArea(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized() && w.frameGeometry().width() >= area.width() - 4; },
                                onDesktop() ? 20000 : 1000));
    waitForTheToolkit(w);
    settleLayouts();
}

// Every modal dialog that shows while open runs is checked once it is placed and then
// rejected (one that stays up after that is hidden); a file dialog is answered with file
// where one is given. The titles of the dialogs seen, in order.
inline QStringList eachModal(const std::function<void()> &open, const std::function<void(QDialog &)> &check,
                      const QString &file = QString())
{
    QStringList titles;
    QList<QPointer<QDialog>> seen;
    int stale = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (seen.contains(dialog)) {
            if (++stale > 100)
                dialog->hide();
            return;
        }
        seen << dialog;
        stale = 0;
        // The check waits for the window manager's frame: no second look meanwhile.
        poll.stop();
        settleLayouts();
        titles << dialog->windowTitle();
        check(*dialog);
        poll.start();
        if (auto *files = qobject_cast<QFileDialog *>(dialog); files && !file.isEmpty()) {
            // The name typed, as the user gives it, while the folder's listing may still load.
            files->setDirectory(QFileInfo(file).absolutePath());
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(file).fileName());
            static_cast<QDialog *>(files)->accept();
            return;
        }
        dialog->reject();
    });
    poll.start();
    open();
    return titles;
}

// Runs open, which shows a dialog modally as the program does, and check on it from inside
// its modal loop, once it is placed. False when none showed.
inline bool whileModal(const std::function<void()> &open, const std::function<void(QDialog &)> &check)
{
    return !eachModal(open, check).isEmpty();
}

// A command of the main window's bar, as a click on its tool gives it.
inline void runCommand(frmMain &w, const char *key)
{
    CommandBar &bar = *w.abMenu();
    for (int b = 0; b < bar.bandCount(); ++b) {
        const CommandTools &tools = bar.bandAt(b)->tools();
        for (int t = 0; t < tools.count(); ++t) {
            if (tools.item(t)->key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                w.dispatcher().GlobalMenuSelect(tools.item(t));
                return;
            }
        }
    }
    ADD_FAILURE() << "no tool " << key;
}

} // namespace screentest

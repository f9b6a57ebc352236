#include "documents/modFormPosition.h"

#include "foundation/clsRegistryInstance.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Variant.h"
#include "platform/ui/ScreenFit.h"
#include "preferences/clsProgramPreferences.h"

#include <QRect>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace {

constexpr int TwipsPerPixel = 15;

void store(const QString &section, const QString &name, const QString &value)
{
    try {
        objRegistry->SettingSet(section, name, automation::Variant(value));
    } catch (const std::exception &) {
    }
}

// The stored text, or nothing when the value is missing or cannot be read.
std::optional<QString> stored(const QString &section, const QString &name)
{
    try {
        const QString text = automation::CStr(objRegistry->SettingGet(section, name, automation::Variant(QString())));
        if (text.isEmpty())
            return std::nullopt;
        return text;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<int> storedPixels(const QString &section, const QString &name)
{
    const std::optional<QString> text = stored(section, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double twips = text->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return int(twips / TwipsPerPixel);
}

QString twips(int pixels)
{
    return QString::number(qint64(pixels) * TwipsPerPixel);
}

// Height, width, top and left from the store, in this order, each kept when missing. The
// stored bounds are the frame's: the window's client area is given their size less its frame
// (the one the window system put around it, or, before it has, the one it will, and once it
// has told it, that one), and its frame their place.
void applyBounds(QWidget &window, const QString &section)
{
    QRect bounds = window.geometry().marginsAdded(ui::frameAllowance(window));
    const auto height = storedPixels(section, QStringLiteral("height"));
    if (height)
        bounds.setHeight(*height);
    const auto width = storedPixels(section, QStringLiteral("width"));
    if (width)
        bounds.setWidth(*width);
    const auto top = storedPixels(section, QStringLiteral("top"));
    if (top)
        bounds.moveTop(*top);
    const auto left = storedPixels(section, QStringLiteral("left"));
    if (left)
        bounds.moveLeft(*left);
    if (height || width)
        ui::openWithFrameSize(window, bounds.size());
    // A window with no stored place opens where it would without one.
    if (top || left)
        ui::openWithFrameAt(window, bounds.topLeft());
}

} // namespace

void SaveFormPosition(QWidget &window)
{
    if (objPreferences.FormMemory != 1)
        return;
    const QString section = window.objectName();
    store(section, QStringLiteral("caption"), window.windowTitle());
    store(section, QStringLiteral("tag"), window.property("tag").toString());
    store(section, QStringLiteral("name"), section);
    if (window.isMaximized()) {
        store(section, QStringLiteral("windowstate"), QStringLiteral("2"));
        return;
    }
    store(section, QStringLiteral("windowstate"), QStringLiteral("0"));
    // The frame as the window system told it (the toolkit's own account of it may be stale),
    // or as it is allowed for where it has not: the same frame a restore takes off again.
    const QRect frame = window.geometry().marginsAdded(ui::frameAllowance(window));
    store(section, QStringLiteral("width"), twips(frame.width()));
    store(section, QStringLiteral("top"), twips(frame.top()));
    store(section, QStringLiteral("left"), twips(frame.left()));
    store(section, QStringLiteral("height"), twips(frame.height()));
}

void RestoreFormPosition(QWidget &window)
{
    if (objPreferences.FormMemory != 1)
        return;
    const QString section = window.objectName();
    if (const auto caption = stored(section, QStringLiteral("caption")))
        window.setWindowTitle(*caption);
    if (const auto tag = stored(section, QStringLiteral("tag")))
        window.setProperty("tag", *tag);
    int state = 0;
    if (const auto text = stored(section, QStringLiteral("windowstate"))) {
        bool ok = false;
        const double value = text->trimmed().toDouble(&ok);
        state = ok ? int(value) : 0;
    }
    // The bounds go in while the window is in its normal state, so that they are its normal
    // bounds; a maximized window returns to them.
    window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    applyBounds(window, section);
    if (state == 2)
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

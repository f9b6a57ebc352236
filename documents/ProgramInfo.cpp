/*
 * Supplies the program's version, home page address, logo and icon to the windows that show them.
 * The version comes from the build unless an override is set, and the address from the registry
 * settings with the built-in one as fallback. The logo is painted in code, so the icon can collect
 * it at several sizes without image files.
 */
#include "documents/ProgramInfo.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/Prompts.h"

#include <QDesktopServices>
#include <QIcon>
#include <QUrl>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace {

// An empty optional means that the build's version applies, so even 0.0.0 can be set as an
// override.
std::optional<ProgramVersion> &versionOverride()
{
    static std::optional<ProgramVersion> v;
    return v;
}

} // namespace

ProgramVersion programVersion()
{
    if (versionOverride())
        return *versionOverride();
    return {DocumentFileHeader::versionPart(0), DocumentFileHeader::versionPart(1), DocumentFileHeader::versionPart(2)};
}

void setProgramVersion(const ProgramVersion &version)
{
    versionOverride() = version;
}

void resetProgramVersion()
{
    versionOverride().reset();
}

QString ProgramVersionText()
{
    const ProgramVersion v = programVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

QString HomepageAddress()
{
    const QString builtIn = QStringLiteral(ZELMOR_HOMEPAGE_ADDRESS);
    // The built-in address serves twice: as the default handed to SettingGet, and as the answer
    // when reading or converting the value raises an automation error. Other exceptions pass
    // through.
    try {
        return automation::CStr(objRegistry->SettingGet(QString(), QStringLiteral("HomepageAddress"),
                                                        automation::Variant(builtIn)));
    } catch (const automation::AutomationError &) {
        return builtIn;
    }
}

QPixmap ProgramLogo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    fill.setColorAt(1, QColor(0x0b, 0x21, 0x3a));
    QPainterPath frame;
    // The inset of one pixel leaves room for the smoothed edge; at size 48 the corner radius is 8.
    frame.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    p.fillPath(frame, fill);
    // A terminal prompt: ">" and a cursor bar.
    QPen pen(QColor(0x7f, 0xd8, 0x6b));
    pen.setWidthF(size / 12.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // Coordinates are in eighths of the size. At 64 a unit is 8 pixels: the ">" runs from (16, 20)
    // over (32, 32) to (16, 44), and the bar from x 36 to 48 at y 44.
    const qreal u = size / 8.0;
    p.drawPolyline(QPolygonF({QPointF(2 * u, 2.5 * u), QPointF(4 * u, 4 * u), QPointF(2 * u, 5.5 * u)}));
    p.drawLine(QPointF(4.5 * u, 5.5 * u), QPointF(6 * u, 5.5 * u));
    return pixmap;
}

QIcon ProgramIcon()
{
    // Painting waits for the first call because QPixmap needs a running GUI application; a static
    // at file level would be built too early.
    static const QIcon icon = [] {
        QIcon painted;
        for (int size : {16, 22, 24, 32, 48, 64, 128})
            painted.addPixmap(ProgramLogo(size));
        return painted;
    }();
    return icon;
}

void OpenHomepage()
{
    const QString address = HomepageAddress();
    if (address.isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("No home page address is set."), ui::vbInformation,
                             DocumentFileHeader::programTitle);
        return;
    }
    // Strict parsing rejects a malformed address instead of repairing it. One written without a
    // scheme has an empty scheme and is refused below as well.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    QString failure;
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        failure = QStringLiteral("Only http and https addresses are opened: ") + address;
    else if (!QDesktopServices::openUrl(url))
        failure = QStringLiteral("The web browser could not be started for ") + address;
    if (!failure.isEmpty())
        ui::prompts().msgBox(QStringLiteral("Error Encountered !\r\r") + failure, ui::vbCritical,
                             QStringLiteral("Error!"));
}

#include "platform/ui/InstalledFont.h"

#include <QFontDatabase>
#include <QHash>

namespace ui {

QFont installedFont(const QString &family, int points)
{
    // Asking the font database resolves the name through the system's font configuration
    // each time; the answer does not change while the program runs (the database is read once).
    static QHash<QString, bool> installed;
    auto known = installed.constFind(family);
    if (known == installed.constEnd())
        known = installed.insert(family, !family.isEmpty() && QFontDatabase::hasFamily(family));
    QFont font = *known ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (points > 0)
        font.setPointSize(points);
    return font;
}

} // namespace ui

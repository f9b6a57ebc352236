#pragma once

#include <QFont>
#include <QString>

namespace ui {

// The face a stored font name shows in: the family itself when it is installed, otherwise
// the system's fixed-pitch face. Sessions and older files name faces few Linux machines have
// ("Fixedsys", "Courier New"); asked for by name, those would come out in the machine's
// proportional default face. The stored name itself is the caller's to keep. A size above 0
// is set in points.
QFont installedFont(const QString &family, int points = 0);

} // namespace ui

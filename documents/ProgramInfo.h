#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

// What the program says about itself: its version, the maker's web address and its logo.
// The splash window and the About box show the same values.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The version this build was made as (the project version of the build), unless a test set
// another.
ProgramVersion programVersion();
void setProgramVersion(const ProgramVersion &version);
void resetProgramVersion();

// "major.minor.revision", each a plain decimal number: 2.5.31, 3.0.5.
QString ProgramVersionText();

// The maker's web address: the value "HomepageAddress" of the program's registry settings
// key, by default the address the build was configured with. Empty when neither is set; the
// windows then show no link.
QString HomepageAddress();

// The program's logo, drawn at the given size.
QPixmap ProgramLogo(int size);

// The program's own icon (the logo at the usual icon sizes), for the main window and every
// session window. Painted once: every window shares the same pixmaps, and so the same
// entries of Qt's pixmap cache.
QIcon ProgramIcon();

// Opens HomepageAddress in the desktop's browser: http and https addresses only, never
// through a shell. A failure shows the critical box "Error!"; while no address is set an
// information box says so.
void OpenHomepage();

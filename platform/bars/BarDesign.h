#pragma once

#include <QIcon>
#include <QString>

#include <span>

class CommandBar;
class QString;

// One row of a window's bar design. A window's menus, pop-up menus, toolbars and status
// bar are one table of these rows in design order; buildBar() turns the table into bands
// and tools, so features add rows to the table and never build bands in code.
//
// A row without a key opens a band: `kind` is its CommandBand::Kind and `caption` its
// caption. Every other row appends one tool to the band it names (opened by an earlier
// row of the same table or already on the bar): `type` is its CommandTool::Type. A field
// left empty (nullptr, 0) keeps the tool's default.
struct BarDesignRow {
    const char *band = nullptr;
    const char *key = nullptr;
    int kind = 0;                    // band rows only
    int type = 0;                    // tool rows only
    const char *caption = nullptr;
    const char *hint = nullptr;      // tool tip
    const char *tag = nullptr;       // the tool's Tag (a string)
    const char *description = nullptr;
    const char *subBand = nullptr;   // a menu entry that opens this band
    int width = 0;                   // combo box or hosted control, in pixels
    int leastWidth = 0;              // a combo box that gives way down to this on a full row
    bool readOnly = false;           // a combo box the user cannot type into
    // A combo box at least its width and never narrower than its widest entry needs.
    bool fitEntries = false;
    bool hidden = false;
    // A tool with a sub-band that has no command of its own: any click opens the sub-band.
    bool menuOnly = false;
    // A combo box's fixed list, entries separated by '|'; the box starts on the first one.
    const char *list = nullptr;
    const char *category = nullptr;
    // The tool's picture (slot 0): a name the window's own design code turns into an icon file.
    const char *picture = nullptr;
    // A picture of slot 2 where the tool has one of its own.
    const char *picture2 = nullptr;
};

// Adds the bands and tools of rows to bar in their order and lays the bar out again. A band
// opened twice, or a tool row naming a band the bar does not hold, raises the bar's
// automation error: a design fault, met the first time the window loads.
void buildBar(CommandBar &bar, std::span<const BarDesignRow> rows);

// Gives the tools of rows their pictures, slot 0 (picture) and slot 2 (picture2): the icon
// theme's picture of the standard name that stands for the design name, or where the theme
// has none (or the name has no standard counterpart) the icon file folder + name + ".xpm".
// The tools must be on the bar. The bars of every window share the icon of a picture (under
// the same icon theme).
void setDesignPictures(CommandBar &bar, std::span<const BarDesignRow> rows, const QString &folder);
// The icon of a shipped picture file, read once, when it is first drawn or measured: the
// bars of every window share it.
QIcon designIcon(const QString &file);

// The freedesktop icon name that stands for a design picture name; empty when none does.
QString themeIconName(const QString &picture);

// Breeze as the fallback icon theme, and as the theme when the desktop names none; the data
// folders' icon folders are searched for themes whatever the platform names.
void useFallbackIconTheme();

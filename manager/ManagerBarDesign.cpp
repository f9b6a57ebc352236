/*
 * Supplies the session manager's bars as one constant table, in which a row without a key declares
 * a band and the keyed rows with the same band name are its tools. The manager's constructor hands
 * the table to buildBar and then to setDesignPictures, and later finds tools by the band and key
 * given here. A subBand names another band of the table: popFile and mnuSM both lead to
 * popNewSession, and popFile leads to popView. A clicked tool's key, in lower case and without its
 * band, is the command that LocalMenuSelect carries out, so a key changed here must change there
 * too.
 */
#include "manager/ManagerBarDesign.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"

// Hands out a view of the table, not a copy. Both uses in the manager's constructor therefore see
// the same rows in the same order.
std::span<const BarDesignRow> ManagerBarDesign()
{
    // The platform's constants under short names, so that the rows below stay readable.
    constexpr int Popup = CommandBand::Popup;
    constexpr int Toolbar = CommandBand::Toolbar;
    constexpr int ComboBox = CommandTool::ComboBox;
    constexpr int Separator = CommandTool::Separator;
    // The array is static because the returned span only points into it: an automatic array would
    // be gone when the function returns. Designated initializers must follow the order of
    // BarDesignRow's fields, and a field left out takes its default. A key need not be unique in
    // the table, only in its band: addsession and addfolder stand in both popFile and mnuSM, and a
    // click on either copy runs the same command.
    static const BarDesignRow rows[] = {
        {.band = "popNewSession", .kind = Popup, .caption = "New Session"},
        {.band = "popNewSession", .key = "newterminalsession-telnet", .caption = "  Telnet Session",
         .hint = "Create New Terminal Session"},
        {.band = "popNewSession", .key = "newterminalsession-ssh", .caption = "  SSH (Auto) Session",
         .hint = "Create New Terminal Session"},
        {.band = "popNewSession", .key = "newterminalsession-rs232", .caption = "  Serial (RS-232) Session",
         .hint = "Create New Terminal Session"},
        {.band = "popNewSession", .key = "newterminalsession-rs422", .caption = "  Serial (RS-422) Session",
         .hint = "Create New Terminal Session"},
        {.band = "popNewSession", .key = "newterminalsession-rs485", .caption = "  Serial (RS-485) Session",
         .hint = "Create New Terminal Session"},
        {.band = "popNewSession", .key = "newterminalsession-modem", .caption = "  Dial Up (Modem) Session",
         .hint = "Create New Terminal Session"},
        {.band = "popNewSession", .key = "newsep1", .type = Separator},
        {.band = "popNewSession", .key = "newterminalsession", .caption = "  Other Terminal Session >>"},
        {.band = "popNewSession", .key = "newtextfile", .caption = "  Text File", .hidden = true},
        {.band = "popNewSession", .key = "newftpsession", .caption = "  FTP Session", .hidden = true},
        {.band = "popNewSession", .key = "newwebbrowser", .caption = "  Web URL Shortcut"},
        {.band = "popNewSession", .key = "newipserver", .caption = "  Raw IP Session", .hidden = true},

        {.band = "popView", .kind = Popup, .caption = "View"},
        {.band = "popView", .key = "viewseparator", .type = Separator},
        {.band = "popView", .key = "terminal", .caption = "Include Terminal Sessions"},
        {.band = "popView", .key = "ftp", .caption = "Include FTP Sessions", .hidden = true},
        {.band = "popView", .key = "web", .caption = "Include Web Links"},
        {.band = "popView", .key = "ip", .caption = "Include IP Sessions", .hidden = true},

        {.band = "popFile", .kind = Popup, .caption = "File Menu"},
        {.band = "popFile", .key = "addfolder", .caption = "Add Group"},
        {.band = "popFile", .key = "removefolder", .caption = "Remove Group"},
        {.band = "popFile", .key = "filesep1", .type = Separator},
        {.band = "popFile", .key = "opensession", .caption = "Open Session"},
        {.band = "popFile", .key = "closesession", .caption = "Close Session"},
        {.band = "popFile", .key = "filesep2", .type = Separator},
        {.band = "popFile", .key = "addsession", .caption = "Add Session", .subBand = "popNewSession"},
        {.band = "popFile", .key = "removesession", .caption = "Remove Session"},
        {.band = "popFile", .key = "filesep3", .type = Separator},
        {.band = "popFile", .key = "move", .caption = "Move Session"},
        {.band = "popFile", .key = "rename", .caption = "Rename"},
        {.band = "popFile", .key = "autostart", .caption = "Auto Load on Startup"},
        {.band = "popFile", .key = "filesep4", .type = Separator},
        {.band = "popFile", .key = "editterminalsession", .caption = "Edit Session Properties"},
        // The view filters, offered from the tree's own menu.
        {.band = "popFile", .key = "filesep5", .type = Separator},
        {.band = "popFile", .key = "view", .caption = "View", .subBand = "popView"},

        {.band = "mnuSM", .kind = Toolbar, .caption = "Session Manager"},
        {.band = "mnuSM", .key = "addsession", .caption = "Add Session", .hint = "Add New Session",
         .subBand = "popNewSession", .picture = "addsession"},
        {.band = "mnuSM", .key = "addfolder", .caption = "Add Group", .hint = "Add new group", .picture = "addfolder"},
        {.band = "mnuSM", .key = "filter", .type = ComboBox,
         .hint = "Filter the list of available sessions by selecting a sub group as the root.", .width = 120,
         .readOnly = true},
    };
    // The span takes its length from the array, so a row can be added without changing a count.
    return rows;
}

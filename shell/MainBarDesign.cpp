#include "shell/MainBarDesign.h"

#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"
#include "session/window/SessionBarDesign.h"

#include <algorithm>

namespace {

constexpr int Popup = CommandBand::Popup;
constexpr int MenuBar = CommandBand::MenuBar;
constexpr int Toolbar = CommandBand::Toolbar;
constexpr int StatusBar = CommandBand::StatusBar;
constexpr int Separator = CommandTool::Separator;
constexpr int ComboBox = CommandTool::ComboBox;

std::vector<BarDesignRow> design()
{
    std::vector<BarDesignRow> rows = {
        {.band = "popWindowSlot", .kind = Popup, .caption = "Window States"},
        {.band = "popWindowSlot", .key = "slot1", .caption = "Window State 1"},
        {.band = "popWindowSlot", .key = "slot2", .caption = "Window State 2"},
        {.band = "popWindowSlot", .key = "slot3", .caption = "Window State 3"},
        {.band = "popWindowSlot", .key = "slot4", .caption = "Window State 4"},
        {.band = "popWindowSlot", .key = "slot5", .caption = "Window State 5"},
        {.band = "popWindowSlot", .key = "slotsep", .type = Separator},
        {.band = "popWindowSlot", .key = "slotsave", .caption = "Save Window State..."},

        {.band = "popView", .kind = Popup, .caption = "&View"},
        {.band = "popView", .key = "toolbarrecent", .caption = "Recent Sessions Toolbar"},
        {.band = "popView", .key = "toolbarquickconnect", .caption = "Quick Connect Toolbar"},
        {.band = "popView", .key = "toolbarwindowstate", .caption = "Window States Toolbar"},
        {.band = "popView", .key = "toolbarmacros", .caption = "Macros Toolbar"},
        {.band = "popView", .key = "toolbarfind", .caption = "Find Toolbar"},
        {.band = "popView", .key = "highlight", .caption = "Highlight Current Line"},
        {.band = "popView", .key = "linenumber", .caption = "Line Numbers"},
        {.band = "popView", .key = "windowstates", .caption = "Window States", .subBand = "popWindowSlot"},
        {.band = "popView", .key = "toolbox", .caption = "Main Toolbar"},
        {.band = "popView", .key = "statusbar", .caption = "Status Bar"},

        // The recent sessions (filled at run time) and the new-document menu whose
        // pictures they show.
        {.band = "popRecent", .kind = Popup, .caption = "Recent Sessions"},
        {.band = "popNew", .kind = Popup, .caption = "&New"},
        {.band = "popNew", .key = "newterminalsession", .caption = "New Terminal Session...",
         .picture = "newterminalsession"},
        {.band = "popNew", .key = "newwebbrowser", .caption = "New Web Browser...", .picture = "newwebbrowser"},

        // The color-syntax files go between the two separators at run time.
        {.band = "popSyntaxColor", .kind = Popup, .caption = "Syntax Color Filter"},
        {.band = "popSyntaxColor", .key = "cs_none", .caption = "None"},
        {.band = "popSyntaxColor", .key = "cs_sep1", .type = Separator},
        {.band = "popSyntaxColor", .key = "cs_sep2", .type = Separator},
        {.band = "popSyntaxColor", .key = "coloreditor", .caption = "Syntax Color Editor"},

        {.band = "popTools", .kind = Popup, .caption = "&Tools"},
        {.band = "popTools", .key = "programpreferences", .caption = "Program &Preferences..."},

        {.band = "popConnection", .kind = Popup, .caption = "Connection"},
        {.band = "popConnection", .key = "connect", .caption = "Connect", .hint = "Connect Session",
         .picture = "connect"},
        {.band = "popConnection", .key = "disconnect", .caption = "Disconnect", .hint = "Disconnect Session",
         .picture = "disconnect"},
        {.band = "popConnection", .key = "reconnect", .caption = "Reconnect", .picture = "reconnect"},
        {.band = "popConnection", .key = "sep1", .type = Separator},
        {.band = "popConnection", .key = "autoreconnect", .caption = "&Auto Reconnect"},

        {.band = "popSession", .kind = Popup, .caption = "&Session"},
        {.band = "popSession", .key = "connection", .caption = "Connection", .subBand = "popConnection",
         .picture = "connection"},
        {.band = "popSession", .key = "dataformat", .caption = "  Data Format", .subBand = "popDataType",
         .picture = "datatype"},
        {.band = "popSession", .key = "pass", .caption = "Pass Mode"},
        {.band = "popSession", .key = "sessionbreak", .caption = "Transmit Break Signal"},
        {.band = "popSession", .key = "log", .caption = "Log Data To File"},
        {.band = "popSession", .key = "linearmode", .caption = "Standard Terminal Mode (No Screen Emulation)"},
        {.band = "popSession", .key = "terminalmode",
         .caption = "Terminal Emulation Mode (Screen Emulation for VT100, Linux, etc)"},
        {.band = "popSession", .key = "cleardataaboveline", .caption = "Clear Data Above Current Line"},

        {.band = "Menu", .kind = MenuBar},
        {.band = "Menu", .key = "mnuView", .caption = "&View", .subBand = "popView"},
        {.band = "Menu", .key = "mnuSession", .caption = "&Session", .subBand = "popSession"},
        {.band = "Menu", .key = "mnuTools", .caption = "&Tools", .subBand = "popTools"},

        {.band = "menuWL", .kind = Toolbar, .caption = "Main Toolbar"},

        {.band = "tbRecentSessions", .kind = Toolbar, .caption = "Recent Sessions"},
        {.band = "tbRecentSessions", .key = "cbRecent", .type = ComboBox, .width = 96, .readOnly = true},
    };
    // The data-format menu is the session window's own; here the ascii entry has a second
    // picture. Its band comes before the Session menu that opens it.
    std::vector<BarDesignRow> dataFormat;
    for (BarDesignRow row : SessionBarDesign()) {
        if (qstrcmp(row.band, "popDataType") != 0)
            continue;
        if (row.key && qstrcmp(row.key, "ascii") == 0)
            row.picture2 = "asciidown";
        dataFormat.push_back(row);
    }
    const auto session = std::find_if(rows.begin(), rows.end(),
                                      [](const BarDesignRow &r) { return qstrcmp(r.band, "popSession") == 0; });
    rows.insert(session, dataFormat.begin(), dataFormat.end());
    // "QCMethod" and "tbQuickConnect": the session manager owns their rows.
    const auto quickConnect = QuickConnectBarDesign();
    rows.insert(rows.end(), quickConnect.begin(), quickConnect.end());
    rows.insert(rows.end(), {
        {.band = "tbWindowStates", .kind = Toolbar, .caption = "Window States"},
        {.band = "tbWindowStates", .key = "slot1", .caption = "1"},
        {.band = "tbWindowStates", .key = "slot2", .caption = "2"},
        {.band = "tbWindowStates", .key = "slot3", .caption = "3"},
        {.band = "tbWindowStates", .key = "slot4", .caption = "4"},
        {.band = "tbWindowStates", .key = "slot5", .caption = "5"},

        {.band = "tbMacros", .kind = Toolbar, .caption = "Macros"},

        {.band = "tbFind", .kind = Toolbar, .caption = "Find"},
        {.band = "tbFind", .key = "findtext", .type = ComboBox, .width = 160},

        // The status message and the mark shown while it is an error.
        {.band = "StatusBar", .kind = StatusBar},
        {.band = "StatusBar", .key = "msgbar", .caption = "Welcome to Zelmor Terminal Emulator"},
        {.band = "StatusBar", .key = "erroricon", .hidden = true},
    });
    return rows;
}

} // namespace

const std::vector<BarDesignRow> &MainBarDesign()
{
    static const std::vector<BarDesignRow> rows = design();
    return rows;
}

#include "shell/MainBarDesign.h"

#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"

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

        {.band = "popTools", .kind = Popup, .caption = "&Tools"},
        {.band = "popTools", .key = "programpreferences", .caption = "Program &Preferences..."},

        // The data-format menu: the display conversion of the active session window.
        {.band = "popDataType", .kind = Popup},
        {.band = "popDataType", .key = "ascii", .caption = "Ascii", .hint = "Ascii", .picture = "ascii",
         .picture2 = "asciidown"},
        {.band = "popDataType", .key = "asciicc", .caption = "Ascii w/ Control Codes", .hint = "Ascii w/ Control Codes",
         .picture = "asciicc"},
        {.band = "popDataType", .key = "hex", .caption = "Hexadecimal", .hint = "Hexadecimal", .picture = "hex"},
        {.band = "popDataType", .key = "hexcc", .caption = "Hex w/ Control Codes", .hint = "Hex w/ Control Codes",
         .picture = "hexcc"},
        {.band = "popDataType", .key = "decimal", .caption = "Decimal", .hint = "Decimal", .picture = "decimal"},
        {.band = "popDataType", .key = "octal", .caption = "Octal", .hint = "Octal", .picture = "octal"},
        {.band = "popDataType", .key = "binary", .caption = "Binary", .hint = "Binary", .picture = "binary"},
        {.band = "popDataType", .key = "mix", .caption = "Mixed Ascii/Hex", .hint = "Mixed Hex & Ascii", .picture = "mix"},
        {.band = "popDataType", .key = "custom", .caption = "Custom", .hint = "Custom", .picture = "custom"},
        {.band = "popDataType", .key = "byteanalysis", .caption = "Byte Analysis", .hint = "Byte Analysis",
         .picture = "byteanalysis"},
        {.band = "popDataType", .key = "sep1", .type = Separator},
        {.band = "popDataType", .key = "groupbytes", .type = ComboBox, .caption = "Grouping ", .readOnly = true,
         .list = "Byte|Word|Dword"},

        {.band = "popSession", .kind = Popup, .caption = "&Session"},
        {.band = "popSession", .key = "dataformat", .caption = "  Data Format", .subBand = "popDataType",
         .picture = "datatype"},
        {.band = "popSession", .key = "pass", .caption = "Pass Mode"},
        {.band = "popSession", .key = "sessionbreak", .caption = "Transmit Break Signal"},
        {.band = "popSession", .key = "log", .caption = "Log Data To File"},

        {.band = "Menu", .kind = MenuBar},
        {.band = "Menu", .key = "mnuView", .caption = "&View", .subBand = "popView"},
        {.band = "Menu", .key = "mnuSession", .caption = "&Session", .subBand = "popSession"},
        {.band = "Menu", .key = "mnuTools", .caption = "&Tools", .subBand = "popTools"},

        {.band = "tbRecentSessions", .kind = Toolbar, .caption = "Recent Sessions"},
    };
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

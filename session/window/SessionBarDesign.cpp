/*
 * Holds the layout of the session window's toolbar and popup menus as one table and turns it into
 * a live command bar. Each row describes either a band or one tool on a band, and rows refer to
 * each other by band name alone. BuildSessionBar passes the table first to the builder and then to
 * the picture loader, refreshes the bands so that menu entries can find the popups they open, and
 * finally docks the toolbar. Most changes to the menus therefore need only a change of rows, as
 * long as the names still agree.
 */
#include "session/window/SessionBarDesign.h"

#include "foundation/ProgramLocations.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"


namespace {

// These four constants give the table short names for values that belong to the bar classes. They
// are defined from the originals, so the rows follow if those values change. This one marks a row
// that opens a menu band.
constexpr int Popup = CommandBand::Popup;
// Used by one row only, the one that opens tbS. BuildSessionBar docks that band by name, while the
// popup bands are given no docking place.
constexpr int Toolbar = CommandBand::Toolbar;
// Separator rows carry a key as well, numbered from sep1 within each band in most menus, so a new
// separator needs a key its own band does not use yet.
constexpr int Separator = CommandTool::Separator;
// Used by the groupbytes row alone, which holds its choices in a single string with a bar between
// them: "Byte|Word|Dword" stands for three entries.
constexpr int ComboBox = CommandTool::ComboBox;

// A row with a kind and no key opens a band; a row with a key adds a tool to the band it names.
// Designated initialisers must follow the member order of BarDesignRow, and members left out take
// their defaults. Keys are unique only within a band: "log" is in both popProperties and popLog,
// with different captions. Each subBand must match a band name here; popDataType and popProperties
// are opened from both tbS and popMain, so an edit shows in both places. In popControl the tag is
// the code as decimal text: for CTRL-M, 'M' is 77, and 77 - 64 = 13.
const BarDesignRow kDesign[] = {
    {.band = "tbS", .kind = Toolbar},
    {.band = "tbS", .key = "toggleterminalmode", .caption = "Terminal Mode", .subBand = "popTerminalMode",
     .picture = "toggleterminalmode"},
    {.band = "tbS", .key = "commandwrapper", .caption = "Enable/Disable Command Prefix/Suffix",
     .subBand = "popCommandWrapper", .picture = "commandwrapper"},
    {.band = "tbS", .key = "commandprefix"},
    {.band = "tbS", .key = "cb"},
    {.band = "tbS", .key = "commandsuffix"},
    {.band = "tbS", .key = "sendcommanddata", .caption = "Send Command Text", .subBand = "popCmdText",
     .picture = "sendcommanddata"},
    {.band = "tbS", .key = "connection", .subBand = "popConnection", .picture = "connection"},
    {.band = "tbS", .key = "datatype", .subBand = "popDataType", .menuOnly = true, .picture = "datatype"},
    {.band = "tbS", .key = "pause", .caption = "Pause Incoming Data", .picture = "pause"},
    {.band = "tbS", .key = "sessionproperties2", .subBand = "popProperties", .picture = "sessionproperties2"},

    {.band = "popConnection", .kind = Popup},
    {.band = "popConnection", .key = "connect", .caption = "  Connect", .hint = "Connect Session", .picture = "connect"},
    {.band = "popConnection", .key = "disconnect", .caption = "  Disconnect", .hint = "Disconnect Session",
     .picture = "disconnect"},
    {.band = "popConnection", .key = "reconnect", .caption = "  Reconnect", .picture = "reconnect"},
    {.band = "popConnection", .key = "sep1", .type = Separator},
    {.band = "popConnection", .key = "autoreconnect", .caption = "  &Auto Reconnect"},

    {.band = "popDataType", .kind = Popup},
    {.band = "popDataType", .key = "ascii", .caption = "Ascii", .hint = "Ascii", .picture = "ascii"},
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

    {.band = "popProperties", .kind = Popup},
    {.band = "popProperties", .key = "reboot", .caption = "Reboot"},
    {.band = "popProperties", .key = "pass", .caption = "Pass Mode"},
    {.band = "popProperties", .key = "log", .caption = "Log Data To File", .picture = "log"},
    {.band = "popProperties", .key = "localecho", .caption = "Local Echo"},
    {.band = "popProperties", .key = "pause", .caption = "Pause Incoming Data", .picture = "pause"},
    {.band = "popProperties", .key = "broadcast", .caption = "Broadcast Send Commands"},
    {.band = "popProperties", .key = "sessionbreak", .caption = "Transmit Break Signal"},
    {.band = "popProperties", .key = "controlCodes", .caption = "Transmit Control Code", .subBand = "popControl"},
    {.band = "popProperties", .key = "sessioncolor", .caption = "Syntax Color Filter", .subBand = "popSyntaxColor"},
    {.band = "popProperties", .key = "sep1", .type = Separator},
    {.band = "popProperties", .key = "sessionproperties", .caption = "Edit Session Properties",
     .picture = "sessionproperties"},

    {.band = "popMain", .kind = Popup, .caption = "Main Menu"},
    {.band = "popMain", .key = "approvedata", .caption = "  Approve Selected Data", .picture = "approval"},
    {.band = "popMain", .key = "approvedatasep", .type = Separator},
    {.band = "popMain", .key = "connect", .caption = "  Connect", .hint = "Connect Session", .picture = "connect"},
    {.band = "popMain", .key = "disconnect", .caption = "  Disconnect", .hint = "Disconnect Session",
     .picture = "disconnect"},
    {.band = "popMain", .key = "sep1", .type = Separator},
    {.band = "popMain", .key = "repeat_last", .caption = "  Repeat &Last Transmission"},
    {.band = "popMain", .key = "selectedtextmenu", .caption = "  &Selected Text", .subBand = "popSelectedText"},
    {.band = "popMain", .key = "sep2", .type = Separator},
    {.band = "popMain", .key = "reboot", .caption = "  Reboot"},
    {.band = "popMain", .key = "sep3", .type = Separator},
    {.band = "popMain", .key = "cleardata", .caption = "  Clear Session Data"},
    {.band = "popMain", .key = "cleardataaboveline", .caption = "  Clear Data Above Current Line"},
    {.band = "popMain", .key = "clearcommandbuffer", .caption = "  Clear Command Buffer"},
    {.band = "popMain", .key = "resumenewlinetracking", .caption = "  Resume New Line Tracking"},
    {.band = "popMain", .key = "sep4", .type = Separator},
    {.band = "popMain", .key = "copy", .caption = "  C&opy", .hint = "Copy",
     .description = "Copy current selection to clipboard", .category = "Edit", .picture = "copy"},
    {.band = "popMain", .key = "paste", .caption = "  &Paste", .hint = "Paste",
     .description = "Paste clipboard contents into document", .category = "Edit", .picture = "paste"},
    {.band = "popMain", .key = "sep5", .type = Separator},
    {.band = "popMain", .key = "find", .caption = "  &Find", .hint = "Find", .description = "Find a text string",
     .category = "Edit", .picture = "find"},
    {.band = "popMain", .key = "findnext", .caption = "  Find Next", .hint = "Find Next",
     .description = "Find next occurance of a search string", .category = "Edit", .picture = "findnext"},
    {.band = "popMain", .key = "findprevious", .caption = "  Find Pre&vious", .hint = "Find Previous",
     .description = "Find previous occurance of a search string", .category = "Edit", .picture = "findprevious"},
    {.band = "popMain", .key = "gotoline", .caption = "  Goto Line"},
    {.band = "popMain", .key = "sep6", .type = Separator},
    {.band = "popMain", .key = "dataformat", .caption = "  Data Format", .subBand = "popDataType"},
    {.band = "popMain", .key = "advanced", .caption = "  Advanced ", .subBand = "popProperties"},

    {.band = "popCMD", .kind = Popup, .caption = "Command"},
    {.band = "popCMD", .key = "cut", .caption = "  C&ut", .hint = "Cut", .description = "Cut current selection to clipboard",
     .category = "Edit", .picture = "cut"},
    {.band = "popCMD", .key = "copy", .caption = "  C&opy", .hint = "Copy",
     .description = "Copy current selection to clipboard", .category = "Edit", .picture = "copy"},
    {.band = "popCMD", .key = "paste", .caption = "  &Paste", .hint = "Paste",
     .description = "Paste clipboard contents into document", .category = "Edit", .picture = "paste"},

    {.band = "popSyntaxColor", .kind = Popup},
    {.band = "popSyntaxColor", .key = "cs_none", .caption = "None"},
    {.band = "popSyntaxColor", .key = "sep1", .type = Separator},
    {.band = "popSyntaxColor", .key = "coloreditor", .caption = "Syntax Color Editor"},

    {.band = "popControl", .kind = Popup, .caption = "Transmit Control Codes"},
        {.band = "popControl", .key = "control@", .caption = "CTRL-@     NULL (null)", .tag = "0"},
        {.band = "popControl", .key = "controlA", .caption = "CTRL-A    SOH (start of heading)", .tag = "1"},
        {.band = "popControl", .key = "controlB", .caption = "CTRL-B    STX (start of text)", .tag = "2"},
        {.band = "popControl", .key = "controlC", .caption = "CTRL-C    ETX (end of text)", .tag = "3"},
        {.band = "popControl", .key = "controlD", .caption = "CTRL-D    EOT (end of tranmission)", .tag = "4"},
        {.band = "popControl", .key = "controlE", .caption = "CTRL-E    ENQ (enquiry)", .tag = "5"},
        {.band = "popControl", .key = "controlF", .caption = "CTRL-F    ACK (acknowledge)", .tag = "6"},
        {.band = "popControl", .key = "controlG", .caption = "CTRL-G    BELL (bell)", .tag = "7"},
        {.band = "popControl", .key = "controlH", .caption = "CTRL-H    BS (backspace)", .tag = "8"},
        {.band = "popControl", .key = "controlI", .caption = "CTRL-I    TAB (horizontal tab)", .tag = "9"},
        {.band = "popControl", .key = "controlJ", .caption = "CTRL-J    LF (linefeed)", .tag = "10"},
        {.band = "popControl", .key = "controlK", .caption = "CTRL-K    VT (vertical tab)", .tag = "11"},
        {.band = "popControl", .key = "controlL", .caption = "CTRL-L    FF (form feed)", .tag = "12"},
        {.band = "popControl", .key = "controlM", .caption = "CTRL-M    CR (carriage return)", .tag = "13"},
        {.band = "popControl", .key = "controlN", .caption = "CTRL-N    SO (shift out)", .tag = "14"},
        {.band = "popControl", .key = "controlO", .caption = "CTRL-O    SI (shift in)", .tag = "15"},
        {.band = "popControl", .key = "controlP", .caption = "CTRL-P    DLE (data link escape)", .tag = "16"},
        {.band = "popControl", .key = "controlQ", .caption = "CTRL-Q    DC1 (go) / XON", .tag = "17"},
        {.band = "popControl", .key = "controlR", .caption = "CTRL-R    DC2", .tag = "18"},
        {.band = "popControl", .key = "controlS", .caption = "CTRL-S    DC3 (stop)  / XOFF", .tag = "19"},
        {.band = "popControl", .key = "controlT", .caption = "CTRL-T    DC4", .tag = "20"},
        {.band = "popControl", .key = "controlU", .caption = "CTRL-U    NAK (negative acknowledge)", .tag = "21"},
        {.band = "popControl", .key = "controlV", .caption = "CTRL-V    SYN (synchronous idle)", .tag = "22"},
        {.band = "popControl", .key = "controlW", .caption = "CTRL-W    ETB (end transmission block)", .tag = "23"},
        {.band = "popControl", .key = "controlX", .caption = "CTRL-X    CAN (cancel)", .tag = "24"},
        {.band = "popControl", .key = "controlY", .caption = "CTRL-Y    EM (end of medium)", .tag = "25"},
        {.band = "popControl", .key = "controlZ", .caption = "CTRL-Z    SUB (substitute / suspend)", .tag = "26"},
        {.band = "popControl", .key = "control[", .caption = "CTRL-[    ESC (escape)", .tag = "27"},
        {.band = "popControl", .key = "control\\", .caption = "CTRL-\\    FS (field separator)", .tag = "28"},
        {.band = "popControl", .key = "control]", .caption = "CTRL-]    GS (group separator)", .tag = "29"},
        {.band = "popControl", .key = "control^", .caption = "CTRL-^    RS (record separator)", .tag = "30"},
        {.band = "popControl", .key = "controlDEL", .caption = "CTRL-DEL    US (unit separator)", .tag = "31"},

    {.band = "popLog", .kind = Popup},
    {.band = "popLog", .key = "viewlog", .caption = "View Log File"},
    {.band = "popLog", .key = "openlogdir", .caption = "Open Log File Folder"},
    {.band = "popLog", .key = "sep1", .type = Separator},
    {.band = "popLog", .key = "log", .caption = "Stop Logging to File", .picture = "log"},

    {.band = "popCommandWrapper", .kind = Popup},
    {.band = "popCommandWrapper", .key = "commandprefixenable", .caption = "Command Prefix"},
    {.band = "popCommandWrapper", .key = "commandsuffixenable", .caption = "Command Suffix"},
    {.band = "popCommandWrapper", .key = "sep1", .type = Separator},
    {.band = "popCommandWrapper", .key = "commandprefixandsuffixenable", .caption = "Enable Command Prefix && Suffix"},
    {.band = "popCommandWrapper", .key = "commandprefixandsuffixdisable", .caption = "Disable Command Prefix && Suffix"},

    {.band = "popTerminalMode", .kind = Popup},
    {.band = "popTerminalMode", .key = "linearmode", .caption = "Standard Terminal Mode (No Screen Emulation)",
     .hint = "Switch to Raw/Standard Terminal Mode (No Screen Emulation)", .picture = "linearmode"},
    {.band = "popTerminalMode", .key = "terminalmode",
     .caption = "Terminal Emulation Mode (Screen Emulation for VT100, Linux, etc)",
     .hint = "Switch to Terminal Emulation Mode (Screen Emualtion)", .picture = "terminalmode"},

    {.band = "popSelectedText", .kind = Popup},
    {.band = "popSelectedText", .key = "sendselected2session", .caption = "Send to Active Session",
     .hint = "Send the selected text to the active session."},
    {.band = "popSelectedText", .key = "sendselected2allsessions", .caption = "Send to All Open Sessions"},
    {.band = "popSelectedText", .key = "sendselected2command", .caption = "Send to Command &Bar"},
    {.band = "popSelectedText", .key = "sep1", .type = Separator},
    {.band = "popSelectedText", .key = "sendselectedtexttodataconverter", .caption = "Send to Data Converter"},
    {.band = "popSelectedText", .key = "sep2", .type = Separator},
    {.band = "popSelectedText", .key = "addselectedtexttomacros", .caption = "Add to Command Macros"},
    {.band = "popSelectedText", .key = "addselectedtexttocommandlibrary", .caption = "Add to Command Library"},
    {.band = "popSelectedText", .key = "addselectedtexttocommandrepeater", .caption = "Add to Command Repeater"},

    {.band = "popCmdText", .kind = Popup},
    {.band = "popCmdText", .key = "cmdsendselected2session", .caption = "Send to Active Session",
     .hint = "Send the selected text to the active session."},
    {.band = "popCmdText", .key = "cmdsendselected2allsessions", .caption = "Send to All Open Sessions"},
    {.band = "popCmdText", .key = "sep1", .type = Separator},
    {.band = "popCmdText", .key = "cmdsendselectedtexttodataconverter", .caption = "Send to Data Converter"},
    {.band = "popCmdText", .key = "sep2", .type = Separator},
    {.band = "popCmdText", .key = "cmdaddselectedtexttomacros", .caption = "Add to Command Macros"},
    {.band = "popCmdText", .key = "cmdaddselectedtexttocommandlibrary", .caption = "Add to Command Library"},
    {.band = "popCmdText", .key = "cmdaddselectedtexttocommandrepeater", .caption = "Add to Command Repeater"},
};

} // namespace

// Gives read-only access to the rows without copying them. The table has static storage, so the
// span stays valid for the whole run and callers may keep it. Row order is part of what is handed
// out, because a band's tools follow the row that opens it.
std::span<const BarDesignRow> SessionBarDesign()
{
    // The array converts to a span that takes its length from the array type, so added or removed
    // rows need no count to be updated.
    return kDesign;
}

// Makes a complete session bar out of an existing CommandBar, which stays the caller's. The order
// of the steps matters: the tools must exist before they get pictures, all bands must exist before
// the refresh can link entries to their popups, and the layout comes last so that it takes in
// everything before it. Both table passes read the same rows, so each picture name meets the tool
// it was written for.
void BuildSessionBar(CommandBar &bar)
{
    // Bands are made in table order, so some entries come before the popup they open. In popMain,
    // selectedtextmenu names popSelectedText, which stands further down, while dataformat names
    // popDataType, which is already there. Every popup that tbS opens comes after it. The refresh
    // below settles these forward references, so rows need not be sorted by dependency.
    buildBar(bar, SessionBarDesign());
    // The folder ends in a slash so that a picture name can be joined straight onto it. Picture
    // names come from the rows and need not equal the key: approvedata uses "approval". Rows
    // without a picture, such as reboot, name no image at all. The icons are looked for under the
    // program's shared files directory, so they have to be installed there.
    setDesignPictures(bar, SessionBarDesign(), ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    // A menu entry finds the band it opens when its own band is laid out; bands that come
    // later in the design are there only now.
    for (int i = 0; i < bar.bandCount(); ++i)
        bar.bandAt(i)->refresh();
    // The name must match the toolbar's rows in the table exactly. The result is used without a
    // null check, so renaming the band there means renaming it here too.
    bar.band(QStringLiteral("tbS"))->setDockingArea(CommandBand::DockTop);
    // Runs once at the end, after pictures, popup links and docking are settled, since each of
    // these can change the room the tools need. A step added to this function that alters a band
    // belongs above this call.
    bar.recalcLayout();
}

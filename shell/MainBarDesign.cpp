/*
 * Builds the declarative table from which the main window's menus, toolbars and status bar can be
 * made, as one flat ordered list of rows. Literal rows supply most of it; the data-format menu is
 * taken from the session window's design and the quick-connect rows from the session manager, and
 * both are spliced in at fixed places. MainBarDesign() assembles the list at its first call and
 * hands out the same constant vector from then on. ViewToolbarEntries() is a separate small table
 * whose band names have to agree with the bands of that list.
 */
#include "shell/MainBarDesign.h"

#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"
#include "session/window/SessionBarDesign.h"

#include <algorithm>

namespace {

// Short integer names for the band kinds, so that a row of the table stays on one line. These four
// go into .kind, on the row that opens a band.
constexpr int Popup = CommandBand::Popup;
constexpr int MenuBar = CommandBand::MenuBar;
constexpr int Toolbar = CommandBand::Toolbar;
constexpr int StatusBar = CommandBand::StatusBar;
// These two go into .type, on the row of a tool. Both sets are plain int, so the compiler does not
// notice a band kind written into .type or a tool type written into .kind.
constexpr int Separator = CommandTool::Separator;
constexpr int ComboBox = CommandTool::ComboBox;

// Assembles the complete list in four steps: the literal rows up to the recent-sessions toolbar,
// the data-format rows moved in ahead of "popSession", the quick-connect rows at the end, then the
// remaining toolbars and the status bar. The order of the steps fixes the order of the bands, so a
// new toolbar belongs in the block that matches its position. It builds a fresh vector at each
// call; MainBarDesign() is what keeps one.
std::vector<BarDesignRow> design()
{
    // A row with .kind and no .key opens a band, and the rows after it with the same .band are its
    // tools, in display order. A key may recur in different bands: "slot1" is in "popWindowSlot"
    // and in "tbWindowStates", and "open" is in "popFile" and in "menuWL", so a key alone does not
    // identify a row. A .subBand names a band listed earlier, as "popNew" precedes "popFile"; keep
    // that when adding menus. Designators have to follow the declaration order of BarDesignRow,
    // and a member left out takes its default.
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
        {.band = "popView", .key = "viewsep1", .type = Separator},
        {.band = "popView", .key = "toolbox", .caption = "Toolbar"},
        {.band = "popView", .key = "statusbar", .caption = "Status Bar"},
        {.band = "popView", .key = "viewsep2", .type = Separator},
        {.band = "popView", .key = "splith", .caption = "Split Horizontally"},
        {.band = "popView", .key = "splitv", .caption = "Split Vertically"},

        // The recent sessions (filled at run time); they show the pictures of the
        // new-document menu.
        {.band = "popRecent", .kind = Popup, .caption = "Recent Sessions"},

        // The color-syntax files go between the two separators at run time.
        {.band = "popSyntaxColor", .kind = Popup, .caption = "Syntax Color Filter"},
        {.band = "popSyntaxColor", .key = "cs_none", .caption = "None"},
        {.band = "popSyntaxColor", .key = "cs_sep1", .type = Separator},
        {.band = "popSyntaxColor", .key = "cs_sep2", .type = Separator},
        {.band = "popSyntaxColor", .key = "coloreditor", .caption = "Syntax Color Editor"},

        {.band = "popTools", .kind = Popup, .caption = "&Tools"},
        {.band = "popTools", .key = "programpreferences", .caption = "Program &Preferences..."},
        {.band = "popTools", .key = "toolssep1", .type = Separator},
        {.band = "popTools", .key = "sessionmanager", .caption = "&Session Manager"},
        {.band = "popTools", .key = "commandlibrary", .caption = "Command &Library"},
        {.band = "popTools", .key = "commandrepeater", .caption = "Command &Repeater"},
        {.band = "popTools", .key = "variablemanager", .caption = "&Variables"},
        {.band = "popTools", .key = "dataconverter", .caption = "&Data Converter"},
        {.band = "popTools", .key = "toolssep2", .type = Separator},
        {.band = "popTools", .key = "editmacro", .caption = "Edit &Macros..."},
        {.band = "popTools", .key = "editcustomformat", .caption = "Edit &Custom Data Format..."},
        {.band = "popTools", .key = "coloreditor", .caption = "Syntax Color &Editor..."},
        {.band = "popTools", .key = "asciichart", .caption = "&ASCII Chart"},
        {.band = "popTools", .key = "toolssep3", .type = Separator},
        {.band = "popTools", .key = "refreshcomports", .caption = "Refresh COM Ports"},
        {.band = "popTools", .key = "refreshmodems", .caption = "Refresh Modems"},

        {.band = "popNew", .kind = Popup, .caption = "&New"},
        {.band = "popNew", .key = "newterminalsession", .caption = "&Terminal Session...",
         .picture = "newterminalsession"},
        {.band = "popNew", .key = "newterminalsession-telnet", .caption = "Telnet Session..."},
        {.band = "popNew", .key = "newterminalsession-ssh", .caption = "SSH Session..."},
        {.band = "popNew", .key = "newterminalsession-rs232", .caption = "RS232 Session..."},
        {.band = "popNew", .key = "newterminalsession-rs422", .caption = "RS422 Session..."},
        {.band = "popNew", .key = "newterminalsession-rs485", .caption = "RS485 Session..."},
        {.band = "popNew", .key = "newterminalsession-modem", .caption = "Dial Up Session..."},
        {.band = "popNew", .key = "newwebbrowser", .caption = "&Web Session...", .picture = "newwebbrowser"},
        {.band = "popNew", .key = "newsep1", .type = Separator},
        {.band = "popNew", .key = "newtextfile", .caption = "Text File"},
        {.band = "popNew", .key = "newftpsession", .caption = "FTP Session"},
        {.band = "popNew", .key = "newipserver", .caption = "Raw IP Server"},

        {.band = "popFile", .kind = Popup, .caption = "&File"},
        {.band = "popFile", .key = "new", .caption = "&New", .subBand = "popNew"},
        {.band = "popFile", .key = "open", .caption = "&Open..."},
        {.band = "popFile", .key = "close", .caption = "&Close"},
        {.band = "popFile", .key = "closeall", .caption = "Close A&ll"},
        {.band = "popFile", .key = "filesep1", .type = Separator},
        {.band = "popFile", .key = "save", .caption = "&Save Data"},
        {.band = "popFile", .key = "saveas", .caption = "Save Data &As..."},
        {.band = "popFile", .key = "savesessionas", .caption = "Save Session As..."},
        {.band = "popFile", .key = "filesep2", .type = Separator},
        {.band = "popFile", .key = "print", .caption = "&Print..."},
        {.band = "popFile", .key = "printsetup", .caption = "Print Set&up..."},
        {.band = "popFile", .key = "printpreview", .caption = "Print Pre&view"},
        {.band = "popFile", .key = "email", .caption = "Send as &E-Mail..."},
        {.band = "popFile", .key = "filesep3", .type = Separator},
        {.band = "popFile", .key = "exit", .caption = "E&xit"},

        {.band = "popMainSelectedText", .kind = Popup, .caption = "Selected Text"},
        {.band = "popMainSelectedText", .key = "sendselected2session", .caption = "Send Selection to Session"},
        {.band = "popMainSelectedText", .key = "sendselected2command", .caption = "Selection to Command Box"},
        {.band = "popMainSelectedText", .key = "sendselected2allsessions", .caption = "Send Selection to All Sessions"},
        {.band = "popMainSelectedText", .key = "addselectedtexttocommandlibrary",
         .caption = "Add Selection to Command Library"},
        {.band = "popMainSelectedText", .key = "addselectedtexttocommandrepeater",
         .caption = "Add Selection to Command Repeater"},
        {.band = "popMainSelectedText", .key = "sendselectedtexttodataconverter",
         .caption = "Send Selection to Data Converter"},
        {.band = "popMainSelectedText", .key = "addselectedtexttomacros", .caption = "Add Selection to Macros"},
        {.band = "popMainSelectedText", .key = "selsep1", .type = Separator},
        {.band = "popMainSelectedText", .key = "cmdsendselected2session", .caption = "Send Command Text to Session"},
        {.band = "popMainSelectedText", .key = "cmdsendselected2allsessions",
         .caption = "Send Command Text to All Sessions"},
        {.band = "popMainSelectedText", .key = "cmdaddselectedtexttocommandlibrary",
         .caption = "Add Command Text to Command Library"},
        {.band = "popMainSelectedText", .key = "cmdaddselectedtexttocommandrepeater",
         .caption = "Add Command Text to Command Repeater"},
        {.band = "popMainSelectedText", .key = "cmdsendselectedtexttodataconverter",
         .caption = "Send Command Text to Data Converter"},
        {.band = "popMainSelectedText", .key = "cmdaddselectedtexttomacros", .caption = "Add Command Text to Macros"},

        {.band = "popEdit", .kind = Popup, .caption = "&Edit"},
        {.band = "popEdit", .key = "cut", .caption = "Cu&t", .picture = "cut"},
        {.band = "popEdit", .key = "copy", .caption = "&Copy", .picture = "copy"},
        {.band = "popEdit", .key = "paste", .caption = "&Paste", .picture = "paste"},
        {.band = "popEdit", .key = "paste2session", .caption = "Paste to &Session"},
        {.band = "popEdit", .key = "editsep1", .type = Separator},
        {.band = "popEdit", .key = "selectall", .caption = "Select &All"},
        {.band = "popEdit", .key = "editsep2", .type = Separator},
        {.band = "popEdit", .key = "find", .caption = "&Find...", .picture = "find"},
        {.band = "popEdit", .key = "findnext", .caption = "Find &Next", .picture = "findnext"},
        {.band = "popEdit", .key = "findprevious", .caption = "Find Pre&vious", .picture = "findprevious"},
        {.band = "popEdit", .key = "replace", .caption = "&Replace..."},
        {.band = "popEdit", .key = "gotoline", .caption = "&Go To Line..."},
        {.band = "popEdit", .key = "editsep3", .type = Separator},
        {.band = "popEdit", .key = "selectedtext", .caption = "Selected Te&xt", .subBand = "popMainSelectedText"},

        {.band = "popWindow", .kind = Popup, .caption = "&Window"},
        {.band = "popWindow", .key = "tilev", .caption = "Tile &Vertically"},
        {.band = "popWindow", .key = "tileh", .caption = "Tile &Horizontally"},
        {.band = "popWindow", .key = "cascade", .caption = "&Cascade"},
        {.band = "popWindow", .key = "windowsep1", .type = Separator},
        {.band = "popWindow", .key = "maximize", .caption = "Ma&ximize"},
        {.band = "popWindow", .key = "normalize", .caption = "&Restore"},
        {.band = "popWindow", .key = "minimize", .caption = "Mi&nimize"},
        {.band = "popWindow", .key = "windowsep2", .type = Separator},
        {.band = "popWindow", .key = "nextwindow", .caption = "Nex&t Window"},
        {.band = "popWindow", .key = "prevwindow", .caption = "&Previous Window"},

        {.band = "popHelp", .kind = Popup, .caption = "&Help"},
        {.band = "popHelp", .key = "web", .caption = "&Web Site"},
        {.band = "popHelp", .key = "about", .caption = "&About..."},

        {.band = "popMacro", .kind = Popup, .caption = "&Macros"},
        {.band = "popMacro", .key = "macrosep", .type = Separator},
        {.band = "popMacro", .key = "EditMacro", .caption = "&Edit Macros..."},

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
        {.band = "popSession", .key = "cleardata", .caption = "Clear Session Data"},
        {.band = "popSession", .key = "clearcommandbuffer", .caption = "Clear Command Buffer"},
        {.band = "popSession", .key = "resumenewlinetracking", .caption = "Resume New Line Tracking"},
        {.band = "popSession", .key = "toggleterminalmode", .caption = "Toggle Terminal Mode",
         .picture = "toggleterminalmode"},
        {.band = "popSession", .key = "sessionsep1", .type = Separator},
        {.band = "popSession", .key = "sendcommanddata", .caption = "Send Command Text", .picture = "sendcommanddata"},
        {.band = "popSession", .key = "repeat_last", .caption = "Repeat Last Transmission"},
        {.band = "popSession", .key = "commandprefixenable", .caption = "Command Prefix"},
        {.band = "popSession", .key = "commandsuffixenable", .caption = "Command Suffix"},
        {.band = "popSession", .key = "commandprefixandsuffixenable", .caption = "Enable Prefix and Suffix"},
        {.band = "popSession", .key = "commandprefixandsuffixdisable", .caption = "Disable Prefix and Suffix"},
        {.band = "popSession", .key = "approvedata", .caption = "Approve Selected Data", .picture = "approval"},
        {.band = "popSession", .key = "spellcheck", .caption = "Spell Check"},
        {.band = "popSession", .key = "sessionsep2", .type = Separator},
        {.band = "popSession", .key = "localecho", .caption = "Local Echo"},
        {.band = "popSession", .key = "pause", .caption = "Pause Incoming Data", .picture = "pause"},
        {.band = "popSession", .key = "broadcast", .caption = "Broadcast Send Commands"},
        {.band = "popSession", .key = "reboot", .caption = "Reboot"},
        {.band = "popSession", .key = "viewlog", .caption = "View Log File"},
        {.band = "popSession", .key = "openlogdir", .caption = "Open Log File Folder"},
        {.band = "popSession", .key = "sessionsep3", .type = Separator},
        {.band = "popSession", .key = "sendtextfile", .caption = "Transmit Text File..."},
        {.band = "popSession", .key = "sendrawfile", .caption = "Transmit Raw File..."},
        {.band = "popSession", .key = "rawfile", .caption = "Dump Raw File..."},
        {.band = "popSession", .key = "sendfile", .caption = "Send File..."},
        {.band = "popSession", .key = "receivefile", .caption = "Receive File..."},
        {.band = "popSession", .key = "sessionsep4", .type = Separator},
        {.band = "popSession", .key = "sessionproperties", .caption = "Edit Session Properties",
         .picture = "sessionproperties"},

        {.band = "Menu", .kind = MenuBar},
        {.band = "Menu", .key = "mnuFile", .caption = "&File", .subBand = "popFile"},
        {.band = "Menu", .key = "mnuEdit", .caption = "&Edit", .subBand = "popEdit"},
        {.band = "Menu", .key = "mnuView", .caption = "&View", .subBand = "popView"},
        {.band = "Menu", .key = "mnuSession", .caption = "&Session", .subBand = "popSession"},
        {.band = "Menu", .key = "mnuMacro", .caption = "&Macros", .subBand = "popMacro"},
        {.band = "Menu", .key = "mnuTools", .caption = "&Tools", .subBand = "popTools"},
        {.band = "Menu", .key = "mnuWindow", .caption = "&Window", .subBand = "popWindow"},
        {.band = "Menu", .key = "mnuHelp", .caption = "&Help", .subBand = "popHelp"},

        // The main toolbar.
        {.band = "menuWL", .kind = Toolbar, .caption = "Toolbar"},
        {.band = "menuWL", .key = "open", .caption = "Open", .picture = "open"},
        {.band = "menuWL", .key = "newterminalsession", .caption = "New", .subBand = "popNew", .picture = "new"},
        {.band = "menuWL", .key = "save", .caption = "Save", .picture = "save"},
        {.band = "menuWL", .key = "wlsep1", .type = Separator},
        {.band = "menuWL", .key = "cut", .caption = "Cut", .picture = "cut"},
        {.band = "menuWL", .key = "copy", .caption = "Copy", .picture = "copy"},
        {.band = "menuWL", .key = "paste", .caption = "Paste", .picture = "paste"},
        {.band = "menuWL", .key = "wlsep2", .type = Separator},
        {.band = "menuWL", .key = "find", .caption = "Find", .picture = "find"},
        {.band = "menuWL", .key = "print", .caption = "Print", .picture = "print"},
        {.band = "menuWL", .key = "wlsep3", .type = Separator},
        {.band = "menuWL", .key = "connect", .caption = "Connect", .picture = "connect"},
        {.band = "menuWL", .key = "disconnect", .caption = "Disconnect", .picture = "disconnect"},
        {.band = "menuWL", .key = "sessionproperties", .caption = "Session Properties", .picture = "sessionproperties"},
        {.band = "menuWL", .key = "wlsep4", .type = Separator},
        {.band = "menuWL", .key = "sessionmanager", .caption = "Session Manager", .picture = "sessionmanager"},
        {.band = "menuWL", .key = "asciichart", .caption = "ASCII Chart", .picture = "asciichart"},
        {.band = "menuWL", .key = "about", .caption = "About", .picture = "about"},

        {.band = "tbRecentSessions", .kind = Toolbar, .caption = "Recent Sessions"},
        {.band = "tbRecentSessions", .key = "cbRecent", .type = ComboBox, .width = 96, .readOnly = true},
    };
    // The data-format menu is the session window's own; here the ascii entry has a second
    // picture. Its band comes before the Session menu that opens it.
    std::vector<BarDesignRow> dataFormat;
    // Each row is taken by value on purpose: the second picture set below lands on this copy, and
    // the session window's own design keeps its "ascii" entry as it was.
    for (BarDesignRow row : SessionBarDesign()) {
        // Compares the text, not the addresses, since equal literals in two translation units need
        // not share storage. The match is case-sensitive, so the band has to be spelled
        // "popDataType" in the session design, exactly as the .subBand of the "dataformat" tool
        // spells it. If no row matched, nothing would be inserted and that tool would name a band
        // absent from these rows.
        if (qstrcmp(row.band, "popDataType") != 0)
            continue;
        // The row that opens the band carries no key, so the pointer is tested first. For example,
        // the opening row passes through unchanged, the row with key "ascii" gains "asciidown" as
        // its second picture, and a row with another key is copied as it stands.
        if (row.key && qstrcmp(row.key, "ascii") == 0)
            row.picture2 = "asciidown";
        // Appending keeps the relative order of the session design, so the row that opens the band
        // still stands ahead of its tools after the move. Collecting into a separate vector also
        // matters for the insertion below, because a vector may not be given a range of its own
        // elements to insert.
        dataFormat.push_back(row);
    }
    // The first match is the row that opens "popSession", because that row is written before the
    // band's tools. Inserting at a later match would split the band and put the data-format rows
    // among the Session menu's entries. Were the band ever renamed, the search would yield the end
    // of the list and the rows would land there, after the toolbars written so far.
    const auto session = std::find_if(rows.begin(), rows.end(),
                                      [](const BarDesignRow &r) { return qstrcmp(r.band, "popSession") == 0; });
    // Inserts before the found row, which gives the sequence "popConnection", "popDataType",
    // "popSession": both menus opened from the Session menu are then listed ahead of it. The
    // insertion can reallocate the vector and shifts the rows behind the position, so the iterator
    // held in session is no longer valid after this line and must not be used again.
    rows.insert(session, dataFormat.begin(), dataFormat.end());
    // "QCMethod" and "tbQuickConnect": the session manager owns their rows.
    const auto quickConnect = QuickConnectBarDesign();
    // The rows are held in a local first so that begin and end come from one and the same
    // container, even where the function returns a new vector at each call. Appending here, before
    // the next block, places the quick-connect bands between "tbRecentSessions" and
    // "tbWindowStates", the same place the quick-connect entry has in the View menu.
    rows.insert(rows.end(), quickConnect.begin(), quickConnect.end());
    // The end is asked for anew because the insertion above may have moved the storage. The slot
    // buttons reuse the keys of the "popWindowSlot" menu, so button "1" and entry "Window State 1"
    // share the command key "slot1". The ten macro buttons start hidden and have keys beginning
    // with "macro", the start by which the dispatcher recognises that family; "tbmacromenu" and
    // "tbmacrosep" do not begin that way. The find buttons have keys of their own, ending in "tb",
    // but share the pictures of the Edit menu's entries.
    rows.insert(rows.end(), {
        {.band = "tbWindowStates", .kind = Toolbar, .caption = "Window States"},
        {.band = "tbWindowStates", .key = "slot1", .caption = "1"},
        {.band = "tbWindowStates", .key = "slot2", .caption = "2"},
        {.band = "tbWindowStates", .key = "slot3", .caption = "3"},
        {.band = "tbWindowStates", .key = "slot4", .caption = "4"},
        {.band = "tbWindowStates", .key = "slot5", .caption = "5"},

        {.band = "tbMacros", .kind = Toolbar, .caption = "Macros"},
        {.band = "tbMacros", .key = "tbmacromenu", .caption = "Macros", .subBand = "popMacro", .menuOnly = true},
        {.band = "tbMacros", .key = "tbmacrosep", .type = Separator},
        {.band = "tbMacros", .key = "macro1", .caption = "1", .hidden = true},
        {.band = "tbMacros", .key = "macro2", .caption = "2", .hidden = true},
        {.band = "tbMacros", .key = "macro3", .caption = "3", .hidden = true},
        {.band = "tbMacros", .key = "macro4", .caption = "4", .hidden = true},
        {.band = "tbMacros", .key = "macro5", .caption = "5", .hidden = true},
        {.band = "tbMacros", .key = "macro6", .caption = "6", .hidden = true},
        {.band = "tbMacros", .key = "macro7", .caption = "7", .hidden = true},
        {.band = "tbMacros", .key = "macro8", .caption = "8", .hidden = true},
        {.band = "tbMacros", .key = "macro9", .caption = "9", .hidden = true},
        {.band = "tbMacros", .key = "macro10", .caption = "10", .hidden = true},

        {.band = "tbFind", .kind = Toolbar, .caption = "Find"},
        {.band = "tbFind", .key = "findtext", .type = ComboBox, .width = 160, .leastWidth = 64},
        {.band = "tbFind", .key = "findprevioustb", .caption = "Find Previous", .picture = "findprevious"},
        {.band = "tbFind", .key = "findnexttb", .caption = "Find Next", .picture = "findnext"},

        // The status message, the mark shown while it is an error, and the mark of a session
        // window whose keyboard goes to its terminal view.
        {.band = "StatusBar", .kind = StatusBar},
        {.band = "StatusBar", .key = "msgbar", .caption = "Welcome to Zelmor Terminal Emulator"},
        {.band = "StatusBar", .key = "erroricon", .hidden = true},
        {.band = "StatusBar", .key = "keyboardhook", .caption = "Keyboard", .hidden = true},
    });
    // At this point the order is: the popup menus, the menu bar, "menuWL", "tbRecentSessions", the
    // quick-connect rows, "tbWindowStates", "tbMacros", "tbFind" and "StatusBar".
    return rows;
}

} // namespace

// Pairs the key of a View menu entry with the band of the toolbar it stands for, so that code
// dealing with these entries needs no chain of comparisons. For example, "toolbarfind" leads to
// "tbFind". The entries "toolbox" and "statusbar" of the same menu have no pair here, so a lookup
// has to allow for a key that is not found.
const std::vector<ViewToolbarEntry> &ViewToolbarEntries()
{
    // The left names repeat keys of "popView" and the right names repeat bands of the design, both
    // as plain text that nothing checks at compile time. Renaming a toolbar band or a View key
    // therefore means changing it here too. The order is that of the entries in the View menu.
    static const std::vector<ViewToolbarEntry> entries = {
        {"toolbarrecent", "tbRecentSessions"}, {"toolbarquickconnect", "tbQuickConnect"},
        {"toolbarwindowstate", "tbWindowStates"}, {"toolbarmacros", "tbMacros"},
        {"toolbarfind", "tbFind"},
    };
    // The vector lives until the program ends, so a caller may keep the reference.
    return entries;
}

// Gives access to the finished list without a copy. It is constant and shared by its callers:
// content that changes at run time, such as the recent sessions or the color-syntax files, has to
// go into the bars made from it and not into these rows.
const std::vector<BarDesignRow> &MainBarDesign()
{
    // The first call runs design(), and later calls skip it; the language guarantees a single
    // initialisation even if threads arrive together. The session and quick-connect rows are
    // therefore read once, and a later change in what their functions return would not show up
    // here. Neither of those functions may call MainBarDesign(), because entering this
    // initialisation again while it is running is undefined behaviour.
    static const std::vector<BarDesignRow> rows = design();
    return rows;
}

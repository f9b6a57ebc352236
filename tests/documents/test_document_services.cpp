/*
 * Checks the helpers around document windows: session captions, the connection-method list with
 * its default ports, path splitting, the status bar and the states of two menus. The text and list
 * tests mostly run tables of input and expected output. The status and menu tests build a small
 * CommandBar from design rows and install it as the global main menu. Such a bar is local to its
 * test, so each of them installs null at the end; otherwise the global services would keep a
 * pointer to a destroyed bar.
 */
#include "documents/modAPI.h"
#include "documents/modConnectionMethods.h"
#include "documents/modDocuments.h"
#include "documents/modMenu.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "documents/DocumentServices.h"
#include "model/clsSession.h"

#include <QComboBox>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The captions take three forms: line settings for the serial methods, a method with an address
// for the network ones, and a telephone number or "Listen" for the modem.
TEST(SessionCaption, SummarisesEachConnectionMethod)
{
    const struct {
        const char *name;
        std::function<void(clsSession &)> set;
        const char *expected;
    } cases[] = {
        {"serial", [](clsSession &s) {
             s.sSessionName = "Lab"; s.ConnectionMethod = 1; s.ComPort = 1; s.ComBaud = 9600; s.ComParity = 0;
             s.ComDataBits = 8; s.ComStopBits = 1; s.ComFlowControl = 1;
         }, "Lab : <RS232>  COM 1, 9600, NONE, 8, 1 (XON/XOFF)"},
        {"serial, codes outside the tables", [](clsSession &s) {
             // Codes without a text are treated differently: parity 7 leaves an empty place
             // between its commas, while flow control 9 drops the parentheses altogether.
             s.sSessionName = "Lab"; s.ConnectionMethod = 13; s.ComPort = 4; s.ComBaud = 115200; s.ComParity = 7;
             s.ComDataBits = 7; s.ComStopBits = 2; s.ComFlowControl = 9;
         }, "Lab : <RS485>  COM 4, 115200, , 7, 2"},
        {"RS422 with DTR/DSR", [](clsSession &s) {
             // No session name is set, yet the separator " : " stays at the front of a serial
             // caption.
             s.ConnectionMethod = 12; s.ComPort = 2; s.ComBaud = 19200; s.ComParity = 4; s.ComDataBits = 8;
             s.ComStopBits = 1; s.ComFlowControl = 5;
         }, " : <RS422>  COM 2, 19200, SPACE, 8, 1 (DTR/DSR:XON/XOFF)"},
        {"telnet on its own port", [](clsSession &s) {
             // Port 23 is left out of the caption; the next case shows 2323 written after a colon.
             s.ConnectionMethod = 0; s.sHost = "alpha"; s.lPort = 23;
         }, "<TELNET alpha >"},
        {"telnet on 2323", [](clsSession &s) {
             s.ConnectionMethod = 0; s.sHost = "alpha"; s.lPort = 2323;
         }, "<TELNET alpha:2323 >"},
        {"SSH2 on 22", [](clsSession &s) {
             // Port 22 is written out even for SSH2, and the next case drops 23 for SSH: the port
             // left out is 23, not the method's own default.
             s.ConnectionMethod = 10; s.sHost = "alpha"; s.lPort = 22;
         }, "<SSH2 alpha:22 >"},
        {"SSH on 23", [](clsSession &s) {
             s.ConnectionMethod = 11; s.sHost = "beta"; s.lPort = 23;
         }, "<SSH beta >"},
        {"method outside 0-16", [](clsSession &s) {
             // A method without a name leaves only the address between the brackets.
             s.ConnectionMethod = 42; s.sHost = "gamma"; s.lPort = 7000;
         }, "<gamma:7000 >"},
        {"modem listening", [](clsSession &s) {
             // Listening takes precedence: the telephone number is set but does not appear.
             s.ConnectionMethod = 14; s.ModemListen = true; s.ModemTelephoneNumber = "555";
         }, "(MODEM) Listen"},
        {"modem dialling", [](clsSession &s) {
             // Blanks around the number are cut, the one inside it stays.
             s.ConnectionMethod = 14; s.ModemTelephoneNumber = "  555 0101 ";
         }, "(MODEM) 555 0101"},
        {"UDP", [](clsSession &s) {
             // UDP and the TCP server use address and port fields of their own; sHost and lPort
             // play no part here.
             s.ConnectionMethod = 15; s.UDPRemoteAddress = "10.0.0.2"; s.UDPRemotePort = 5000;
         }, "<RAW-UDP 10.0.0.2:5000 >"},
        {"TCP server", [](clsSession &s) {
             s.ConnectionMethod = 16; s.TCPLocalAddress = "*"; s.TCPLocalPort = 8081;
         }, "<RAW-TCP-Server *:8081 >"},
    };
    for (const auto &c : cases) {
        // A new session for each case keeps fields set by one case out of the next.
        clsSession s;
        c.set(s);
        EXPECT_EQ(BuildSessionCaption(s), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(ConnectionMethods, ListOrderCodesAndDefaultPorts)
{
    QComboBox list;
    // The stale entry and the second round prove that filling empties the list first; otherwise
    // the count would exceed 17.
    list.addItem("stale");
    for (int fill = 0; fill < 2; ++fill) {
        FillConnectionMethodList(list);
        ASSERT_EQ(list.count(), 17);
        EXPECT_EQ(list.currentIndex(), 0);
        EXPECT_EQ(list.itemText(0), "TELNET");
        EXPECT_EQ(list.itemText(6), "SSH 1");
        // Position and method code differ: entry 6 carries code 9, so the code has to be read from
        // the item data and not from the index.
        EXPECT_EQ(list.itemData(6).toInt(), 9);
        EXPECT_EQ(list.itemData(16).toInt(), 16);
        // Moves the selection away, so that the second round can show it being put back to 0.
        list.setCurrentIndex(5);
    }

    // A result of 0 stands for no default port: methods 1 and 8 give it, as do the codes -1 and
    // 17, just outside the list.
    const struct {
        qint32 method;
        qint16 port;
    } ports[] = {{0, 23}, {3, 514}, {4, 513}, {16, 8081}, {8, 0}, {17, 0}, {-1, 0}, {11, 22}, {1, 0}};
    for (const auto &p : ports)
        EXPECT_EQ(DefaultPortForMethod(p.method), p.port) << p.method;
}

TEST(PathNames, SplitAtSlashes)
{
    // Only the forward slash separates. The title loses its last extension alone, so "lab.v2.ztf"
    // becomes "lab.v2", and a dot in a folder name is ignored. A slash at the very end stays part
    // of the name: "/s/Lab/" gives "Lab/".
    const struct {
        const char *path, *name, *title;
    } cases[] = {
        {"/s/lab.ztf", "lab.ztf", "lab"},
        {"/s/Lab/", "Lab/", "Lab/"},
        {"/s/my.folder/lab", "lab", "lab"},
        {"/s/lab.v2.ztf", "lab.v2.ztf", "lab.v2"},
        {"/s/back\\slash.ztf", "back\\slash.ztf", "back\\slash"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileNameFromPath(c.path), c.name) << c.path;
        EXPECT_EQ(FileTitleFromPath(c.path), c.title) << c.path;
    }
    // Unlike the name, the title can be taken from a path without a slash.
    EXPECT_EQ(FileTitleFromPath("lab.ztf"), "lab");
    // FileNameFromPath needs a slash ahead of the last character: "lab/" and "/" have theirs only
    // at the end, the other two have none.
    for (const char *bad : {"lab.ztf", "lab/", "", "/"})
        EXPECT_THROW(FileNameFromPath(bad), automation::AutomationError) << bad;
}

TEST(StatusMessage, ErrorsBeepAndShowTheIconAPlainMessageHidesIt)
{
    QMainWindow window;
    CommandBar bar(&window);
    const BarDesignRow rows[] = {
        {.band = "StatusBar", .kind = CommandBand::StatusBar},
        {.band = "StatusBar", .key = "msgbar", .caption = "Welcome"},
        {.band = "StatusBar", .key = "erroricon", .hidden = true},
    };
    buildBar(bar, rows);
    documentServices().mainMenu.install(&bar);
    // Takes the place of the real prompts and keeps a list of them; the size of that list is how
    // the test counts beeps.
    ui::ScriptedPrompts prompts;
    CommandTool *msg = bar.tool("StatusBar", "msgbar");
    CommandTool *icon = bar.tool("StatusBar", "erroricon");

    SetStatusMessage("No session", true);
    SetStatusMessage("No session again", true);
    EXPECT_EQ(msg->caption(), "No session again");
    EXPECT_TRUE(icon->visible());
    // One entry for each error: the second message replaces the first text but still beeps.
    EXPECT_EQ(prompts.shown().size(), 2);

    SetStatusMessage("<TELNET alpha >", false);
    EXPECT_EQ(msg->caption(), "<TELNET alpha >");
    EXPECT_FALSE(icon->visible());
    EXPECT_EQ(prompts.shown().size(), 2);

    // Without the icon the message still changes; without a bar nothing happens.
    bar.band("StatusBar")->tools().remove(1);
    // The tool removed above was the icon, at position 1 counted from 0, so the icon pointer is
    // not used from here on. An error with an empty text still beeps, which makes the third entry.
    SetStatusMessage("", true);
    EXPECT_EQ(msg->caption(), "");
    EXPECT_EQ(prompts.shown().size(), 3);
    documentServices().mainMenu.install(nullptr);
    EXPECT_NO_THROW(SetStatusMessage("x", true));
}

TEST(MenuStates, NoDataFormatAndNoConnection)
{
    QMainWindow window;
    CommandBar bar(&window);
    const BarDesignRow rows[] = {
        {.band = "popConnection", .kind = CommandBand::Popup},
        {.band = "popConnection", .key = "connect"},
        {.band = "popConnection", .key = "disconnect"},
        {.band = "popConnection", .key = "autoreconnect"},
        {.band = "popDataType", .kind = CommandBand::Popup},
        {.band = "popDataType", .key = "ascii"},
        {.band = "popDataType", .key = "asciicc"},
        {.band = "popDataType", .key = "hex"},
        {.band = "popDataType", .key = "hexcc"},
        {.band = "popDataType", .key = "decimal"},
        {.band = "popDataType", .key = "octal"},
        {.band = "popDataType", .key = "binary"},
        {.band = "popDataType", .key = "mix"},
        {.band = "popDataType", .key = "custom"},
        {.band = "popDataType", .key = "byteanalysis"},
        {.band = "popDataType", .key = "groupbytes", .type = CommandTool::ComboBox, .list = "Byte|Word|Dword"},
        {.band = "popSession", .kind = CommandBand::Popup},
        {.band = "popSession", .key = "connection", .subBand = "popConnection"},
        {.band = "popSession", .key = "dataformat", .subBand = "popDataType"},
        {.band = "Menu", .kind = CommandBand::MenuBar},
        {.band = "Menu", .key = "mnuSession", .subBand = "popSession"},
    };
    buildBar(bar, rows);
    documentServices().mainMenu.install(&bar);
    CommandTool *group = bar.tool("popDataType", "groupbytes");

    // Mode 10 keeps the current format, so {10, 3, 4} returns 3; -1 and 12 fall back to 0. The
    // grouping list is enabled for results 3 and 6 and disabled for 0, 9 and 11. Group sizes 2 and
    // 4 select entries 1 and 2, while 0, 1 and 3 select entry 0, even when the list is disabled.
    const struct {
        qint32 mode, current;
        qint16 groupBytes;
        qint32 result;
        bool groupEnabled;
        int groupEntry;
    } modes[] = {
        {3, 0, 2, 3, true, 1},    {10, 3, 4, 3, true, 2},   {0, 0, 3, 0, false, 0},  {12, 5, 1, 0, false, 0},
        {-1, 5, 2, 0, false, 1},  {6, 0, 1, 6, true, 0},    {9, 0, 4, 9, false, 2},   {11, 11, 0, 11, false, 0},
    };
    for (const auto &m : modes) {
        EXPECT_EQ(UpdateDataFormatMenu(m.mode, m.current, m.groupBytes), m.result) << m.mode;
        EXPECT_EQ(group->enabled(), m.groupEnabled) << m.mode;
        EXPECT_EQ(group->listIndex(), m.groupEntry) << m.mode;
    }
    // The last row ended in format 11, which leaves the whole session menu disabled.
    EXPECT_FALSE(bar.tool("Menu", "mnuSession")->enabled());

    // Ticked by hand so that the next call can be seen to clear it.
    bar.tool("popConnection", "connect")->setChecked(true);
    // State 4 hides the connection entry. The second argument sets the tick of "autoreconnect": -1
    // puts it on, and the 0 passed further down takes it off.
    UpdateConnectionMenu(4, -1);
    EXPECT_FALSE(bar.tool("popSession", "connection")->visible());
    EXPECT_FALSE(bar.tool("popConnection", "connect")->checked());
    EXPECT_TRUE(bar.tool("popConnection", "autoreconnect")->checked());
    UpdateConnectionMenu(2, 0);
    EXPECT_FALSE(bar.tool("popConnection", "autoreconnect")->checked());

    // A design without the bands raises to the caller.
    QMainWindow other;
    CommandBar empty(&other);
    documentServices().mainMenu.install(&empty);
    // An installed bar without the bands is an error for both functions, whereas SetStatusMessage
    // simply does nothing when no bar is installed.
    EXPECT_THROW(UpdateDataFormatMenu(11, 11, 0), automation::AutomationError);
    EXPECT_THROW(UpdateConnectionMenu(4, 0), automation::AutomationError);
    documentServices().mainMenu.install(nullptr);
}

} // namespace

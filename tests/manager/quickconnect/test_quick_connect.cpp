/*
 * Drives the quick-connect band and checks the session that comes out at the far end. Set-up
 * builds a band on a private bar and initializes it; a test then fills the band's tools or passes
 * a target, calls OpenQuickConnectSession through the open helper, and examines the session that
 * the recording window was handed. An optional template file in the temporary configuration folder
 * supplies the settings that the target and the band do not. The port table, modem list, selected
 * method and registered bar are process-wide, so what one test leaves there can reach the next.
 */
#include "QuickConnectFixture.h"

#include "manager/modQuickConnectPorts.h"
#include "tests/documents/UrlRecorder.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/modOpen.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"
#include "model/modSessionFile.h"
#include "tests/documents/FakeDocuments.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Extends the shared fixture with an initialized band and empty port and modem tables, so a test
// starts without serial ports or modems and adds the ones it needs.
class QuickConnect : public QuickConnectFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because it builds and registers the bar that InitializeQuickConnect
        // fills.
        QuickConnectFixture::SetUp();
        // Both tables are emptied before the band is initialized, so entries left by an earlier
        // test in the same process do not get into its lists.
        ComPortAvailabilityTable.fill(QString());
        ModemNameList.clear();
        InitializeQuickConnect();
    }
    void TearDown() override
    {
        // The base unregisters the bar first; the port table is then cleared for whatever test
        // runs next in this process.
        QuickConnectFixture::TearDown();
        ComPortAvailabilityTable.fill(QString());
    }

    // Looks on the fixture's own bar. A test that registers another bar has to ask that bar for
    // its tools directly.
    CommandTool *tool(const char *key) { return bar->tool(QStringLiteral("tbQuickConnect"), QLatin1String(key)); }
    QString templatePath() const { return tmp.path() + QStringLiteral("/QuickConnect.xml"); }
    // Writes a default session, changed by adjust, to the template's path. An ASSERT that fails in
    // here leaves this helper but not the calling test, which goes on with the failure recorded.
    void writeTemplate(const std::function<void(clsSession &)> &adjust)
    {
        clsSession s;
        s.sSessionFile = templatePath();
        adjust(s);
        ASSERT_TRUE(WriteSessionFile(s));
    }
    // Copies the entries from the top down, so index 0 is the most recent target in the recent
    // lists.
    QStringList list(const char *key)
    {
        QStringList entries;
        for (int i = 0; i < tool(key)->listCount(); ++i)
            entries.append(tool(key)->listText(i));
        return entries;
    }
    // The session the last call opened, if any.
    std::optional<SessionRef> open(qint32 method, const QString &target)
    {
        // Clearing first ties the result to this call: an empty list afterwards means the action
        // ended without handing a session to a window.
        opened.clear();
        OpenQuickConnectSession(method, target);
        if (opened.isEmpty())
            return std::nullopt;
        return opened.last();
    }
};

TEST_F(QuickConnect, TargetsGiveHostPortCredentialsAndName)
{
    // The template's host differs from the targets below except for HostA and HOSTA, which match
    // it without regard to case. That makes it visible when the password "kept" is taken over.
    writeTemplate([](clsSession &s) {
        s.sHost = QStringLiteral("hostA");
        s.sPassword = QStringLiteral("kept");
        s.bAutoConnect = false;
    });
    // Rows without credentials leave user and password at the empty string, and the checks below
    // read an empty user as no logon.
    struct Case {
        qint32 method;
        const char *target;
        const char *host;
        qint32 port;
        const char *name;
        const char *user = "";
        const char *password = "";
    };
    const Case cases[] = {
        {0, "TELNET://host", "host", 23, "<QC> host"},
        {0, "telnet://admin:pw@host1:2323", "host1", 2323, "<QC> host1:2323", "admin", "pw"},
        {0, "user@host", "user@host", 23, "<QC> user@host"},
        {0, "host/x", "host/x", 23, "<QC> host/x"},
        {0, "host:abc", "host", 23, "<QC> host:abc"},
        {0, "host:0", "host", 23, "<QC> host:0"},
        {0, "host:2323", "host", 2323, "<QC> host:2323"},
        {0, "fe80::1", "fe80", 23, "<QC> fe80::1"},
        {0, "telnet:127.0.0.1:70000", "127.0.0.1", 70000, "<QC> 127.0.0.1:70000"},
        {0, "telnet://", "", 23, "<QC> "},
        {7, "ssh:host:2222", "host", 2222, "<QC> host:2222"},
        {7, "ssh:host", "host", 22, "<QC> host"},
        // SSH takes the user as ssh does, without the prefix; the label leaves it out.
        {7, "user@host:2222", "host", 2222, "<QC> host:2222", "user"},
        {7, "first.last@corp@HostA", "HostA", 22, "<QC> HostA", "first.last@corp", "kept"},
        {7, "admin:pw@host", "host", 22, "<QC> host", "admin", "pw"},
        // The template's password stays only for the template's own host.
        {0, "telnet://admin@HOSTA", "HOSTA", 23, "<QC> HOSTA", "admin", "kept"},
        {0, "telnet://admin@hostB", "hostB", 23, "<QC> hostB", "admin", ""},
    };
    for (const Case &c : cases) {
        const auto s = open(c.method, QLatin1String(c.target));
        ASSERT_TRUE(s) << c.target;
        // The band's method number is not the one a session stores: 7 becomes 11 for SSH, while
        // Telnet is 0 in both.
        EXPECT_EQ((*s)->ConnectionMethod, c.method == 7 ? 11 : 0) << c.target;
        EXPECT_EQ((*s)->sHost, QLatin1String(c.host)) << c.target;
        EXPECT_EQ((*s)->lPort, c.port) << c.target;
        EXPECT_EQ((*s)->sSessionName, QLatin1String(c.name)) << c.target;
        EXPECT_EQ((*s)->sUsername, QLatin1String(c.user)) << c.target;
        EXPECT_EQ((*s)->sPassword, QLatin1String(c.password)) << c.target;
        // Automatic logon and authentication method 1 depend on the target having a user, for
        // Telnet rows as well as SSH. The first character of an empty C string is 0, which serves
        // as the test here.
        EXPECT_EQ((*s)->bAutoLogon, *c.user != 0) << c.target;
        EXPECT_EQ((*s)->SSHAuthenticationMethod, *c.user ? 1 : 0) << c.target;
        // The session carries the template's path. The check after this one drops the five
        // characters of "<QC> " from the name to get the text expected in the list.
        EXPECT_EQ((*s)->sSessionFile, templatePath());
        // The list shows the label, never credentials.
        EXPECT_EQ(tool(c.method == 7 ? "QCSSH" : "QCTelnet")->text(), QString(QLatin1String(c.name)).mid(5));
    }

    // A blank target from a caller ends the action: no window, no list change.
    const QStringList before = list("QCTelnet");
    // Spaces passed as a target are not the same as a null target: the spaces end the action,
    // whereas the null string used further down makes it read the band.
    EXPECT_FALSE(open(0, QStringLiteral("   ")));
    EXPECT_EQ(list("QCTelnet"), before);
    // From the toolbar, with the terminal emulation chosen there.
    tool("QCTelnet")->setText(QStringLiteral("  bar.example  "));
    // The index goes into the session as the emulation number, and index 2 also sets the terminal
    // type to "linux".
    tool("QCTerminalEmulation")->setListIndex(2);
    const auto fromBar = open(0, QString());
    ASSERT_TRUE(fromBar);
    // The spaces typed around the host are trimmed before it is used.
    EXPECT_EQ((*fromBar)->sHost, QStringLiteral("bar.example"));
    EXPECT_EQ((*fromBar)->TerminalEmulation, 2);
    EXPECT_EQ((*fromBar)->TerminalType, QStringLiteral("linux"));
    EXPECT_TRUE((*fromBar)->TerminalActive);
}

TEST_F(QuickConnect, SerialModemOtherMethodsAndNoTemplate)
{
    // The table counts from 0 and the ports from 1, so index 11 is COM12. The list has to be
    // filled again before the new port shows up in it.
    ComPortAvailabilityTable[11] = QStringLiteral("true");
    FillQuickConnectComPorts();
    tool("QCComPort")->setText(QStringLiteral("COM12"));
    tool("QCComBaud")->setText(QStringLiteral("9600"));
    const auto serial = open(qcRS422, QString());
    ASSERT_TRUE(serial);
    EXPECT_EQ((*serial)->ConnectionMethod, 12);
    EXPECT_EQ((*serial)->ComPort, 12);
    EXPECT_EQ((*serial)->ComFlowControl, 0);
    // Port and speed were set above; N, 8 and 1 are the values the band was initialized with. The
    // label shortens COM12 to C12.
    EXPECT_EQ((*serial)->sSessionName, QStringLiteral("<QC> C12,9600,N,8,1"));
    // No template: the default session under the template's path.
    EXPECT_EQ((*serial)->sSessionFile, templatePath());

    // The template's port 7 does not stand in for the band's port text: with "com3" in the tool
    // the session is expected to hold 0.
    writeTemplate([](clsSession &s) { s.ComPort = 7; });
    tool("QCComPort")->setText(QStringLiteral("com3"));
    EXPECT_EQ((*open(qcRS232, QString()))->ComPort, 0);

    // A blank number turns a modem call into waiting for one, hence ModemListen. The template
    // written above is still in place, so its port 7 appears in the name as C7.
    tool("QCModemDial")->setText(QStringLiteral("  "));
    const auto modem = open(qcModem, QString());
    ASSERT_TRUE(modem);
    EXPECT_EQ((*modem)->ConnectionMethod, 14);
    EXPECT_TRUE((*modem)->ModemListen);
    EXPECT_TRUE((*modem)->ModemWaitForDialTone);
    // Speed, data bits and stop bits are read back from the session because this test does not set
    // them; the port and the parity letter are fixed.
    EXPECT_EQ((*modem)->sSessionName, QStringLiteral("<QC> C7,%1,N,%2,%3")
                                          .arg((*modem)->ComBaud)
                                          .arg((*modem)->ComDataBits)
                                          .arg((*modem)->ComStopBits));

    // FTP answers with a message and no session. The numbers 8 and -1, which belong to no method
    // here, end without either, so the prompts are cleared in between to count from zero.
    EXPECT_FALSE(open(qcFTP, QString()));
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("FTP Quick Connect has not yet been implemented!"));
    prompts.clear();
    EXPECT_FALSE(open(8, QStringLiteral("host")));
    EXPECT_FALSE(open(-1, QStringLiteral("host")));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(QuickConnect, RecentListsKeepElevenAndTheCommandLineAddsItsTarget)
{
    // Twelve entries are put in directly, one more than the list keeps, so that the next open has
    // to cut it.
    CommandTool *telnet = tool("QCTelnet");
    for (int i = 1; i <= 12; ++i)
        telnet->addItem(QStringLiteral("h%1").arg(i));
    open(0, QStringLiteral("new"));
    // "new" takes the top and h1 to h10 fill the other ten places, so h11 and h12 both drop out.
    EXPECT_EQ(list("QCTelnet"), (QStringList{"new", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9", "h10"}));
    EXPECT_EQ(telnet->listIndex(), 0);
    // Equal to the fourth entry but for case: the new spelling takes the top.
    open(0, QStringLiteral("H3"));
    // h3 stood at index 3 behind new, h1 and h2. It is removed there and put on top as H3, which
    // moves those three down by one.
    EXPECT_EQ(list("QCTelnet").mid(0, 4), (QStringList{"H3", "new", "h1", "h2"}));
    EXPECT_FALSE(list("QCTelnet").contains(QStringLiteral("h3")));

    // A bare host name from the command line goes the same way as a typed one: it heads the Telnet
    // list and becomes the tool's text.
    QString item = QStringLiteral("cmdline.example");
    EXPECT_TRUE(OpenCommandLineItem(item));
    EXPECT_EQ(telnet->listText(0), QStringLiteral("cmdline.example"));
    EXPECT_EQ(telnet->text(), QStringLiteral("cmdline.example"));
}

TEST_F(QuickConnect, WebOpensOnlyHttpAddresses)
{
    // Receives the addresses in place of the desktop's browser. The file scheme is routed here
    // too, so a file address that did get through would be recorded instead of launched.
    UrlRecorder sink;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    const struct {
        const char *text;
        const char *opened; // nullptr: nothing opens and the failure box is shown
    } cases[] = {
        {"www.example.org", "http://www.example.org"},
        {" https://example.org/a ", "https://example.org/a"},
        {"file:///etc/passwd", nullptr},
        {"/bin/sh -c x", nullptr},
    };
    for (const auto &c : cases) {
        sink.opened.clear();
        prompts.clear();
        tool("QCWeb")->setText(QLatin1String(c.text));
        // No web row produces a session, whether its address opens or not; the outcome shows in
        // the sink and the prompts.
        EXPECT_FALSE(open(qcWeb, QString()));
        if (c.opened) {
            EXPECT_EQ(sink.opened, QList<QUrl>{QUrl(QLatin1String(c.opened))}) << c.text;
            EXPECT_TRUE(prompts.shown().isEmpty()) << c.text;
        } else {
            EXPECT_TRUE(sink.opened.isEmpty()) << c.text;
            EXPECT_EQ(prompts.shown().size(), 1) << c.text;
        }
        EXPECT_EQ(tool("QCWeb")->listText(0), QString(QLatin1String(c.text)).trimmed());
    }
    // The handlers refer to sink, a local of this test, so they are taken out before it is
    // destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_F(QuickConnect, ToolbarStartsOnTelnetAndSwitchesMethods)
{
    // These are the serial settings InitializeQuickConnect chooses; the serial test relies on N, 8
    // and 1 for its session name.
    EXPECT_EQ(tool("QCComBaud")->text(), QStringLiteral("1200"));
    EXPECT_EQ(tool("QCComParity")->text(), QStringLiteral("N"));
    EXPECT_EQ(tool("QCComData")->text(), QStringLiteral("8"));
    EXPECT_EQ(tool("QCComStop")->text(), QStringLiteral("1"));
    EXPECT_EQ(tool("QuickConnect")->caption(), QStringLiteral("Telnet"));
    // The order here is the order in which shown returns its names, so the expected lists below
    // must follow it.
    const char *fields[] = {"QCTelnet",  "QCSSH",     "QCWeb",         "QCComPort",   "QCComBaud",          "QCComParity",
                            "QCComData", "QCComStop", "QCModemSelect", "QCModemDial", "QCTerminalEmulation"};
    auto shown = [&] {
        QStringList v;
        for (const char *f : fields)
            if (tool(f)->visible())
                v.append(QLatin1String(f));
        return v;
    };
    EXPECT_EQ(shown(), (QStringList{"QCTelnet", "QCTerminalEmulation"}));

    // Order matters: 8 and -1 come after the Telnet row and are expected to show Telnet's fields,
    // although the number itself is stored as the selected method.
    const struct {
        qint32 method;
        QStringList visible;
    } switches[] = {
        {qcSSH, {"QCSSH", "QCTerminalEmulation"}},
        {qcWeb, {"QCWeb"}},
        {qcTelnet, {"QCTelnet", "QCTerminalEmulation"}},
        {8, {"QCTelnet", "QCTerminalEmulation"}},
        {-1, {"QCTelnet", "QCTerminalEmulation"}},
    };
    for (const auto &s : switches) {
        // The row is const, so the call gets a variable of its own, and the check below compares
        // with the row's number.
        qint32 method = s.method;
        SelectQuickConnectMethod(method);
        EXPECT_EQ(shown(), s.visible) << s.method;
        EXPECT_EQ(SelectedQuickConnectMethod, s.method);
    }

    // Ports 3 and 12: COM3 first and selected; a refill drops a chosen COM12.
    ComPortAvailabilityTable[2] = QStringLiteral("true");
    ComPortAvailabilityTable[11] = QStringLiteral("true");
    // The text "false" counts like an empty entry, so COM5 stays off the list.
    ComPortAvailabilityTable[4] = QStringLiteral("false");
    FillQuickConnectComPorts();
    EXPECT_EQ(list("QCComPort"), (QStringList{"COM3", "COM12"}));
    EXPECT_EQ(tool("QCComPort")->text(), QStringLiteral("COM3"));
    tool("QCComPort")->setListIndex(1);
    FillQuickConnectComPorts();
    EXPECT_EQ(tool("QCComPort")->text(), QStringLiteral("COM3"));

    ModemNameList = QStringList{"A", "B", "C"};
    FillQuickConnectModems();
    // The item data counts modems from 1, so the entry at index 2 carries 3. With several modems
    // none is chosen for the user.
    EXPECT_EQ(tool("QCModemSelect")->itemData(2), 3);
    EXPECT_EQ(tool("QCModemSelect")->listIndex(), -1);
    // The only modem there is comes chosen.
    ModemNameList = QStringList{"A"};
    FillQuickConnectModems();
    EXPECT_EQ(tool("QCModemSelect")->listIndex(), 0);
    EXPECT_EQ(tool("QCModemSelect")->text(), QStringLiteral("A"));
    // TearDown resets the port table but not this list, so the test empties it itself.
    ModemNameList.clear();
}

TEST_F(QuickConnect, ABandWithoutTheStopBitsToolStopsTheSetUp)
{
    // The rows end just before the stop-bits tool. Set-up can therefore fill the tools up to the
    // data bits and must fail at the next one.
    static const BarDesignRow rows[] = {
        {.band = "tbQuickConnect", .kind = CommandBand::Toolbar, .caption = "Quick Connect Toolbar"},
        {.band = "tbQuickConnect", .key = "QCModemSelect", .type = CommandTool::ComboBox},
        {.band = "tbQuickConnect", .key = "QCComPort", .type = CommandTool::ComboBox},
        {.band = "tbQuickConnect", .key = "QCComBaud", .type = CommandTool::ComboBox},
        {.band = "tbQuickConnect", .key = "QCComParity", .type = CommandTool::ComboBox},
        {.band = "tbQuickConnect", .key = "QCComData", .type = CommandTool::ComboBox},
    };
    QMainWindow other;
    CommandBar partial(&other);
    buildBar(partial, rows);
    setQuickConnectBar(&partial);
    // A marker value: if it is still 5 afterwards, set-up stopped before it came to select a
    // method.
    SelectedQuickConnectMethod = 5;
    prompts.clear();
    InitializeQuickConnect();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("DEBUG"));
    EXPECT_TRUE(prompts.lastMessage().text.startsWith(
        QStringLiteral("Initialize quick connect method encoundered an error: \r\n")));
    // Parity and data bits are filled, which shows that the steps before the failure took effect
    // and are not undone.
    EXPECT_EQ(partial.tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCComParity"))->listCount(), 5);
    EXPECT_EQ(partial.tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCComData"))->text(), QStringLiteral("8"));
    EXPECT_EQ(SelectedQuickConnectMethod, 5);
    // partial is destroyed at the end of this test, so the fixture's bar is registered again while
    // both still exist.
    setQuickConnectBar(bar.get());
    SelectedQuickConnectMethod = 0;
}

} // namespace


/*
 * Checks what happens when a session's settings are applied to its window, by reading the result
 * back from the controls, the network client, the timers and the window state. The usual path is
 * to edit the session, call ApplySessionToWindow, or ApplySessionProperties for the paced sends,
 * and then compare. Table rows for plain settings open a new window each, while the script tests
 * reuse the fixture's window w and so also show that one apply clears what the last one left.
 * Scripts and color templates are written to disk first, since the settings name them by file.
 * Message boxes are collected in prompts, which is cleared wherever a later count must start from
 * nothing.
 */
#include "tests/session/datapath/SendFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "platform/bars/CommandBand.h"
#include "platform/script/ScriptControl.h"
#include "platform/transports/SshPrivateKey.h"
#include "session/window/SessionLayout.h"
#include "session/window/SessionSettings.h"
#include "session/core/SessionTwips.h"
#include "shell/modRuntimeMenus.h"
#include "tools/converter/modColorSyntax.h"
#include "model/LogonMethods.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

namespace {

using Sci = QsciScintillaBase;

} // namespace

// Adds a scripts folder, the color menu hook and read-back helpers to SendFixture. SetUp changes
// objects that outlive a test, so TearDown puts them back in reverse order, the base fixture last.
// A new global set in SetUp needs its counterpart there.
class SessionSettingsTest : public SendFixture
{
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        objPreferences.ScriptsDirectory = path("Scripts");
        QDir().mkpath(objPreferences.ScriptsDirectory);
        // The lambda captures nothing, so the hook holds no pointer to this fixture. It is still
        // cleared in TearDown, so that no later test calls it by accident.
        documentServices().rebuildColorSyntaxMenu = [](CommandBand &band) { RebuildColorSyntaxMenu(band); };
    }
    void TearDown() override
    {
        documentServices().rebuildColorSyntaxMenu = nullptr;
        objPreferences.ScriptsDirectory.clear();
        SendFixture::TearDown();
    }

    // A new window whose session the edit changed, its settings applied.
    frmSession *applied(const std::function<void(clsSession &)> &edit, bool keepLogging = false)
    {
        frmSession *window = openWindow(edit);
        window->ApplySessionToWindow(keepLogging);
        return window;
    }

    // Writes a script under the scripts folder and returns the joined path as it stands. The name
    // may hold a subfolder or "..", so the folder is made from the joined path and not from
    // ScriptsDirectory alone. The file closes when f goes out of scope, so its text is complete
    // before a window loads it.
    QString script(const QString &name, const QByteArray &text)
    {
        const QString file = objPreferences.ScriptsDirectory + "/" + name;
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }

    // The eight script flags and the two values, as one text.
    static QString flags(frmSession *window)
    {
        // The words come out in the order of this table, whatever order the script declares its
        // handlers in. Expected texts must follow it: bHasHostConnected and bHasHostSend together
        // give "connected send", not "send connected".
        const SessionWindowState &st = window->state();
        QStringList on;
        const struct {
            const char *name;
            bool value;
        } all[] = {{"connected", st.bHasHostConnected},     {"disconnected", st.bHasHostDisconnected},
                   {"reconnect", st.bHasHostAttemptAutoReconnect}, {"error", st.bHasHostConnectionError},
                   {"send", st.bHasHostSend},                {"receive", st.bHasHostReceive},
                   {"function", st.bHasPPFunction},          {"timer", st.bHasHostTimer},
                   {"returns", st.bPPFunctionReturnsValue},  {"runlast", st.bPPRunLast}};
        for (const auto &f : all) {
            if (f.value)
                on.append(QString::fromLatin1(f.name));
        }
        return on.join(' ');
    }

    // Starts from default settings, lets the edit change them and writes them with the program's
    // own writer. What the writer leaves out therefore cannot be tested through this helper alone.
    QString colorTemplate(const QString &name, const std::function<void(ColorSyntaxSettings &)> &edit)
    {
        ColorSyntaxSettings cs;
        edit(cs);
        const QString file = path("Config/" + name);
        EXPECT_TRUE(SaveColorSyntaxFile(file, cs));
        return file;
    }

    static int styleAt(frmSession *window, int line, int column)
    {
        // Scintilla styles text lazily, so a style read straight after setText could still be the
        // old one. Styling is forced from the last styled position to the end of the text (-1)
        // before the read. The column is added to a byte position, so it equals the character
        // column only for ASCII text.
        auto *sci = window->RT()->findChild<Sci *>();
        sci->SendScintilla(Sci::SCI_COLOURISE, sci->SendScintilla(Sci::SCI_GETENDSTYLED), -1);
        return int(sci->SendScintilla(Sci::SCI_GETSTYLEAT, sci->SendScintilla(Sci::SCI_POSITIONFROMLINE, line) + column));
    }

    static bool checked(CommandBar &bar, const QString &key)
    {
        return bar.tool("popSyntaxColor", key)->checked();
    }
};

// Each step read back from the line view, the terminal view, the network client, the bar
// and the window state.
TEST_F(SessionSettingsTest, StepsReachTheirControls)
{
    // The rows share nothing: the loop below opens a new window for each, so a setting a row does
    // not name has the value openWindow gave it.
    const struct {
        const char *name;
        std::function<void(clsSession &)> edit;
        std::function<void(frmSession *)> check;
    } cases[] = {
        {"font size 3 keeps the size, the terminal follows the line view",
         [](clsSession &s) { s.nFontSize = 3; s.bFontBold = true; },
         [](frmSession *f) {
             // The size stays at 10 although 3 was set, while the bold flag of the same apply does
             // take effect. With the next row, where 4 is accepted, this pins the limit between 3
             // and 4.
             EXPECT_EQ(f->RT()->fontSize(), 10);
             EXPECT_TRUE(f->RT()->fontBold());
             EXPECT_EQ(f->widgets().TelnetDLX->font().pointSize(), 10);
             EXPECT_TRUE(f->widgets().TelnetDLX->font().bold());
         }},
        {"font size 4 applies", [](clsSession &s) { s.nFontSize = 4; },
         [](frmSession *f) {
             EXPECT_EQ(f->RT()->fontSize(), 4);
             EXPECT_EQ(f->widgets().TelnetDLX->font().pointSize(), 4);
         }},
        {"a face that is not installed shows in the fixed-pitch face, its name kept",
         [](clsSession &s) { s.sFontName = QStringLiteral("Fixedsys"); },
         [](frmSession *f) {
             // With the face installed no substitute would be drawn, and the width checks below
             // would prove nothing. The assertion leaves only this lambda, so the remaining rows
             // still run.
             ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Fixedsys")));
             EXPECT_EQ(f->RT()->fontName(), QStringLiteral("Fixedsys"));
             // Fixed pitch as drawn: narrow and wide letters take the same room.
             const QsciScintillaBase *lines = f->RT()->findChild<QsciScintillaBase *>();
             // Asks Scintilla for the drawn width in pixels, because the control goes on reporting
             // the requested name. Ten "i" and ten "M" are equally wide only in a fixed-pitch
             // face.
             const auto drawn = [&](const char *text) {
                 return lines->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                             static_cast<uintptr_t>(QsciScintillaBase::STYLE_DEFAULT), text);
             };
             EXPECT_EQ(drawn("iiiiiiiiii"), drawn("MMMMMMMMMM"));
             const QFontMetrics terminal(f->widgets().TelnetDLX->font());
             EXPECT_EQ(terminal.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
                       terminal.horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
         }},
        {"a disconnected window keeps its colours", [](clsSession &) {},
         [](frmSession *f) { EXPECT_EQ(surfaceColours(f), disconnectedColours()); }},
        {"rows 0 and columns -5", [](clsSession &s) { s.TerminalRows = 0; s.TerminalColumns = -5; },
         [](frmSession *f) {
             // Zero and negative sizes are replaced by 25 rows and 80 columns. The replacement is
             // also written back to the session, so the settings, the view and the network client
             // agree on one size.
             EXPECT_EQ(f->objSession->TerminalRows, 25);
             EXPECT_EQ(f->objSession->TerminalColumns, 80);
             EXPECT_EQ(f->widgets().TelnetDLX->rows(), 25);
             EXPECT_EQ(f->widgets().TelnetDLX->columns(), 80);
             EXPECT_EQ(f->connection().networkClient().rows(), 25);
         }},
        {"rows and columns as set",
         [](clsSession &s) {
             s.TerminalRows = 30;
             s.TerminalColumns = 100;
             s.TerminalEmulation = 1;
         },
         [](frmSession *f) {
             EXPECT_EQ(f->widgets().TelnetDLX->rows(), 30);
             EXPECT_EQ(f->widgets().TelnetDLX->columns(), 100);
             // The host's switch to 132 columns keeps a fixed number.
             f->widgets().TelnetDLX->feed("\x1b[?3h");
             f->widgets().TelnetDLX->flushAnswers();
             // The sequence fed above is the terminal's request for 132 columns. It leaves the 100
             // alone because the number was set by hand; with automatic columns the same bytes
             // give 132, as a later test shows.
             EXPECT_EQ(f->widgets().TelnetDLX->columns(), 100);
         }},
        {"an empty proxy host gives port 0", [](clsSession &s) { s.ProxyPort = 1080; s.ProxyType = 2; },
         [](frmSession *f) {
             // Without a host name the port 1080 is passed on as 0, but the proxy type 2 still
             // reaches the client. The port must not be read as a sign that the type was dropped
             // too.
             EXPECT_EQ(f->connection().networkClient().proxyPort(), 0);
             EXPECT_EQ(f->connection().networkClient().proxyType(), 2);
         }},
        {"a proxy host keeps the port", [](clsSession &s) { s.ProxyPort = 1080; s.ProxyHostname = "proxy"; },
         [](frmSession *f) { EXPECT_EQ(f->connection().networkClient().proxyPort(), 1080); }},
        {"the NTLM logon authenticates by NTLM", [](clsSession &s) { s.SSHAuthenticationMethod = lmNtlm; },
         [](frmSession *f) { EXPECT_EQ(f->connection().networkClient().authentication(), NetworkClient::Ntlm); }},
        {"logon only with automatic logon",
         [](clsSession &s) { s.bAutoLogon = false; s.sUsername = "u"; s.sPassword = "p"; },
         [](frmSession *f) {
             // The name and password are in the session, yet the client gets empty texts while
             // automatic logon is off. The next row differs only in the switch.
             EXPECT_EQ(f->connection().networkClient().login(), "");
             EXPECT_EQ(f->connection().networkClient().password(), "");
         }},
        {"automatic logon", [](clsSession &s) { s.bAutoLogon = true; s.sUsername = "u"; s.sPassword = "p"; },
         [](frmSession *f) {
             EXPECT_EQ(f->connection().networkClient().login(), "u");
             EXPECT_EQ(f->connection().networkClient().password(), "p");
         }},
        {"keep-alive off gives 0", [](clsSession &s) { s.bKeepAlive = false; s.nKeepAliveTimeout = 30; },
         [](frmSession *f) { EXPECT_EQ(f->connection().networkClient().keepAliveInterval(), 0); }},
        {"keep-alive on", [](clsSession &s) { s.bKeepAlive = true; s.nKeepAliveTimeout = 30; },
         [](frmSession *f) { EXPECT_EQ(f->connection().networkClient().keepAliveInterval(), 30); }},
        {"modem shows pass and break", [](clsSession &s) { s.ConnectionMethod = 14; },
         [](frmSession *f) {
             CommandBar &bar = *f->widgets().abSession;
             EXPECT_TRUE(bar.tool("popProperties", "pass")->visible());
             EXPECT_TRUE(bar.tool("popProperties", "sessionbreak")->visible());
         }},
        {"Telnet hides them", [](clsSession &s) { s.ConnectionMethod = 0; },
         [](frmSession *f) {
             CommandBar &bar = *f->widgets().abSession;
             EXPECT_FALSE(bar.tool("popProperties", "pass")->visible());
             EXPECT_FALSE(bar.tool("popProperties", "sessionbreak")->visible());
             // Hiding the tool is not enough: its check mark must be off as well, since a hidden
             // tool keeps a state that other code can read.
             EXPECT_FALSE(bar.tool("popProperties", "pass")->checked());
         }},
        {"pacing on with both delays 0: no timer",
         [](clsSession &s) { s.TransmissionsDelayEnabled = true; },
         [](frmSession *f) { EXPECT_EQ(f->state().TransmissionTimer, nullptr); }},
        {"pacing with a character delay of 1",
         [](clsSession &s) { s.TransmissionsDelayEnabled = true; s.TransmissionsCharacterDelay = 1; },
         [](frmSession *f) { EXPECT_NE(f->state().TransmissionTimer, nullptr); }},
        {"emulation, type, back log, time-out, cursor",
         [](clsSession &s) {
             s.TerminalEmulation = 2;
             s.TerminalType = "linux";
             s.TerminalBackLog = 500;
             s.TerminalTimeout = 7;
             s.TerminalCursorHeight = 50;
             s.TerminalIgnoreANSI = true;
         },
         [](frmSession *f) {
             const TerminalViewControl &t = *f->widgets().TelnetDLX;
             EXPECT_EQ(t.emulation(), TerminalEmulation::Linux);
             EXPECT_EQ(t.terminalType(), "linux");
             EXPECT_EQ(f->connection().networkClient().terminalType(), "linux");
             EXPECT_EQ(t.backLogSize(), 500);
             EXPECT_EQ(t.timeOut(), 7);
             EXPECT_EQ(t.cursorHeight(), 50);
             EXPECT_TRUE(t.ignoreEscapeCodes());
         }},
        {"line numbers: a start that is no number keeps the start",
         [](clsSession &s) { s.sLineNumberStart = "abc"; s.bLineNumbering = true; s.nLineNumberFormat = 16; },
         [](frmSession *f) {
             // "abc" is not a number, so the first line stays 1. The bad start does not stop the
             // step: showing the numbers and their style 16 are still applied.
             EXPECT_EQ(f->RT()->firstLineNumber(), 1);
             EXPECT_TRUE(f->RT()->lineNumbersShown());
             EXPECT_EQ(f->RT()->lineNumberStyle(), 16);
         }},
        {"line numbers from 5", [](clsSession &s) { s.sLineNumberStart = "5"; },
         [](frmSession *f) { EXPECT_EQ(f->RT()->firstLineNumber(), 5); }},
        {"undo limit and view options",
         [](clsSession &s) { s.bUndoLimited = true; s.nUndoLimit = 9; s.bDisplayWhiteSpace = true; s.bColorSyntax = false; },
         [](frmSession *f) {
             EXPECT_EQ(f->RT()->undoLimit(), 9);
             EXPECT_TRUE(f->RT()->whiteSpaceShown());
         }},
        {"toolbar at the bottom, reboot hidden", [](clsSession &s) { s.bAttachToolbartoTop = false; s.bRebootEnabled = false; },
         [](frmSession *f) {
             CommandBar &bar = *f->widgets().abSession;
             EXPECT_EQ(bar.band("tbS")->dockingArea(), CommandBand::DockBottom);
             EXPECT_FALSE(bar.tool("popMain", "reboot")->visible());
         }},
        {"polled receive and auto reconnect", [](clsSession &s) { s.bPolledDataReceiveMode = true; s.autoReconnect = true; },
         [](frmSession *f) {
             EXPECT_TRUE(f->timers().tmrProcessData.Enabled());
             EXPECT_TRUE(f->timers().tmrAutoReconnect.Enabled());
         }},
        {"the terminal view is shown", [](clsSession &s) { s.TerminalActive = true; },
         [](frmSession *f) { EXPECT_TRUE(f->objSession->TerminalActive); EXPECT_FALSE(f->widgets().TelnetDLX->isHidden()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside check returns from that lambda only, so one broken row does not
        // hide the ones after it. The trace above names the row in the output.
        c.check(applied(c.edit));
    }
    // Walks the program's own table of logon methods, so a method added there is tested as well.
    // Only lmNtlm may map to Ntlm; each other code must give Password.
    for (const LogonMethodRow &logon : kLogonMethods) {
        frmSession *f = applied([&](clsSession &s) { s.SSHAuthenticationMethod = logon.code; });
        EXPECT_EQ(f->connection().networkClient().authentication(),
                  logon.code == lmNtlm ? NetworkClient::Ntlm : NetworkClient::Password)
            << logon.text;
    }
}

// A connected window takes the session's colours; automatic sizes follow the view.
TEST_F(SessionSettingsTest, ColoursWhileConnectedAndAutomaticSize)
{
    w->ApplySessionToWindow(true);
    EXPECT_EQ(surfaceColours(w), allSurfaces(0x102030, 0x00F0E0));

    // The fixed sizes 3 and 4 are far from what a window would show. If the automatic switches
    // were ignored, the view would report them and the comparisons below would fail.
    frmSession *f = applied([](clsSession &s) {
        s.TerminalAutoRows = true;
        s.TerminalAutoCols = true;
        s.TerminalRows = 3;
        s.TerminalColumns = 4;
        s.TerminalEmulation = 1;
    });
    const TerminalViewControl &t = *f->widgets().TelnetDLX;
    // The sizes follow the view once the window has taken its layout.
    QCoreApplication::processEvents();
    // The expected size is worked out from the view's real height and cell size, so the test does
    // not depend on the font or screen resolution. The height goes in as twips and the cell height
    // as pixels, with the twips per pixel as the third argument to join the two.
    const int rows = SessionLayout::autoRows(twips::fromPixelsY(f, t.height()), t.cellHeight(), twips::perPixelY(f));
    const int columns =
        SessionLayout::autoColumns(twips::fromPixelsX(f, t.width()), t.cellWidth(), twips::perPixelX(f));
    // Guards the comparison below: if the view had no usable height, 0 would equal 0 and the test
    // would pass without showing anything.
    ASSERT_GT(rows, 0);
    EXPECT_EQ(t.rows(), rows);
    EXPECT_EQ(t.columns(), columns);
    EXPECT_EQ(f->objSession->TerminalRows, 3) << "the settings stay";

    // Automatic columns follow the host's switch to 132 columns, and the host is told.
    f->widgets().TelnetDLX->feed("\x1b[?3h");
    f->widgets().TelnetDLX->flushAnswers();
    EXPECT_EQ(t.columns(), 132);
    EXPECT_EQ(f->connection().networkClient().columns(), 132);
}

// Re-binding ends a log; applying edited settings keeps it.
TEST_F(SessionSettingsTest, LoggingEndsOnlyWhenNotKept)
{
    // Logging must really have started, or the final checks for a closed log would pass on their
    // own. The keeping apply comes first, because after the ending one there would be no log left
    // to keep.
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, path("a.log")));
    w->ApplySessionToWindow(true);
    EXPECT_TRUE(session().bLogEnabled);
    w->ApplySessionToWindow(false);
    EXPECT_FALSE(session().bLogEnabled);
    // The menu mark has to go off with the log, or the menu would show a log that has ended.
    EXPECT_FALSE(w->widgets().abSession->tool("popProperties", "log")->checked());
}

// A setting that starts with a quote is read as a list of decimal character codes; other text is
// used as it stands. So "13,10" in quotes becomes CR and LF, while 13,10 without them stays five
// characters. Spaces around a code are ignored, so " 65, 66 " in quotes gives AB, and a lone quote
// gives an empty terminator.
TEST_F(SessionSettingsTest, Terminator)
{
    const struct {
        const char *setting;
        // The row with code 0 builds its bytes with an explicit length of 3. Made from the literal
        // alone, the array would end at the zero byte and hold only the CR.
        QByteArray bytes;
    } cases[] = {
        {"\"13,10\"", "\r\n"},
        {"13,10", "13,10"},
        {"", ""},
        {"\"", ""},
        {"\"13,0,10\"", QByteArray("\r\0\n", 3)},
        {"\" 65, 66 \"", "AB"},
        {"a%NULL%", "a%NULL%"},
    };
    for (const auto &c : cases) {
        frmSession *f = applied([&](clsSession &s) { s.TerminatingCharacter = c.setting; });
        // Latin-1 turns each character up to 255 into one byte, and a zero character stays a zero
        // byte, so the comparison covers the whole terminator.
        EXPECT_EQ(f->state().TerminatingCharacter.toLatin1(), c.bytes) << c.setting;
    }
}

// The flags of the post-processing script, loaded afresh at every apply.
TEST_F(SessionSettingsTest, ScriptFlags)
{
    // Handlers are found whatever the case of their names: HOST_SEND here counts as Host_Send. The
    // scripts that follow each vary one thing, and their expected flags stand in the table below.
    script("upper.vbs", "Sub HOST_SEND(d)\nEnd Sub\nSub Host_Connected()\nEnd Sub\n");
    // Holds both a receive handler and the user function Mine. The table names "mine" as the
    // function and still expects only "receive", so the handler takes precedence over the user
    // function.
    script("receive.vbs", "Function Host_Receive(d)\nHost_Receive = d\nEnd Function\nFunction Mine(d)\nMine = d\nEnd Function\n");
    script("function.vbs", "Function Mine(d)\nMine = d\nEnd Function\nSub Host_Timer()\nEnd Sub\n");
    // A Sub is accepted as the user function but gives nothing back, so the row expects "function"
    // without "returns".
    script("sub.vbs", "Sub MINE(d)\nEnd Sub\n");
    script("runlast.vbs", "RUN_LAST = True\nFunction Mine(d)\nMine = d\nEnd Function\n");
    script("explicit.vbs", "Option Explicit\nFunction Mine(d)\nMine = d\nEnd Function\n");
    // Names match without regard to case here too: host_attemptautoreconnect and the setting
    // "mine" are both found, although JScript itself tells cases apart. A JScript function counts
    // as returning a value.
    script("all.js", "var RUN_LAST = true;\nfunction Host_Disconnected() {}\nfunction host_attemptautoreconnect() {}\n"
                     "function Host_ConnectionError() {}\nfunction Mine(d) { return d; }\n");
    // This script and the next two all declare Host_Send, so a load would show as "send". Their
    // rows expect no flags: a name with a subfolder, one that climbs out of the folder and an
    // absolute path are all refused, even when the file lies in the scripts folder itself.
    script("sub/x.vbs", "Sub Host_Send(d)\nEnd Sub\n");
    script("../x.vbs", "Sub Host_Send(d)\nEnd Sub\n");
    const QString absolute = script("abs.vbs", "Sub Host_Send(d)\nEnd Sub\n");

    const struct {
        QString file;
        const char *language;
        const char *function;
        const char *flags;
    } cases[] = {
        {"upper.vbs", "VBScript", "", "connected send"},
        {"receive.vbs", "VBScript", "mine", "receive"},
        {"function.vbs", "VBScript", "MINE", "function timer returns"},
        {"sub.vbs", "VBScript", "mine", "function"},
        {"runlast.vbs", "VBScript", "Mine", "function returns runlast"},
        // After a script that set RUN_LAST, one that forbids undeclared names and sets none.
        {"explicit.vbs", "VBScript", "Mine", "function returns"},
        {"all.js", "JScript", "mine", "disconnected reconnect error function returns runlast"},
        {"sub/x.vbs", "VBScript", "", ""},
        {"../x.vbs", "VBScript", "", ""},
        {absolute, "VBScript", "", ""},
        {"missing.vbs", "VBScript", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The list of shown boxes grows over the test, so it is emptied for each row; otherwise
        // one unexpected box would fail all the rows after it.
        prompts.clear();
        session().bPostProcessing = true;
        session().sPostProcessingScript = c.file;
        session().sPostProcessingLanguage = c.language;
        session().sPostProcessingFunction = c.function;
        // The same window is used for every row, so flags left over from the row before would show
        // up here. After "all.js", for example, the next row must find all of its handler flags
        // off again.
        w->ApplySessionToWindow(true);
        // bPPFunctionReturnsValue keeps its value without a user function: read it only with one.
        QString got = flags(w);
        if (!w->state().bHasPPFunction)
            got.remove(QRegularExpression(" ?returns"));
        QString want = c.flags;
        if (!QString(want).contains("function"))
            want.remove(QRegularExpression(" ?returns"));
        // Without a script control the run-last flag is not compared. The rows after "all.js" need
        // this, as that script set RUN_LAST and theirs load no control that could set it anew.
        if (!w->state().PostProcessingScriptHost)
            got.remove(QRegularExpression(" ?runlast"));
        EXPECT_EQ(got, want);
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().value(0).text.toStdString();
        // A control must exist exactly where the row expects flags. This works because each script
        // in the table that loads raises at least one flag; a new row with an empty but valid
        // script would break the rule.
        EXPECT_EQ(w->state().PostProcessingScriptHost != nullptr, QString(c.flags) != "");
    }
    // The switch off, or no name: no control, every flag off.
    session().sPostProcessingScript = "upper.vbs";
    // The script is the one that loaded in the first row, so the switch is the only reason for the
    // missing control.
    session().bPostProcessing = false;
    w->ApplySessionToWindow(true);
    EXPECT_EQ(w->state().PostProcessingScriptHost, nullptr);
    EXPECT_FALSE(w->state().bHasHostSend);
}

// The script sees the window's Host object, its members also by their names alone.
TEST_F(SessionSettingsTest, ScriptSeesTheHostObject)
{
    ASSERT_TRUE(w->state().ScriptHostInterface) << "made by the load";
    session().sSessionName = "probe";
    // The script reports through RUN_LAST, which the apply copies to bPPRunLast. The first half
    // reaches the session through Host, the second through the bare name Session; both must hold
    // for the flag to be True.
    script("host.vbs", "RUN_LAST = (Host.Session.SessionName = \"probe\") And (Session.SessionName = \"probe\")\n");
    session().bPostProcessing = true;
    session().sPostProcessingScript = "host.vbs";
    session().sPostProcessingLanguage = "VBScript";
    w->SessionName = "probe";
    w->ApplySessionToWindow(true);
    EXPECT_TRUE(w->state().bPPRunLast);
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().value(0).text.toStdString();
    // By name, as the shell and scripts call it.
    automation::ObjectRef object = w->automationObject();
    // Calls the method by its text name through the automation object, with the argument wrapped
    // in a Variant. Choosing "none" returns an empty template path.
    EXPECT_EQ(automation::CStr(object->call(u"COLOR_SYNTAX_SELECTION", {automation::Variant(QStringLiteral("none"))})), "");
}

// A compile error gives one critical box and leaves all flags off. Host_Send is declared on the
// line before the faulty "If Then", yet it does not count, since the script fails as a whole.
TEST_F(SessionSettingsTest, ScriptThatDoesNotCompileShowsTheBox)
{
    script("broken.vbs", "Sub Host_Send(d)\nIf Then\nEnd Sub\n");
    session().bPostProcessing = true;
    session().sPostProcessingScript = "broken.vbs";
    session().sPostProcessingLanguage = "VBScript";
    w->ApplySessionToWindow(true);
    EXPECT_EQ(flags(w), "");
    ASSERT_EQ(prompts.shown().size(), 1);
    const auto box = prompts.shown().at(0);
    EXPECT_TRUE(box.text.startsWith("Post Processing Script Error: \r\n\r\n")) << box.text.toStdString();
    // The error number and the line must not start with 0, so a box filled with empty error data
    // would fail. The dot does not match a line feed, so the file name and its line number must
    // stand in one line of the text.
    EXPECT_TRUE(box.text.contains(QRegularExpression("\r\n\r\nError Number: [1-9][0-9]*\r\n\r\n.*broken\\.vbs, line [1-9]")))
        << box.text.toStdString();
    EXPECT_EQ(box.style, ui::vbCritical);
}

// The two failures differ: a missing file leaves no key object, while a file that is no key leaves
// an object whose isLoaded is false. Code that uses objPrivateKey has to check both.
TEST_F(SessionSettingsTest, PrivateKey)
{
    session().PrivateKeyFile = path("missing_key");
    w->ApplySessionToWindow(true);
    EXPECT_EQ(w->state().objPrivateKey, nullptr);
    QFile bad(path("bad_key"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a key\n");
    // Closing writes out the buffered text, so the apply below reads the complete file.
    bad.close();
    session().PrivateKeyFile = bad.fileName();
    w->ApplySessionToWindow(true);
    ASSERT_NE(w->state().objPrivateKey, nullptr);
    EXPECT_FALSE(w->state().objPrivateKey->isLoaded()) << "kept as a failed key";
}

// Settings applied while a serial send is paced: the far end gets every byte once, in order.
TEST_F(SessionSettingsTest, PacingCarriesOverToTheNewTimer)
{
    peers::SocatPtyPair pair;
    QString error;
    ASSERT_TRUE(pair.start(&error)) << error.toStdString();
    frmSession *serial = serialWindow(pair, 5, [](clsSession &s) {
        s.TransmissionsDelayEnabled = true;
        s.TransmissionsCharacterDelay = 1;
    });
    ASSERT_NE(serial, nullptr);
    serial->ApplySessionToWindow(false);
    // The far end is opened raw, so the terminal layer does not translate or hold back bytes, and
    // is then flushed so that only the text sent below is compared.
    const int far = peers::openRawTty(pair.endB());
    ASSERT_GE(far, 0);
    peers::flushTty(far);

    QByteArray text;
    // The letters run from A to Z over and over, 200 in all, so a lost, doubled or swapped byte
    // breaks the sequence. The "#" occurs once, at the end, and tells readUntil where to stop.
    for (int i = 0; i < 200; ++i)
        text += char('A' + i % 26);
    text += '#';
    serial->SendRawData(QString::fromLatin1(text));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(timers->tick(1));
    // The settings are applied twice in mid-send, after 60 and after 120 ticks. The asserted ticks
    // before each show that the timer was still running, so there was something to carry over.
    serial->ApplySessionProperties(serial->objSession);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(timers->tick(1));
    serial->ApplySessionProperties(serial->objSession);
    // Runs until no timer ticks any more. The bound of 400 ends the loop if the pacing timer
    // should never stop, and the comparison below then decides.
    for (int i = 0; i < 400 && timers->tick(1); ++i) {
    }
    EXPECT_EQ(readUntil(far, '#'), text);

    // Pacing switched off drops what waits.
    serial->SendRawData(QStringLiteral("dropped"));
    serial->objSession->TransmissionsDelayEnabled = false;
    serial->ApplySessionProperties(serial->objSession);
    EXPECT_EQ(serial->state().TransmissionTimer, nullptr);
    EXPECT_EQ(serial->transmission().backlogSize(), 0);
    ::close(far);
    // The port is closed here, while pair still holds both ends of the line; pair is destroyed
    // only when the test returns.
    serial->connection().COM().setPortOpen(false);
}

// The template as the line view's language, styles read back by position.
TEST_F(SessionSettingsTest, ColorSyntaxOnTheLineView)
{
    const QString full = colorTemplate("Full.zsf", [](ColorSyntaxSettings &cs) {
        cs.CommentsEnabled = true;
        cs.StartCommentDelimiter = "/*";
        cs.EndCommentDelimiter = "*/";
        // Strings are switched off although a delimiter is given, so the quoted x in the sample
        // text must not get the string style.
        cs.StringsEnabled = false;
        cs.StringDelimeter = "'";
        cs.colors[1] = {0x0000FF, 0x00FF00, true};
        // The last member tells whether the background counts. It is false here, so
        // Words2BackColor reads back as -1, while the true in the entry before gives
        // KeywordBackColor its 0x00FF00.
        cs.colors[2] = {0x00FF00, 0, false};
        cs.colors[5] = {0x808080, 0, false};
        // The number beside each word is its group. Groups 1, 2 and 3 become the Keyword, Word2
        // and Word3 styles; 0 and 4 have no style and leave the word as plain text.
        cs.commands[1] = {"show", 1};
        cs.commands[2] = {"ip", 2};
        cs.commands[3] = {"zero", 0};
        cs.commands[4] = {"four", 4};
        cs.commands[5] = {"late", 3};
    });
    // Word 3 empty in the file (the writer skips empty words: made by hand).
    const QString gap = colorTemplate("Gap.zsf", [](ColorSyntaxSettings &cs) {
        cs.commands[1] = {"aa", 1};
        cs.commands[2] = {"bb", 2};
        // GAP is a marker that is cut out of the saved file below. The "dd" after it is in a valid
        // group, so only the end of the list at the empty word can leave it unstyled.
        cs.commands[3] = {"GAP", 3};
        cs.commands[4] = {"dd", 3};
    });
    {
        QFile f(gap);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        f.close();
        // If the writer stored words in another form, the replacement would change nothing and the
        // test would fail much later with a misleading message.
        ASSERT_TRUE(xml.contains(">GAP<"));
        xml.replace(">GAP<", "><");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    }
    // The template names no color for numbers and operators; they take the session's foreground.
    // It is set before the choice, because the colors are handed over when the template is
    // applied.
    session().lForegroundColor = 0x123456;
    EXPECT_EQ(w->COLOR_SYNTAX_SELECTION(full), full);
    EXPECT_EQ(session().sSessionColorFile, full);
    LineViewControl &rt = *w->RT();
    EXPECT_TRUE(rt.colorHighlighting());
    EXPECT_EQ(rt.language(), "Full");
    EXPECT_EQ(rt.color(LineViewControl::KeywordColor), 0x0000FF);
    EXPECT_EQ(rt.color(LineViewControl::KeywordBackColor), 0x00FF00);
    EXPECT_EQ(rt.color(LineViewControl::Words2BackColor), -1);
    EXPECT_EQ(rt.color(LineViewControl::NumberColor), 0x123456);
    EXPECT_EQ(rt.color(LineViewControl::OperatorColor), 0x123456);
    // Columns used below: show 0, ip 5, zero 8, four 13, late 18. Column 24 is the x between the
    // quotes, and 32 is the blank after the comment's opening mark, which already belongs to the
    // comment.
    rt.setText("show ip zero four late 'x' 12 /* c */");
    EXPECT_EQ(styleAt(w, 0, 0), LineViewLexer::Keyword);
    EXPECT_EQ(styleAt(w, 0, 5), LineViewLexer::Word2);
    EXPECT_EQ(styleAt(w, 0, 8), LineViewLexer::Text) << "group 0";
    EXPECT_EQ(styleAt(w, 0, 13), LineViewLexer::Text) << "group 4";
    EXPECT_EQ(styleAt(w, 0, 18), LineViewLexer::Word3);
    EXPECT_NE(styleAt(w, 0, 24), LineViewLexer::String) << "strings off";
    EXPECT_EQ(styleAt(w, 0, 32), LineViewLexer::Comment);

    w->COLOR_SYNTAX_SELECTION(gap);
    rt.setText("aa bb dd");
    EXPECT_EQ(styleAt(w, 0, 0), LineViewLexer::Keyword);
    EXPECT_EQ(styleAt(w, 0, 3), LineViewLexer::Word2);
    EXPECT_EQ(styleAt(w, 0, 6), LineViewLexer::Text) << "the list ends at the empty word 3";

    // An unreadable template: highlighting off, the choice kept.
    QFile bad(path("Config/Bad.zsf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<root><header>");
    bad.close();
    prompts.clear();
    // The method returns the template in effect, not the one asked for: the failed choice gives
    // back gap, which was chosen just before.
    EXPECT_EQ(w->COLOR_SYNTAX_SELECTION(bad.fileName()), gap);
    EXPECT_FALSE(rt.colorHighlighting());
    EXPECT_FALSE(prompts.shown().isEmpty()) << "the reader's own box";
}

// The check marks of both menus follow the window's template.
TEST_F(SessionSettingsTest, ColorSyntaxChecks)
{
    const QString a = colorTemplate("a.zsf", [](ColorSyntaxSettings &cs) { cs.commands[1] = {"x", 1}; });
    // The template is saved before either menu is built, so it appears as colorsyntax1. The
    // entry's tag holds the full path, and the marks are set by comparing with it.
    RebuildColorSyntaxMenu(*mainBar->band("popSyntaxColor"));
    w->RebuildSessionColorSyntaxMenu();
    CommandBar &own = *w->widgets().abSession;
    ASSERT_EQ(own.tool("popSyntaxColor", "colorsyntax1")->tag().toString(), a);

    w->COLOR_SYNTAX_SELECTION(a);
    EXPECT_TRUE(checked(*mainBar, "colorsyntax1"));
    EXPECT_TRUE(checked(own, "colorsyntax1"));
    EXPECT_FALSE(checked(own, "cs_none"));

    w->COLOR_SYNTAX_SELECTION("none");
    EXPECT_EQ(session().sSessionColorFile, "");
    EXPECT_FALSE(w->RT()->colorHighlighting());
    EXPECT_TRUE(checked(*mainBar, "cs_none"));
    EXPECT_TRUE(checked(own, "cs_none"));
    EXPECT_FALSE(checked(own, "colorsyntax1"));

    // An empty text only sets the marks: after another window moved them, they come back.
    session().sSessionColorFile = a;
    // Clears only the mark in the main menu, as a switch to another window would, and leaves the
    // session's choice alone.
    mainBar->tool("popSyntaxColor", "colorsyntax1")->setChecked(false);
    EXPECT_EQ(w->COLOR_SYNTAX_SELECTION(QString()), a);
    EXPECT_TRUE(checked(*mainBar, "colorsyntax1"));
    EXPECT_FALSE(w->RT()->colorHighlighting()) << "nothing applied";
    // Paths compare exactly.
    session().sSessionColorFile = a.toUpper();
    w->COLOR_SYNTAX_SELECTION(QString());
    EXPECT_TRUE(checked(*mainBar, "cs_none"));
}

// After a template is saved: a window that uses it applies it silently, the active window
// that does not is asked, a background one is left alone.
TEST_F(SessionSettingsTest, SavedTemplateReappliedOrOffered)
{
    const QString saved = colorTemplate("saved.zsf", [](ColorSyntaxSettings &cs) { cs.commands[1] = {"x", 1}; });
    const QString other = colorTemplate("other.zsf", [](ColorSyntaxSettings &cs) { cs.commands[1] = {"y", 1}; });
    frmSession *user = openWindow([](clsSession &) {});
    frmSession *background = openWindow([](clsSession &) {});
    frmSession *active = openWindow([](clsSession &) {});
    // The numbers are set by hand so that ActiveTerminalSession can single out one window: 13
    // makes the last one active, and the other two are background windows.
    user->DocumentID = 11;
    background->DocumentID = 12;
    active->DocumentID = 13;
    user->COLOR_SYNTAX_SELECTION(saved);
    background->COLOR_SYNTAX_SELECTION(other);
    // Highlighting is switched off behind the session's back. The window still names the saved
    // template, so seeing it on again proves that the template was applied anew.
    user->RT()->setColorHighlighting(false);
    DocumentRegistry.ActiveTerminalSession = 13;
    prompts.clear();

    prompts.answerMessage(ui::vbYes);
    for (frmSession *f : {user, background, active})
        f->RebuildSessionColorSyntaxMenu(saved);
    // One box for three windows: the user of the template and the background window must not ask,
    // though a Yes was ready for any question.
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).title, "Apply Color Syntax Template");
    EXPECT_EQ(prompts.shown().at(0).text, "Do you want to apply this new or updated color \r\nsyntax template to this "
                                          "active terminal session window?");
    EXPECT_EQ(prompts.shown().at(0).style, ui::vbQuestion | ui::vbYesNo);
    EXPECT_TRUE(user->RT()->colorHighlighting()) << "re-applied without a question";
    EXPECT_EQ(background->objSession->sSessionColorFile, other);
    EXPECT_EQ(active->objSession->sSessionColorFile, saved);

    // No: nothing changes.
    active->objSession->sSessionColorFile.clear();
    prompts.answerMessage(ui::vbNo);
    active->RebuildSessionColorSyntaxMenu(saved);
    EXPECT_EQ(active->objSession->sSessionColorFile, "");
    // The registry outlives the test, and these windows do not, so no later test may find 13 as
    // the active session.
    DocumentRegistry.ActiveTerminalSession = 0;
}

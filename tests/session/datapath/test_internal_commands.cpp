/*
 * Feeds colon commands to a session window, nearly always through SendData, and checks what each
 * one leaves behind: bytes at the peer, text in the view, window and preference state, timers,
 * message boxes, opened addresses or a started program. The fixture supplies the window and the
 * recorders these checks read, such as prompts, slept, arranged and urls. Reading sent() also uses
 * up what it returns, so each check sees only the bytes since the one before. Time is simulated: a
 * pause ends when a test ticks the timers, not when the clock moves.
 */
#include "tests/session/datapath/ScriptingFixture.h"

#include "platform/bars/CommandBand.h"
#include "session/datapath/frmLogOptions.h"
#include "tools/library/MacroTableArray.h"

#include <QPushButton>
#include <QTimer>

#include <QFileInfo>

namespace {

// The listing, line for line.
const char *const kListing =
    "\r\n"
    "---------------------------------------------------------------------\r\n"
    "- ZELMOR: Internal Command Listing                                  -\r\n"
    "---------------------------------------------------------------------\r\n"
    "- cls                    : clear screen                             -\r\n"
    "- :help                  : display internal command listing         -\r\n"
    "- :?                     : display internal command listing         -\r\n"
    "- :d                     : disconnect session                       -\r\n"
    "- :c                     : connect session                          -\r\n"
    "- :rc                    : disconnect, then reconnect session       -\r\n"
    "- :t                     : toggle connection state                  -\r\n"
    "- :reboot                : reboot session                           -\r\n"
    "- :echo <on|off>         : enable/disable local echo                -\r\n"
    "- :log                   : toggle session data logging on/off       -\r\n"
    "- :log:<logfile>         : start logging data to specified log file -\r\n"
    "- :macro:<macro #>       : execute a macro by macro number          -\r\n"
    "- :tileh                 : tile windows horizontally                -\r\n"
    "- :tilev                 : tile windows vertically                  -\r\n"
    "- :cascade               : cascade windows                          -\r\n"
    "- :maximize              : maximize session window                  -\r\n"
    "- :minimize              : minimize session window                  -\r\n"
    "- :properties            : edit session properties                  -\r\n"
    "- :launch:<filename>     : launch a file                            -\r\n"
    "- :web                   : open web browser to current address      -\r\n"
    "- :web:<address>         : open web browser to speficied address    -\r\n"
    "- :close                 : close session                            -\r\n"
    "- :closeall              : close all open sessions                  -\r\n"
    "- :exit                  : exit program                             -\r\n"
    "- :about                 : display about dialog                     -\r\n"
    "- :helpfile              : display Zelmor's help file               -\r\n"
    "- :break                 : send BREAK signal to RS232 session       -\r\n"
    "- :p:<milliseconds>      : pause remaining commands (non-blocking)  -\r\n"
    "- :s:<milliseconds>      : sleep remaining commands (blocking)      -\r\n"
    "- :@<script.function>    : execute VBScript method in script file   -\r\n"
    "- :!<script.function>    : execute method in post processing script -\r\n"
    "- :=<scipt code>         : execute VBScript code                    -\r\n"
    "- :txtextfile:<filename> : transmit text file (ASCII) content by line -\r\n"
    "- :txrawfile:<filename>  : transmit raw file (BINARY) content       -\r\n"
    "---------------------------------------------------------------------\r\n";

} // namespace

class InternalCommandsTest : public ScriptingFixture
{
};

// What goes to the peer: commands that are not internal ones go out as text, script
// results are sent, and commands that act send nothing.
TEST_F(InternalCommandsTest, WhatReachesThePeer)
{
    // The script has top-level code and no function, so ":@tools" has an effect simply by being
    // loaded. Its Host.Post writes to the view and not to the peer, which is why the row expects
    // no bytes and the text is looked for in the view after the loop.
    writeScript("tools.vbs", "Host.Post \"tools ran\"\r\n");
    // The macro table outlives the test, so it is emptied here and again at the end; otherwise
    // entries would carry over between tests.
    MacroTable.clear();
    MacroTable[3].command = "third";
    MacroTable[50].command = "fiftieth";
    // Each row pairs a typed line with the exact bytes the peer must get. Text and results gain a
    // CR LF: ":=1+1" is evaluated and arrives as "2\r\n", while an Empty result sends not even the
    // line end.
    const struct {
        const char *line;
        QByteArray peer;
    } cases[] = {
        {":c ", ":c \r\n"},           // whole commands match exactly
        {":echo  on", ":echo  on\r\n"},
        {":foo", ":foo\r\n"},
        {":", ":\r\n"},
        {":=1+1", "2\r\n"},
        {":=Empty", ""},
        {":=1 +", ""},               // a syntax error: the box, nothing sent
        {":@tools", ""},              // the file runs, no function: nothing sent
        {":@missing.F", ""},
        {":macro:3", "third\r\n"},
        {":MACRO:50", "fiftieth\r\n"},
        {":macro:abc", ""},
        {":macro:0", ""},
        {":macro:-3", ""},
        {":macro:60", ""},
        {":macro:99999999999999999999", ""},
        {":s:-5", ""},
        {":!anything", ""},           // no post-processing script: nothing
    };
    // The rows share one window and run in order, so bytes left over from one row would show up as
    // a mismatch in the next.
    for (const auto &c : cases) {
        w->SendData(QString::fromLatin1(c.line));
        EXPECT_EQ(sent(), c.peer) << c.line;
    }
    EXPECT_TRUE(viewText().contains("tools ran"));
    EXPECT_TRUE(slept.isEmpty()) << "a negative sleep sleeps not at all";
    ASSERT_FALSE(prompts.shown().isEmpty());
    // Only the last box is looked at, so a row added to the table that raises a box with another
    // title after the script errors would fail here.
    EXPECT_EQ(prompts.lastMessage().title, "Scripting Error");
    MacroTable.clear();
}

// Covers commands whose effect is on the window, its session or the main window. Mixed-case
// spellings are used along the way to show that command names and their on/off argument ignore
// case.
TEST_F(InternalCommandsTest, ConnectionEchoAndArrangement)
{
    w->SendData(":d");
    EXPECT_EQ(w->state().cnConnectionState, 0);
    // Counted after the disconnect, so only a new connection can raise the number. Connecting
    // finishes on the event loop, hence the wait.
    const int before = peer.clients();
    w->SendData(":C");
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clients() > before; }, 5000)) << "matching ignores case";

    // Starts from off, so that the command has to change the setting for the check to pass.
    session().bLocalEcho = false;
    w->SendData(":ECHO ON");
    EXPECT_TRUE(session().bLocalEcho);
    w->SendData(":echo off");
    EXPECT_FALSE(session().bLocalEcho);

    // The same number is expected twice: in the request to arrange the windows and in the
    // preference that remembers the last arrangement.
    const struct {
        const char *command;
        qint32 arrangement;
    } arrangements[] = {{":tileh", 1}, {":tilev", 2}, {":cascade", 3}};
    for (const auto &a : arrangements) {
        arranged.clear();
        w->SendData(a.command);
        EXPECT_EQ(arranged, QList<qint32>{a.arrangement}) << a.command;
        EXPECT_EQ(objPreferences.LastKnownResize, a.arrangement) << a.command;
    }
    w->SendData(":maximize");
    EXPECT_EQ(w->WindowState(), 2);
    w->SendData(":minimize");
    EXPECT_EQ(w->WindowState(), 1);

    int closes = 0;
    // A counter takes the place of closing the main window, so ":exit" can be observed while the
    // test goes on.
    sessionWindowServices().CloseMainWindow = [&] { ++closes; };
    w->SendData(":exit");
    EXPECT_EQ(closes, 1);
}

// The macro command checks its entry among every tool of the macro menu but the last two.
TEST_F(InternalCommandsTest, MacroMenuChecks)
{
    // The menu is rebuilt with five tools, which leaves the first three within the command's reach
    // and "macroeditor" and "macro3x" outside it.
    CommandBand *popMacro = mainBar->band("popMacro");
    popMacro->tools().clear();
    for (const char *key : {"macro1", "macro2", "macro3", "macroeditor", "macro3x"})
        popMacro->tools().add(QString::fromLatin1(key), QString::fromLatin1(key));
    // Checked beforehand so that it would lose its check if the command went through the whole
    // menu.
    popMacro->tools().item("macro3x")->setChecked(true);
    const auto checked = [&] {
        QStringList on;
        for (int i = 0; i < popMacro->tools().count(); ++i)
            if (popMacro->tools().item(i)->checked())
                on.append(popMacro->tools().item(i)->key());
        return on;
    };
    w->SendData(":macro:3");
    EXPECT_EQ(checked(), (QStringList{"macro3", "macro3x"})) << "the last two tools are left alone";
    // The number is rounded before it is matched, with a half going to the even neighbour: 2.5
    // gives 2, so the check moves from macro3 to macro2.
    w->SendData(":macro:2.5");
    EXPECT_EQ(checked(), (QStringList{"macro2", "macro3x"})) << "halves go to the even number";
    // No tool matches 60, yet the earlier check on macro2 is still cleared; a number without an
    // entry leaves the first three tools unchecked.
    w->SendData(":macro:60");
    EXPECT_EQ(checked(), QStringList{"macro3x"});
    w->SendData(":macro:0");
    EXPECT_EQ(checked(), QStringList{"macro3x"});
    sent();
}

// A pause parks the rest of the line on the pause timer and blocks nothing; a sleep asks
// the window's sleeper and goes on with the line.
TEST_F(InternalCommandsTest, PauseAndSleep)
{
    // The line is split at semicolons: "a" goes out at once, the pause arms the timer with 500,
    // and "b" stays behind until the tick below.
    w->SendData("a;:p:500;b");
    EXPECT_EQ(sent(), "a\r\n");
    clsTimer &pause = w->timers().tmrPauseCommands;
    EXPECT_TRUE(pause.Enabled());
    EXPECT_EQ(pause.Interval(), 500);
    ASSERT_TRUE(timers->tick(500));
    EXPECT_EQ(sent(), "b\r\n");
    EXPECT_TRUE(slept.isEmpty());

    // The fixture's sleeper only notes the length asked for, so both parts have gone out by the
    // next check.
    w->SendData("a;:s:500;b");
    EXPECT_EQ(sent(), "a\r\nb\r\n");
    EXPECT_EQ(slept, QList<int>{500});
}

// The view is emptied before each spelling of the help command, so the whole text can be compared,
// and the peer must get none of it.
TEST_F(InternalCommandsTest, ListingAndLogging)
{
    w->widgets().RT->setText(QByteArray());
    w->SendData(":help");
    // The view keeps its lines with line feeds.
    const QString listing = QString::fromLatin1(kListing).replace("\r\n", "\n");
    EXPECT_EQ(viewText(), listing);
    w->widgets().RT->setText(QByteArray());
    w->SendData(":?");
    EXPECT_EQ(viewText(), listing);
    EXPECT_EQ(sent(), "");

    int dialogs = 0;
    // The hook presses Cancel as the dialog is shown, so nobody has to answer it. It refers to the
    // local counter and is therefore removed before the test returns.
    frmLogOptions::setShowHook([&](frmLogOptions &d) {
        ++dialogs;
        d.cmdCancel->click();
    });
    w->SendData(":log:");
    EXPECT_EQ(dialogs, 1) << "logging on without a file asks for one";
    frmLogOptions::setShowHook(nullptr);
}

TEST_F(InternalCommandsTest, TextFileGoesOutWhole)
{
    // The simulated timers move only when ticked, and the test is busy inside SendData while the
    // file goes out. A real 1 ms timer ticks them whenever events are processed there, letting the
    // transfer's waits run out.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        timers->tick(100);
        timers->tick(500);
    });
    ticker.start(1);
    const QString file = writeFile("lines.txt", "one\r\ntwo\r\nthree\r\n");
    w->SendData(":txtextfile:" + file);
    ticker.stop();
    EXPECT_EQ(sent(), "one\r\ntwo\r\nthree\r\n");
}

// Web addresses open only as http or https; nothing of a command reaches a shell.
TEST_F(InternalCommandsTest, WebAndLaunch)
{
    session().sHost = QStringLiteral("example.org");
    w->SendData(":web");
    w->SendData(":web:https://example.net/a?b=1");
    w->SendData(":web:file:///etc/passwd");
    w->SendData(":web:javascript:alert(1)");
    session().sHost = QStringLiteral("example.org;touch x");
    w->SendData(":web");
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl("http://example.org"), QUrl("https://example.net/a?b=1")}));

    // A program that records its arguments and working folder.
    const QString record = dir.path() + "/record.txt";
    // Writes each argument on a line of its own, then the folder it was started in, so the record
    // shows exactly where the command line was divided.
    const QString program = writeFile("recorder", "#!/bin/sh\nprintf '%s\\n' \"$@\" \"$(pwd)\" > \"" + record.toUtf8()
                                                      + "\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Called directly because SendData would split the line at the semicolon, and ":LAUNCH:" would
    // never see the rest.
    ExecuteInternalCommand({w->core(), *w, *w, *w, *w, *w, *w, *w, *w}, ":LAUNCH:" + program + " one ;touch x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(record).size() > 0; }, 5000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // " one ;touch x" is divided at the spaces into "one", ";touch" and "x", and the working
    // folder is the program's own. A shell would have ended the command at the semicolon and
    // created a file "x", which the next two checks look for in both possible folders.
    EXPECT_EQ(f.readAll(), "one\n;touch\nx\n" + dir.path().toUtf8() + "\n");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x"));
    EXPECT_FALSE(QFileInfo::exists("x"));
    EXPECT_EQ(sent(), "");
}

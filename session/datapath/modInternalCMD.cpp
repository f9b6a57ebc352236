/*
 * Runs the colon commands of a session. A command is looked up first in a table of whole commands,
 * then in a table of prefixes whose remainder becomes the argument; text that matches neither is
 * sent to the session as it stands. The table entries are small functions that act through the
 * ports they are given, or through the program-wide document and window services. Actions run
 * inside sessionStep, so that a failing one does not carry its error to the caller. The command
 * listing is a separate fixed text.
 */
#include "session/datapath/modInternalCMD.h"

#include "documents/DocumentServices.h"
#include "documents/modInterface.h"
#include "documents/modOpen.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsLogger.h"
#include "foundation/modTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/script/UserWait.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/clsScriptMgr.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionWindowServices.h"
#include "tools/library/MacroTableArray.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The number at the front of a text, to the nearest whole number (halves to even), held
// as a 32-bit signed integer; a text without a number reads as 0.
qint32 leadingWholeNumber(const QString &text)
{
    double value = 0;
    try {
        // Halves go to the even neighbour in the default rounding mode: "2.5" gives 2 and "3.5"
        // gives 4. An exception from the parsing ends as 0 too.
        value = std::nearbyint(automation::leadingNumber(text));
    } catch (...) {
        return 0;
    }
    // NaN has to go first, since it fails both range comparisons below and would reach the cast,
    // which is undefined for it. The two limits guard the same cast: "3000000000" becomes
    // 2147483647.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

// The result can be empty, so callers test it before reading a setting.
SessionRef settings(const InternalCommandPorts &w)
{
    return w.core.session();
}

// A web address for the desktop's browser: a text without a scheme is taken as an http
// address; only http and https addresses with a host open, anything else is refused.
void openWebAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString address =
        trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        objLogger.dbug(QStringLiteral("Internal command: web address refused: ") + text);
        return;
    }
    QDesktopServices::openUrl(url);
}

// The program's help, an HTML file of the shipped files; none shipped opens nothing.
void openHelpFile()
{
    const QString path = ProgramLocations::sharedFilesDirectory() + QStringLiteral("/ZelmorHelp.html");
    if (!QFileInfo(path).isFile()) {
        objLogger.dbug(QStringLiteral("Internal command: no help file at ") + path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The arranging and the saving of the choice are separate steps, so the preference is stored even
// when the arranging fails or no arrange service is set.
void arrange(const InternalCommandPorts &w, qint32 arrangement)
{
    sessionStep(w.core, [&] {
        if (const auto &arrangeWindows = documentServices().arrange)
            arrangeWindows(arrangement);
    });
    sessionStep(w.core, [&] { objPreferences.LastKnownResize = qint16(arrangement); });
}

// Marks the macro's tool in the popMacro band and then sends the macro's command. Zero, a negative
// number or a text without a number does nothing.
void playMacro(const InternalCommandPorts &w, const QString &rest)
{
    const qint32 n = leadingWholeNumber(rest);
    if (n <= 0)
        return;
    sessionStep(w.core, [&] {
        CommandBand *popMacro = documentServices().mainMenu.findBand(QStringLiteral("popMacro"));
        // This return leaves just the lambda: without the band no tool is marked, but the macro
        // below is still sent.
        if (!popMacro)
            return;
        const QString name = QStringLiteral("macro") + QString::number(n);
        const int count = popMacro->tools().count();
        // The last two tools of the band keep their state; with 12 tools, indexes 0 to 9 are
        // visited. Setting each of them to the result of the comparison also clears the mark of
        // the macro chosen before.
        for (int i = 0; i < count - 2; ++i) {
            CommandTool *tool = popMacro->tools().item(i);
            tool->setChecked(tool->key() == name);
        }
    });
    // The bound keeps the index inside the macro table. A number above kSlots has already cleared
    // the marks by now, unless a tool has that key, but sends nothing.
    if (n <= MacroTableArray::kSlots)
        sessionStep(w.core, [&] { w.sendPort.SendData(MacroTable[n].command, false, false); });
}

// Sends what a script call returned as if it were a command text; an empty result sends nothing,
// not even a line end.
void sendResult(const InternalCommandPorts &w, const QString &result)
{
    if (!result.isEmpty())
        w.sendPort.SendData(result, false, false);
}

// Holds up the caller until the sleep returns, unlike pauseFor. A negative number is ignored,
// while a text without a number sleeps for 0 ms. The wait object must stay in scope across the
// sleep, because its lifetime is what covers the waiting time.
void sleepFor(const InternalCommandPorts &w, const QString &rest)
{
    const qint32 ms = leadingWholeNumber(rest);
    if (ms < 0)
        return;
    // A script's time limit stands still while the line sleeps as it asked.
    script::UserWait wait;
    w.sendPort.sleep(ms);
}

// Returns at once and leaves the waiting to the window's timer. The caller learns through the flag
// that it has to hold back its remaining commands, and the flag is set first so that it stands
// even if the timer step fails.
void pauseFor(const InternalCommandPorts &w, const QString &rest, bool *pause)
{
    if (pause)
        *pause = true;
    const qint32 ms = leadingWholeNumber(rest);
    clsTimer &timer = w.core.timers().tmrPauseCommands;
    // ":p:500" sets 500 ms, while ":p:0" and ":p:abc" both get the shortest period, so the timer
    // still fires and the pause can end.
    timer.setInterval(ms > 0 ? ms : modTimer::ShortestPeriod);
    timer.setEnabled(true);
}

// One row of the exact-match table. The text must be written in lower case, because the typed
// command is lower-cased before the comparison. The lambdas in the table capture nothing, which is
// what lets them convert to this plain function pointer.
struct WholeCommand {
    const char *text;
    void (*run)(const InternalCommandPorts &w);
};

// Matching covers the full text, so ":log" here does not catch ":log:name", which belongs to the
// prefix table. The space in ":echo on" is part of the text: with two spaces the command matches
// nothing and is sent to the session.
const WholeCommand kWholeCommands[] = {
    {":cls", [](const InternalCommandPorts &w) { w.display.CLEAR_DATA(); }},
    {":d", [](const InternalCommandPorts &w) { w.link.CONNECTION_STATE(0); }},
    {":c", [](const InternalCommandPorts &w) { w.link.CONNECTION_STATE(1); }},
    {":t", [](const InternalCommandPorts &w) { w.link.CONNECTION_STATE(5); }},
    {":close", [](const InternalCommandPorts &w) { w.window.ExitSession(); }},
    {":properties", [](const InternalCommandPorts &w) { w.window.OpenSessionProperties(); }},
    {":exit",
     [](const InternalCommandPorts &) {
         if (const auto &close = sessionWindowServices().CloseMainWindow)
             close();
     }},
    {":closeall", [](const InternalCommandPorts &) { CloseAllDocuments(); }},
    {":?", [](const InternalCommandPorts &w) { ShowInternalCommandListing(w); }},
    {":help", [](const InternalCommandPorts &w) { ShowInternalCommandListing(w); }},
    {":about",
     [](const InternalCommandPorts &) {
         if (const auto &about = documentServices().showAbout)
             about();
     }},
    {":tileh", [](const InternalCommandPorts &w) { arrange(w, 1); }},
    {":tilev", [](const InternalCommandPorts &w) { arrange(w, 2); }},
    {":cascade", [](const InternalCommandPorts &w) { arrange(w, 3); }},
    {":maximize", [](const InternalCommandPorts &w) { w.core.document().setWindowState(2); }},
    {":minimize", [](const InternalCommandPorts &w) { w.core.document().setWindowState(1); }},
    {":reboot", [](const InternalCommandPorts &w) { w.reconnect.InitiateReboot(); }},
    {":rc", [](const InternalCommandPorts &w) { w.reconnect.InitiateReconnect(); }},
    {":log",
     [](const InternalCommandPorts &w) {
         // Without session settings the log call still goes ahead, with an empty file name.
         const SessionRef s = settings(w);
         w.log.LOG_DATA_TO_FILE(2, s ? s->sLogFile : QString());
     }},
    {":web",
     [](const InternalCommandPorts &w) {
         const SessionRef s = settings(w);
         if (s)
             openWebAddress(s->sHost);
     }},
    {":helpfile", [](const InternalCommandPorts &) { openHelpFile(); }},
    {":break", [](const InternalCommandPorts &w) { w.sendPort.BreakSignal(150); }},
    {":echo on", [](const InternalCommandPorts &w) { w.status.LOCAL_ECHO(1); }},
    {":echo off", [](const InternalCommandPorts &w) { w.status.LOCAL_ECHO(0); }},
};

using PrefixAction = void (*)(const InternalCommandPorts &w, const QString &rest, bool *pause);

// One row of the prefix table. The prefix must be in lower case and include its closing mark,
// since its length decides where the argument begins.
struct PrefixCommand {
    const char *prefix;
    PrefixAction run;
};

// The first matching row wins. No prefix here begins another one, so the order does not matter
// now: ":pause:" is not caught by ":p:", as its third character differs. A new prefix that begins
// a longer one would have to stand after it.
const PrefixCommand kPrefixCommands[] = {
    {":launch:", [](const InternalCommandPorts &, const QString &rest, bool *) { RunCommandLine(rest, 1); }},
    {":macro:", [](const InternalCommandPorts &w, const QString &rest, bool *) { playMacro(w, rest); }},
    {":log:", [](const InternalCommandPorts &w, const QString &rest, bool *) { w.log.LOG_DATA_TO_FILE(1, rest); }},
    {":!", [](const InternalCommandPorts &w, const QString &rest, bool *) { w.script.ExecuteScriptStatement(rest); }},
    {":@",
     [](const InternalCommandPorts &w, const QString &rest, bool *) {
         // Both this row and ":=" send the returned text to the session, whereas ":!" sends
         // nothing back from here.
         sendResult(w, objScriptMgr().FunctionCall(rest, w.core.state().ScriptHostInterface));
     }},
    {":=",
     [](const InternalCommandPorts &w, const QString &rest, bool *) {
         sendResult(w, objScriptMgr().ExecuteStatement(rest, w.core.state().ScriptHostInterface));
     }},
    {":web:", [](const InternalCommandPorts &, const QString &rest, bool *) { openWebAddress(rest); }},
    {":s:", [](const InternalCommandPorts &w, const QString &rest, bool *) { sleepFor(w, rest); }},
    {":p:", [](const InternalCommandPorts &w, const QString &rest, bool *pause) { pauseFor(w, rest, pause); }},
    {":pause:", [](const InternalCommandPorts &w, const QString &rest, bool *pause) { pauseFor(w, rest, pause); }},
    {":txtextfile:", [](const InternalCommandPorts &w, const QString &rest, bool *) { w.sendPort.TransmitTextFile(rest, true); }},
    {":txrawfile:", [](const InternalCommandPorts &w, const QString &rest, bool *) { w.sendPort.TransmitRawFile(rest, true); }},
};

// This text is not built from the two tables, so a command added there needs its own row here.
const char *const kListing[] = {
    "---------------------------------------------------------------------",
    "- ZELMOR: Internal Command Listing                                  -",
    "---------------------------------------------------------------------",
    "- cls                    : clear screen                             -",
    "- :help                  : display internal command listing         -",
    "- :?                     : display internal command listing         -",
    "- :d                     : disconnect session                       -",
    "- :c                     : connect session                          -",
    "- :rc                    : disconnect, then reconnect session       -",
    "- :t                     : toggle connection state                  -",
    "- :reboot                : reboot session                           -",
    "- :echo <on|off>         : enable/disable local echo                -",
    "- :log                   : toggle session data logging on/off       -",
    "- :log:<logfile>         : start logging data to specified log file -",
    "- :macro:<macro #>       : execute a macro by macro number          -",
    "- :tileh                 : tile windows horizontally                -",
    "- :tilev                 : tile windows vertically                  -",
    "- :cascade               : cascade windows                          -",
    "- :maximize              : maximize session window                  -",
    "- :minimize              : minimize session window                  -",
    "- :properties            : edit session properties                  -",
    "- :launch:<filename>     : launch a file                            -",
    "- :web                   : open web browser to current address      -",
    "- :web:<address>         : open web browser to speficied address    -",
    "- :close                 : close session                            -",
    "- :closeall              : close all open sessions                  -",
    "- :exit                  : exit program                             -",
    "- :about                 : display about dialog                     -",
    "- :helpfile              : display Zelmor's help file               -",
    "- :break                 : send BREAK signal to RS232 session       -",
    "- :p:<milliseconds>      : pause remaining commands (non-blocking)  -",
    "- :s:<milliseconds>      : sleep remaining commands (blocking)      -",
    "- :@<script.function>    : execute VBScript method in script file   -",
    "- :!<script.function>    : execute method in post processing script -",
    "- :=<scipt code>         : execute VBScript code                    -",
    "- :txtextfile:<filename> : transmit text file (ASCII) content by line -",
    "- :txrawfile:<filename>  : transmit raw file (BINARY) content       -",
    "---------------------------------------------------------------------",
};

} // namespace

// Whole commands are tried before prefixes, and at most one entry runs. For example,
// ":LOG:C:\Data\A.txt" equals no whole command, matches the prefix ":log:" and passes on
// "C:\Data\A.txt".
void ExecuteInternalCommand(const InternalCommandPorts &session, const QString &command, bool *pause)
{
    const QString lower = command.toLower();
    for (const WholeCommand &c : kWholeCommands) {
        if (lower == QLatin1String(c.text)) {
            sessionStep(session.core, [&] { c.run(session); });
            return;
        }
    }
    for (const PrefixCommand &c : kPrefixCommands) {
        const QLatin1String prefix(c.prefix);
        if (lower.startsWith(prefix)) {
            // The argument is cut from the text as typed, not from the lower-cased copy, because
            // file names, addresses and script code can depend on case.
            const QString rest = command.mid(prefix.size());
            sessionStep(session.core, [&] { c.run(session, rest, pause); });
            return;
        }
    }
    // A mistyped command also ends up here: ":cls" with a trailing space equals no entry and is
    // sent to the session.
    sessionStep(session.core, [&] { session.sendPort.txData(command, false, false); });
}

void ShowInternalCommandListing(const InternalCommandPorts &session)
{
    // The leading line break starts the listing on a fresh line even when the cursor stands in the
    // middle of one. The rows are joined first and posted in a single call.
    QByteArray text = QByteArrayLiteral("\r\n");
    for (const char *line : kListing)
        text += QByteArray(line) + QByteArrayLiteral("\r\n");
    sessionStep(session.core, [&] { session.display.PostData(text); });
}

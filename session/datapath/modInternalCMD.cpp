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
#include "session/datapath/SessionSend.h"
#include "session/datapath/clsScriptMgr.h"
#include "model/clsSession.h"
#include "session/window/SessionSteps.h"
#include "session/window/SessionWindowServices.h"
#include "session/window/frmSession.h"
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
        value = std::nearbyint(automation::leadingNumber(text));
    } catch (...) {
        return 0;
    }
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

SessionRef settings(frmSession &w)
{
    return w.objSession;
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

void arrange(frmSession &w, qint32 arrangement)
{
    sessionStep(w, [&] {
        if (const auto &arrangeWindows = documentServices().arrange)
            arrangeWindows(arrangement);
    });
    sessionStep(w, [&] { objPreferences.LastKnownResize = qint16(arrangement); });
}

void playMacro(frmSession &w, const QString &rest)
{
    const qint32 n = leadingWholeNumber(rest);
    if (n <= 0)
        return;
    sessionStep(w, [&] {
        CommandBand *popMacro = documentServices().mainMenu.findBand(QStringLiteral("popMacro"));
        if (!popMacro)
            return;
        const QString name = QStringLiteral("macro") + QString::number(n);
        const int count = popMacro->tools().count();
        for (int i = 0; i < count - 2; ++i) {
            CommandTool *tool = popMacro->tools().item(i);
            tool->setChecked(tool->key() == name);
        }
    });
    if (n <= MacroTableArray::kSlots)
        sessionStep(w, [&] { w.SendData(MacroTable[n].command, false, false); });
}

void sendResult(frmSession &w, const QString &result)
{
    if (!result.isEmpty())
        w.SendData(result, false, false);
}

void sleepFor(frmSession &w, const QString &rest)
{
    const qint32 ms = leadingWholeNumber(rest);
    if (ms < 0)
        return;
    // A script's time limit stands still while the line sleeps as it asked.
    script::UserWait wait;
    w.sendPart().sleep(ms);
}

void pauseFor(frmSession &w, const QString &rest, bool *pause)
{
    if (pause)
        *pause = true;
    const qint32 ms = leadingWholeNumber(rest);
    clsTimer &timer = w.timers().tmrPauseCommands;
    timer.setInterval(ms > 0 ? ms : modTimer::ShortestPeriod);
    timer.setEnabled(true);
}

struct WholeCommand {
    const char *text;
    void (*run)(frmSession &w);
};

const WholeCommand kWholeCommands[] = {
    {":cls", [](frmSession &w) { w.CLEAR_DATA(); }},
    {":d", [](frmSession &w) { w.CONNECTION_STATE(0); }},
    {":c", [](frmSession &w) { w.CONNECTION_STATE(1); }},
    {":t", [](frmSession &w) { w.CONNECTION_STATE(5); }},
    {":close", [](frmSession &w) { w.ExitSession(); }},
    {":properties", [](frmSession &w) { w.OpenSessionProperties(); }},
    {":exit",
     [](frmSession &) {
         if (const auto &close = sessionWindowServices().CloseMainWindow)
             close();
     }},
    {":closeall", [](frmSession &) { CloseAllDocuments(); }},
    {":?", [](frmSession &w) { ShowInternalCommandListing(w); }},
    {":help", [](frmSession &w) { ShowInternalCommandListing(w); }},
    {":about",
     [](frmSession &) {
         if (const auto &about = documentServices().showAbout)
             about();
     }},
    {":tileh", [](frmSession &w) { arrange(w, 1); }},
    {":tilev", [](frmSession &w) { arrange(w, 2); }},
    {":cascade", [](frmSession &w) { arrange(w, 3); }},
    {":maximize", [](frmSession &w) { static_cast<IDocumentWindow &>(w).setWindowState(2); }},
    {":minimize", [](frmSession &w) { static_cast<IDocumentWindow &>(w).setWindowState(1); }},
    {":reboot", [](frmSession &w) { w.InitiateReboot(); }},
    {":rc", [](frmSession &w) { w.InitiateReconnect(); }},
    {":log",
     [](frmSession &w) {
         const SessionRef s = settings(w);
         w.LOG_DATA_TO_FILE(2, s ? s->sLogFile : QString());
     }},
    {":web",
     [](frmSession &w) {
         const SessionRef s = settings(w);
         if (s)
             openWebAddress(s->sHost);
     }},
    {":helpfile", [](frmSession &) { openHelpFile(); }},
    {":break", [](frmSession &w) { w.BreakSignal(150); }},
    {":echo on", [](frmSession &w) { w.LOCAL_ECHO(1); }},
    {":echo off", [](frmSession &w) { w.LOCAL_ECHO(0); }},
};

using PrefixAction = void (*)(frmSession &w, const QString &rest, bool *pause);

struct PrefixCommand {
    const char *prefix;
    PrefixAction run;
};

const PrefixCommand kPrefixCommands[] = {
    {":launch:", [](frmSession &, const QString &rest, bool *) { RunCommandLine(rest, 1); }},
    {":macro:", [](frmSession &w, const QString &rest, bool *) { playMacro(w, rest); }},
    {":log:", [](frmSession &w, const QString &rest, bool *) { w.LOG_DATA_TO_FILE(1, rest); }},
    {":!", [](frmSession &w, const QString &rest, bool *) { w.ExecuteScriptStatement(rest); }},
    {":@",
     [](frmSession &w, const QString &rest, bool *) {
         sendResult(w, objScriptMgr().FunctionCall(rest, w.state().ScriptHostInterface));
     }},
    {":=",
     [](frmSession &w, const QString &rest, bool *) {
         sendResult(w, objScriptMgr().ExecuteStatement(rest, w.state().ScriptHostInterface));
     }},
    {":web:", [](frmSession &, const QString &rest, bool *) { openWebAddress(rest); }},
    {":s:", [](frmSession &w, const QString &rest, bool *) { sleepFor(w, rest); }},
    {":p:", [](frmSession &w, const QString &rest, bool *pause) { pauseFor(w, rest, pause); }},
    {":pause:", [](frmSession &w, const QString &rest, bool *pause) { pauseFor(w, rest, pause); }},
    {":txtextfile:", [](frmSession &w, const QString &rest, bool *) { w.TransmitTextFile(rest, true); }},
    {":txrawfile:", [](frmSession &w, const QString &rest, bool *) { w.TransmitRawFile(rest, true); }},
};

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

void ExecuteInternalCommand(frmSession &session, const QString &command, bool *pause)
{
    const QString lower = command.toLower();
    for (const WholeCommand &c : kWholeCommands) {
        if (lower == QLatin1String(c.text)) {
            sessionStep(session, [&] { c.run(session); });
            return;
        }
    }
    for (const PrefixCommand &c : kPrefixCommands) {
        const QLatin1String prefix(c.prefix);
        if (lower.startsWith(prefix)) {
            const QString rest = command.mid(prefix.size());
            sessionStep(session, [&] { c.run(session, rest, pause); });
            return;
        }
    }
    sessionStep(session, [&] { session.txData(command, false, false); });
}

void ShowInternalCommandListing(frmSession &session)
{
    QByteArray text = QByteArrayLiteral("\r\n");
    for (const char *line : kListing)
        text += QByteArray(line) + QByteArrayLiteral("\r\n");
    sessionStep(session, [&] { session.PostData(text); });
}

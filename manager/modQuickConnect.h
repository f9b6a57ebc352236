#pragma once

#include "platform/bars/BarDesign.h"

#include <QString>
#include <QtGlobal>

#include <span>

class CommandBar;

// Quick-connect method codes.
enum QuickConnectMethod : qint32 {
    qcTelnet = 0,
    qcRS232 = 1,
    qcWeb = 2,
    qcFTP = 3,
    qcRS422 = 4,
    qcRS485 = 5,
    qcModem = 6,
    qcSSH = 7,
};

// The method last passed to SelectQuickConnectMethod (0 until then).
extern qint32 SelectedQuickConnectMethod;

// The main window's bar that carries the quick-connect band; set when the window loads.
void setQuickConnectBar(CommandBar *bar);
CommandBar *quickConnectBar();

// The rows of the quick-connect toolbar band "tbQuickConnect" and its method pop-up
// "QCMethod": every tool in its place and the fixed list of the terminal emulation. The
// main window's bar design carries them in its place.
std::span<const BarDesignRow> QuickConnectBarDesign();

// Adds the rows above to bar (a bar of its own, for the manager's tests and tools).
void BuildQuickConnectBand(CommandBar &bar);

// Shows the field tools of method (0 to 7), hides the others and gives the method button
// the method's caption and icon; any other value changes no tool. Then stores the value in
// SelectedQuickConnectMethod and lays the bar out again. A failure is shown in a "DEBUG"
// box and the call returns normally.
void SelectQuickConnectMethod(qint32 &method);

// Sets the toolbar up at start-up: the modem list, the port box (1000 twips wide) and its
// list, the serial lists with "1200", "N", "8", "1" selected, then the Telnet method. Stops
// at its first failure with a "DEBUG" box (a filler shows its own and the set-up goes on).
// Also makes OpenQuickConnectSession the quick-connect action of command-line targets.
void InitializeQuickConnect();

// Refills the modem box from ModemNameList; each entry's item data is its 1-based position;
// nothing is selected. A failure is shown in a "DEBUG" box.
void FillQuickConnectModems();

// Opens a session from the toolbar's fields (or, for Telnet and SSH, from target when it is
// not empty), starting from the template QuickConnect.xml of the configuration folder, else
// from the default session; every quick-connect session carries the template's path as its
// file. A "telnet:" or "ssh:" link may carry credentials before its host; SSH takes them
// without the prefix too, as ssh does (user@host:port: the user name is the session's and fills
// the login box). Telnet, SSH and Web put their label (never the credentials) at the top of
// their recent list first. Web opens only an http or https address (a text without a scheme
// is taken as http); FTP answers that it does not exist; any other method does nothing.
// Failing steps are passed over silently.
void OpenQuickConnectSession(qint32 method, const QString &target);

// Lets the command line's quick Telnet connection reach OpenQuickConnectSession.
void InstallQuickConnectSession();

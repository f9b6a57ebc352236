#pragma once

#include "platform/bars/BarDesign.h"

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

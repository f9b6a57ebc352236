#pragma once

class CommandBand;
class CommandBar;

// The menus built at run time from data files.

// Fills a colour-syntax menu (a "popSyntaxColor" band of the main window or of a session
// window) with one entry per template of the configuration folder, between its fixed first
// entry and its last one or two. Stops at the first error with the "DEBUG" box; the entries
// made before it stay.
void RebuildColorSyntaxMenu(CommandBand &band);

// Fills the macro menu "popMacro" and the ten buttons of "tbMacros" of the main window's bar
// from MacroTable; the lists end at the first slot without a name or a command. A failing
// step is passed over.
void RebuildMacroMenu(CommandBar &menu);

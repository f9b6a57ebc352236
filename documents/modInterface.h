#pragma once

#include <QString>
#include <QtGlobal>

// Small services the shell's parts share: starting a program or opening an address, the
// computer's name, a default for a blank text. No state.

// Results of RunCommandLine above this value mean success.
constexpr qint32 RunCommandLineFailureLimit = 32;
// What RunCommandLine answers: success, no such program, not allowed, nothing to open it with.
constexpr qint32 RunCommandLineStarted = 42;
constexpr qint32 RunCommandLineNotFound = 2;
constexpr qint32 RunCommandLineNotAllowed = 5;
constexpr qint32 RunCommandLineNoHandler = 31;

// Starts the program a command line names, or opens an address or a document.
//
// The line splits into program and parameters: a first token in double quotes is the
// program (its quotes are dropped, in commandLine too); without a closing quote the whole
// line is the program; otherwise the program runs up to the first blank. The working
// folder, when folder is empty, is the program's folder (the root keeps its "/"), else the
// current folder.
//
// An http or https address, and an existing file that is not executable, open with the
// desktop's application for them; anything else starts as a program with the parameters
// split as a command line splits them, never through a shell. style (the window's show
// command) has no meaning here and is ignored.
//
// Answers a value above 32 on success; on failure 32 or less (2 no such program, 5 not
// allowed, 31 nothing could open it) after a box (OK, no icon, the program's title) that
// names the failure.
// How RunCommandLine splits commandLine (dropping the quotes of a quoted program in it).
struct CommandLineParts {
    QString program;
    QString parameters;
    QString folder;
};
CommandLineParts SplitCommandLine(QString &commandLine, const QString &folder = QString());

qint32 RunCommandLine(QString &commandLine, qint32 style, const QString &folder = QString());
qint32 RunCommandLine(const QString &commandLine, qint32 style, const QString &folder = QString());

// Opens a web address with the desktop's browser: only a text that, trimmed, parses as an
// http or https address with a host. Anything else is refused with RunCommandLine's
// failure box. Answers as RunCommandLine does.
qint32 OpenWebAddress(const QString &address);

// Shows RunCommandLine's failure box for what with result.
void ShowRunCommandFailure(const QString &what, qint32 result);

// The machine's host name, whole; empty when it has none.
QString GetLocalComputerName();

// When value, trimmed of blanks, is empty, value (the caller's too) becomes defaultValue;
// answers value.
QString DefaultIfBlank(QString &value, const QString &defaultValue);

#include "documents/modInterface.h"

#include "foundation/DocumentFileHeader.h"
#include "platform/process/ChildDescriptors.h"
#include "platform/ui/Prompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// A text that, trimmed, is an http or https address with a host; an invalid URL otherwise.
QUrl webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty())
        return url;
    return QUrl();
}

qint32 openWithDesktop(const QUrl &url, const QString &what)
{
    // The opener and the program it starts get the standard streams alone.
    ChildDescriptors::closeAboveStandardStreamsOnExec();
    if (QDesktopServices::openUrl(url))
        return RunCommandLineStarted;
    ShowRunCommandFailure(what, RunCommandLineNoHandler);
    return RunCommandLineNoHandler;
}

} // namespace

void ShowRunCommandFailure(const QString &what, qint32 result)
{
    QString reason;
    switch (result) {
    case RunCommandLineNotFound:
        reason = QStringLiteral("No such program: ");
        break;
    case RunCommandLineNotAllowed:
        reason = QStringLiteral("Not allowed to start or open: ");
        break;
    default:
        reason = QStringLiteral("Nothing could open: ");
        break;
    }
    // A box is no wider than a line of text: what is longer (a whole message as a mailto
    // address) keeps its start and its end.
    constexpr qsizetype kShown = 100;
    const QString shown = what.size() <= kShown
        ? what
        : what.left(kShown / 2 - 2) + QStringLiteral("...") + what.right(kShown / 2 - 1);
    ui::prompts().msgBox(reason + shown, ui::vbOKOnly, DocumentFileHeader::programTitle);
}

CommandLineParts SplitCommandLine(QString &commandLine, const QString &folder)
{
    // Split point, counted from 1: the position just after the program.
    qsizetype split = 0;
    if (commandLine.startsWith(QLatin1Char('"'))) {
        const qsizetype q = commandLine.indexOf(QLatin1Char('"'), 1);
        if (q > 0) {
            commandLine = commandLine.mid(1, q - 1) + commandLine.mid(q + 1);
            split = q; // the closing quote's index from 0 is the position after the token
        }
    } else {
        split = commandLine.indexOf(QLatin1Char(' ')) + 1;
    }
    if (split <= 0)
        split = commandLine.size() + 1;

    CommandLineParts parts;
    parts.program = commandLine.left(split - 1);
    parts.parameters = commandLine.mid(split - 1);
    qsizetype lead = 0;
    while (lead < parts.parameters.size() && isBlank(parts.parameters.at(lead)))
        ++lead;
    parts.parameters = parts.parameters.mid(lead);

    parts.folder = folder;
    if (parts.folder.isEmpty()) {
        const qsizetype slash = parts.program.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || webAddress(parts.program).isValid())
            parts.folder = QDir::currentPath();
        else if (slash == 0)
            parts.folder = QStringLiteral("/");
        else
            parts.folder = parts.program.left(slash);
    }
    return parts;
}

qint32 RunCommandLine(QString &commandLine, qint32, const QString &folder)
{
    const CommandLineParts parts = SplitCommandLine(commandLine, folder);
    const QString &program = parts.program;
    const QString &parameters = parts.parameters;
    const QString &workingFolder = parts.folder;
    if (program.isEmpty()) {
        ShowRunCommandFailure(commandLine, RunCommandLineNotFound);
        return RunCommandLineNotFound;
    }
    const QUrl web = webAddress(program);
    if (web.isValid() && parameters.isEmpty())
        return openWithDesktop(web, program);

    // A bare name is a document of the current folder, else a program on the search path.
    QFileInfo file(program);
    if (!program.contains(QLatin1Char('/')) && !(file.isFile() && !file.isExecutable()))
        file = QFileInfo(QStandardPaths::findExecutable(program));
    if (file.filePath().isEmpty() || !file.exists()) {
        ShowRunCommandFailure(program, RunCommandLineNotFound);
        return RunCommandLineNotFound;
    }
    if (file.isFile() && !file.isExecutable())
        return openWithDesktop(QUrl::fromLocalFile(file.absoluteFilePath()), program);
    // A detached start gives no say over the child: the program's own descriptors close at
    // its exec, so that it gets the standard streams alone.
    ChildDescriptors::closeAboveStandardStreamsOnExec();
    if (file.isDir()
        || !QProcess::startDetached(file.filePath(), QProcess::splitCommand(parameters), workingFolder)) {
        ShowRunCommandFailure(program, RunCommandLineNotAllowed);
        return RunCommandLineNotAllowed;
    }
    return RunCommandLineStarted;
}

qint32 RunCommandLine(const QString &commandLine, qint32 style, const QString &folder)
{
    QString line = commandLine;
    return RunCommandLine(line, style, folder);
}

qint32 OpenWebAddress(const QString &address)
{
    const QUrl web = webAddress(address);
    if (!web.isValid()) {
        ShowRunCommandFailure(address, RunCommandLineNotAllowed);
        return RunCommandLineNotAllowed;
    }
    return openWithDesktop(web, address);
}

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName();
}

QString DefaultIfBlank(QString &value, const QString &defaultValue)
{
    if (std::all_of(value.cbegin(), value.cend(), isBlank))
        value = defaultValue;
    return value;
}

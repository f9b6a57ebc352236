/*
 * Cuts a block of text into trimmed, non-empty lines and feeds them one at a time to the command
 * library, the command repeater, the macro table or the open sessions; the data converter gets its
 * text whole. Each line runs in a step of its own, so an ordinary exception on one line does not
 * keep the next from being handled. A MissingServiceError ends the run and reaches the caller.
 */
#include "shell/modSelectedText.h"

#include "documents/DocumentServices.h"
#include "documents/ToolServices.h"
#include "documents/modSessionSend.h"
#include "preferences/clsProgramPreferences.h"
#include "tools/library/MacroTableArray.h"

#include <QRegularExpression>

#include <exception>
#include <functional>

namespace {

// Cuts the space character only: tabs stay. For text made of blanks alone, first meets last and
// the result is empty.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// A step whose failure is passed over; a missing service is a fault and goes on up.
void step(const std::function<void()> &f)
{
    // Handlers are tried in order, so the rethrow has to stand ahead of the general one.
    try {
        f();
    } catch (const MissingServiceError &) {
        throw;
    } catch (const std::exception &) {
    }
}

void eachLine(const QString &text, const std::function<void(const QString &)> &take)
{
    for (const QString &line : SelectedTextLines(text))
        step([&] { take(line); });
}

// Files a line in the first free macro slot, unless a slot before it holds the same command.
void addMacro(const QString &line)
{
    for (qint32 slot = 1; slot <= MacroTableArray::kSlots; ++slot) {
        MacroEntry &entry = MacroTable[slot];
        if (entry.command == line)
            return;
        // A slot with only a name or only a command counts as taken.
        if (entry.name.isEmpty() && entry.command.isEmpty()) {
            // The line serves as both name and command. An ordinary exception from the menu
            // rebuild still lets the file be saved, and the entry stays in the table either way.
            entry = {line, line, true};
            step([&] {
                requireService(documentServices().rebuildMacroMenu, QStringLiteral("rebuildMacroMenu"))();
            });
            step([&] {
                requireService(toolServices().saveMacroFile, QStringLiteral("saveMacroFile"))(objPreferences.FileMacros);
            });
            return;
        }
    }
}

} // namespace

QStringList SelectedTextLines(const QString &text)
{
    QStringList lines;
    const QString whole = trimBlanks(text);
    if (whole.isEmpty())
        return lines;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    for (const QString &piece : whole.split(lineEnd)) {
        const QString line = trimBlanks(piece);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

void AddTextToCommandLibrary(const QString &text)
{
    eachLine(text, [](const QString &line) {
        requireService(toolServices().addLibraryCommand, QStringLiteral("addLibraryCommand"))(line);
    });
}

void AddTextToCommandRepeater(const QString &text)
{
    eachLine(text, [](const QString &line) {
        requireService(toolServices().addRepeaterCommand, QStringLiteral("addRepeaterCommand"))(line);
    });
}

void AddTextToMacros(const QString &text)
{
    eachLine(text, addMacro);
}

void SendTextToAllSessions(const QString &text)
{
    eachLine(text, [](const QString &line) { AllSessionSendData(line); });
}

void SendTextToDataConverter(const QString &text)
{
    if (text.isEmpty())
        return;
    step([&] { requireService(toolServices().convertData, QStringLiteral("convertData"))(text); });
}

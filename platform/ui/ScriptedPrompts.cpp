/*
 * Stands in for real dialogs by logging each request to one list and taking its answer from a
 * queue for that kind of request, so nothing waits for a user. Construction installs the object as
 * the program's prompts and destruction puts the former ones back. Answers have to be queued
 * before the code under test asks, and open and save requests draw on the same file queue.
 */
#include "platform/ui/ScriptedPrompts.h"

namespace ui {

ScriptedPrompts::ScriptedPrompts()
    : m_previous(installedPrompts())
{
    setPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    // Prompts installed later stay in place, so nested instances unwind properly only when
    // destroyed in reverse order.
    if (installedPrompts() == this)
        setPrompts(m_previous);
}

ScriptedPrompts::Shown ScriptedPrompts::lastMessage() const
{
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it)
        if (it->kind == QLatin1String("message"))
            return *it;
    return {};
}

int ScriptedPrompts::messageBox(const MessageBoxRequest &request)
{
    m_shown.append({"message", request.title, request.text, request.style});
    if (!m_messages.isEmpty())
        return m_messages.dequeue();
    // Indexed by button set, one table per default button. With yes/no (4) and the second button
    // as default, secondAnswer[4] gives vbNo; a third default there gives vbNo too, as the set has
    // only two buttons.
    static const int firstAnswer[] = {vbOK, vbOK, vbAbort, vbYes, vbYes, vbRetry};
    static const int secondAnswer[] = {vbOK, vbCancel, vbRetry, vbNo, vbNo, vbCancel};
    static const int thirdAnswer[] = {vbOK, vbCancel, vbIgnore, vbCancel, vbNo, vbCancel};
    const int b = request.buttons() <= vbRetryCancel ? request.buttons() : 0;
    switch (request.defaultButton()) {
    case 1:
        return secondAnswer[b];
    case 2:
        return thirdAnswer[b];
    default:
        return firstAnswer[b];
    }
}

bool ScriptedPrompts::takeText(QQueue<QVariant> &queue, QString *out)
{
    if (queue.isEmpty())
        return false;
    const QVariant v = queue.dequeue();
    // An invalid entry is a queued cancel; an empty string is still valid and counts as an answer.
    if (!v.isValid())
        return false;
    if (out)
        *out = v.toString();
    return true;
}

bool ScriptedPrompts::inputBox(const InputBoxRequest &request, QString *answer)
{
    m_shown.append({"input", request.title, request.prompt, 0});
    return takeText(m_inputs, answer);
}

bool ScriptedPrompts::openFile(const FileDialogRequest &request, QString *path)
{
    m_shown.append({"open", request.title, request.folder, 0, request.createPrompt, request.filter, request.fileName,
                    request.mustExist});
    // The path is written before confirmCreate reads it, so it must not be null; a refusal there
    // still uses up the queued answer.
    return takeText(m_files, path) && confirmCreate(request, *path);
}

bool ScriptedPrompts::saveFile(const FileDialogRequest &request, QString *path)
{
    m_shown.append({"save", request.title, request.folder, 0, request.createPrompt, request.filter, request.fileName,
                    request.mustExist});
    return takeText(m_files, path) && confirmCreate(request, *path);
}

bool ScriptedPrompts::chooseFolder(const QString &title, const QString &start, QString *path)
{
    m_shown.append({"folder", title, start, 0});
    return takeText(m_folders, path);
}

bool ScriptedPrompts::chooseColor(int initial, int *color, const QString &title)
{
    m_shown.append({"color", title, QString::number(initial), 0});
    if (m_colors.isEmpty())
        return false;
    const QVariant v = m_colors.dequeue();
    if (!v.isValid())
        return false;
    *color = v.toInt();
    return true;
}

bool ScriptedPrompts::chooseFont(const QFont &initial, QFont *font, const QString &title, bool fixedPitchOnly)
{
    // The style field carries the fixed-pitch flag here.
    m_shown.append({"font", title, initial.family(), fixedPitchOnly ? 1 : 0});
    if (m_fonts.isEmpty())
        return false;
    *font = m_fonts.dequeue().value<QFont>();
    return true;
}

void ScriptedPrompts::beep()
{
    m_shown.append({"beep", QString(), QString(), 0});
}

} // namespace ui

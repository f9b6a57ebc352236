#pragma once

#include "platform/ui/Prompts.h"

#include <QList>
#include <QQueue>
#include <QVariant>

namespace ui {

// Prompts for tests: records every request and answers from queues filled beforehand.
// An unanswered message box gets its default button; an unanswered dialog is cancelled.
// While alive it is the process's prompts.
class ScriptedPrompts : public Prompts
{
public:
    struct Shown {
        QString kind;   // "message", "input", "open", "save", "folder", "color", "font", "beep"
        QString title;
        QString text;   // message text, input prompt, or the dialog's start folder
        int style = 0;
        bool createPrompt = false; // a file dialog asked to confirm creating a new file
        // A file dialog's filter pairs, proposed file name and whether the file must exist.
        QString filter{};
        QString fileName{};
        bool mustExist = false;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Answers, taken in order by the next requests of their kind.
    void answerMessage(int result) { m_messages.enqueue(result); }
    void answerInput(const QString &text) { m_inputs.enqueue(QVariant(text)); }
    void cancelInput() { m_inputs.enqueue(QVariant()); }
    void answerFile(const QString &path) { m_files.enqueue(QVariant(path)); }
    void answerFolder(const QString &path) { m_folders.enqueue(QVariant(path)); }
    void answerColor(int color) { m_colors.enqueue(QVariant(color)); }
    void answerFont(const QFont &font) { m_fonts.enqueue(QVariant(font)); }

    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }
    // The last message box shown; an empty Shown when none was.
    Shown lastMessage() const;

    int messageBox(const MessageBoxRequest &request) override;
    bool inputBox(const InputBoxRequest &request, QString *answer) override;
    bool openFile(const FileDialogRequest &request, QString *path) override;
    bool saveFile(const FileDialogRequest &request, QString *path) override;
    bool chooseFolder(const QString &title, const QString &start, QString *path) override;
    bool chooseColor(int initial, int *color, const QString &title = QString()) override;
    bool chooseFont(const QFont &initial, QFont *font, const QString &title = QString(),
                    bool fixedPitchOnly = false) override;
    void beep() override;

private:
    bool takeText(QQueue<QVariant> &queue, QString *out);

    QList<Shown> m_shown;
    QQueue<int> m_messages;
    QQueue<QVariant> m_inputs, m_files, m_folders, m_colors, m_fonts;
    Prompts *m_previous = nullptr;
};

} // namespace ui

/*
 * Declares the implementation of Prompts that puts Qt's dialogs on the screen. It adds no state of
 * its own, so prompts() can share one instance across the process, and its dialog calls block
 * until the user has answered or closed the box.
 */
#pragma once

#include "platform/ui/Prompts.h"

namespace ui {

// The real dialogs, shown modal over the active window.
class QtPrompts : public Prompts
{
public:
    int messageBox(const MessageBoxRequest &request) override;
    bool inputBox(const InputBoxRequest &request, QString *answer) override;
    bool openFile(const FileDialogRequest &request, QString *path) override;
    bool saveFile(const FileDialogRequest &request, QString *path) override;
    bool chooseFolder(const QString &title, const QString &start, QString *path) override;
    bool chooseColor(int initial, int *color, const QString &title = QString()) override;
    bool chooseFont(const QFont &initial, QFont *font, const QString &title = QString(),
                    bool fixedPitchOnly = false) override;
    void beep() override;
};

} // namespace ui

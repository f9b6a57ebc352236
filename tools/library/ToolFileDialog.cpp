/*
 * Fills a dialog request from the current path and turns any outcome but a chosen file into an
 * exception, so that the calling command needs no test of its own and must catch
 * ToolDialogCancelled.
 */
#include "tools/library/ToolFileDialog.h"

#include "foundation/clsFileIO.h"
#include "platform/ui/Prompts.h"

#include <QFileInfo>

QString askToolFile(bool save, const QString &title, const QString &filter, const QString &path, bool createPrompt)
{
    ui::FileDialogRequest request;
    request.title = title;
    request.folder = objFileIO.ExtractDirectoryPath(path);
    request.fileName = QFileInfo(path).fileName();
    request.filter = filter;
    request.mustExist = !save;
    request.confirmOverwrite = save;
    request.createPrompt = createPrompt;
    QString chosen;
    const bool ok = save ? ui::prompts().saveFile(request, &chosen) : ui::prompts().openFile(request, &chosen);
    if (!ok || chosen.isEmpty())
        throw ToolDialogCancelled{};
    return chosen;
}

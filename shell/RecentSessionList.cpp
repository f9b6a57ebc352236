/*
 * Keeps the stored list of recent session paths and mirrors it into a pop-up menu and a combo box.
 * An update changes the list in objPreferences first, then clears and refills both menus from it.
 * Marking the active session changes no entry: it looks for the path among the tags of the
 * pop-up's tools and uses the position found as the combo's index, which works because the rebuild
 * adds to both menus in pairs.
 */
#include "shell/RecentSessionList.h"

#include "documents/modOpen.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QComboBox>
#include <QDir>

namespace {

constexpr int MaxRecentSessions = 9;
constexpr int RecentToolBase = 560;

QString comparable(const QString &path)
{
    return QDir::cleanPath(path.trimmed());
}

void record(const QString &path)
{
    QStringList &list = objPreferences.RecentSessions;
    const QString wanted = comparable(path);
    // Runs from the end so that a removal shifts only entries already visited. With nine entries
    // and a new path, index 8 goes (8 + 1 > 8), eight remain and the prepend makes nine again.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (comparable(list.at(i)) == wanted || i + 1 > MaxRecentSessions - 1)
            list.removeAt(i);
    }
    list.prepend(path);
}

void rebuild(CommandBar &menu)
{
    CommandBand *popup = menu.band(QStringLiteral("popRecent"));
    CommandTool *combo = menu.tool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"));
    // Both lookups come before the first clearing, so a missing band or combo leaves the old
    // entries in place.
    popup->tools().clear();
    combo->clearList();
    const QStringList list = objPreferences.RecentSessions;
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QString &entry = list.at(index);
        if (entry.isEmpty() || !objFileIO.FileExists(entry))
            continue;
        const qint32 kind = SessionFileType(entry);
        if (kind != 4 && kind != 2)
            continue;
        // The number follows the place in the stored list, not in the menu. If the second of three
        // files is gone, the tools are recent1 and recent3 with identifiers 561 and 563, while the
        // combo's indexes are 0 and 1.
        const int position = int(index) + 1;
        const QString caption = objFileIO.ExtractFileNameWOExtension(entry);
        CommandTool *tool = popup->tools().add(QStringLiteral("recent") + QString::number(position), caption);
        tool->setIdentifier(RecentToolBase + position);
        tool->setTag(entry);
        const QString pictureKey = kind == 4 ? QStringLiteral("newterminalsession") : QStringLiteral("newwebbrowser");
        tool->setPicture(0, menu.tool(QStringLiteral("popNew"), pictureKey)->picture(0));
        combo->addItem(caption);
    }
    if (combo->listCount() > 0)
        combo->setListIndex(0);
    menu.recalcLayout();
}

} // namespace

void ShowActiveInRecentList(CommandBar &menu, const QString &path, const QString &name)
{
    CommandBand *popup = menu.findBand(QStringLiteral("popRecent"));
    CommandTool *combo = menu.findTool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"));
    if (!popup || !combo)
        return;
    combo->action(); // the box comes with the tool's action
    if (QComboBox *box = combo->comboBox())
        box->setPlaceholderText(name);
    const QString wanted = comparable(path);
    // The combo's items stand in the order of the pop-up's tools.
    for (int i = 0; i < popup->tools().count() && i < combo->listCount() && !path.isEmpty(); ++i) {
        if (comparable(popup->tools().item(i)->tag().toString()) == wanted) {
            combo->setListIndex(i);
            return;
        }
    }
    // With nothing selected, the box shows the placeholder set above.
    combo->setListIndex(-1);
}

void UpdateRecentSessionList(CommandBar &menu, const QString &path)
{
    try {
        if (!path.isEmpty())
            record(path);
        rebuild(menu);
    } catch (const automation::AutomationError &e) {
        ui::prompts().msgBox(QStringLiteral("UpdateRecentSessionList encountered error:") + e.description(),
                             ui::vbInformation | ui::vbOKOnly, QStringLiteral("DEBUG"));
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("UpdateRecentSessionList encountered error:") + QString::fromLocal8Bit(e.what()),
                             ui::vbInformation | ui::vbOKOnly, QStringLiteral("DEBUG"));
    }
}

#include "documents/modFindText.h"

#include "platform/bars/CommandTool.h"
#include "preferences/MainWindowLinks.h"

#include <exception>

namespace {

CommandTool *findBox()
{
    CommandBar *bar = mainWindowLinks().menu;
    if (!bar)
        return nullptr;
    try {
        return bar->tool(QStringLiteral("tbFind"), QStringLiteral("findtext"));
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace

QString GetFindText()
{
    CommandTool *box = findBox();
    return box ? box->text() : QString();
}

void SetFindText(const QString &searchText)
{
    CommandTool *box = findBox();
    if (!box || searchText.trimmed().isEmpty())
        return;
    if (box->listCount() > 0 && box->listText(0) == searchText)
        return;
    QStringList entries;
    for (int i = 0; i < box->listCount() && i < 19; ++i) {
        if (box->listText(i) != searchText)
            entries.append(box->listText(i));
    }
    box->clearList();
    box->addItem(searchText);
    for (const QString &entry : entries)
        box->addItem(entry);
    box->setText(searchText);
}

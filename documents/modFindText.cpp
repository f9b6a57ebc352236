#include "documents/modFindText.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/MainWindowLinks.h"

#include <QStringList>

namespace {

constexpr int kHistory = 20;

CommandTool *findBox()
{
    CommandBar *bar = mainWindowLinks().menu;
    CommandBand *band = bar ? bar->findBand(QStringLiteral("tbFind")) : nullptr;
    return band ? bar->tool(QStringLiteral("tbFind"), QStringLiteral("findtext")) : nullptr;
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
    QStringList entries{searchText};
    for (int i = 0; i < box->listCount() && i < kHistory - 1; ++i) {
        if (box->listText(i) != searchText)
            entries << box->listText(i);
    }
    entries = entries.mid(0, kHistory);
    box->clearList();
    for (const QString &entry : entries)
        box->addItem(entry);
    box->setText(searchText);
}

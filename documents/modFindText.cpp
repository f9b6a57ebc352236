/*
 * Keeps the find history in the toolbar combo itself and rebuilds the color-syntax menus. The
 * combo is looked up afresh on each call, and a failed lookup becomes a null pointer that both
 * find functions test. The menu rebuild does the main window first, then the documents.
 */
#include "documents/modFindText.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSteps.h"
#include "documents/DocumentWindowArray.h"
#include "documents/cSessionID.h"
#include "documents/ISessionDocument.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QComboBox>

namespace {

constexpr int MaxFindHistory = 20;

CommandTool *findCombo()
{
    try {
        return documentServices().mainMenu.tool(QStringLiteral("tbFind"), QStringLiteral("findtext"));
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace

QString GetFindText()
{
    CommandTool *combo = findCombo();
    return combo ? combo->text() : QString();
}

void SetFindText(const QString &searchText)
{
    CommandTool *tool = findCombo();
    if (!tool || searchText.trimmed().isEmpty())
        return;
    QComboBox *combo = tool->comboBox();
    if (!combo)
        return;
    if (combo->count() > 0 && combo->itemText(0) == searchText)
        return;
    tool->setText(searchText);
    // Runs from the end so that a removal does not shift the indexes still to visit. With 20
    // entries and no match, index 19 goes, 19 remain, and the insertion below makes 20 again.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (i >= MaxFindHistory - 1 || combo->itemText(i) == searchText)
            combo->removeItem(i);
    }
    combo->insertItem(0, searchText);
    // The inserted entry does not change what the box shows.
    combo->setEditText(searchText);
}

void RebuildAllColorSyntaxMenus(const QString &colorSyntaxFile)
{
    documentStep([] {
        const DocumentServices &services = documentServices();
        if (services.rebuildColorSyntaxMenu)
            services.rebuildColorSyntaxMenu(*services.mainMenu.bar().band(QStringLiteral("popSyntaxColor")));
    });
    const qint32 count = DocumentRegistry.Count();
    for (qint32 i = 1; i <= count; ++i) {
        // Each document gets a step of its own, apart from the others.
        documentStep([&] {
            DocumentWindows.session(DocumentRegistry.Item(i).SessionID).RebuildSessionColorSyntaxMenu(colorSyntaxFile);
        });
    }
}

/*
 * Saves the variable grid to its file and fills it again, leaving the file itself to
 * ToolDocumentFile and the rows to the shared list functions. One column list serves both
 * directions, so a change to it changes what is written and what is understood.
 */
#include "tools/library/VariableManagerFile.h"

#include "tools/library/GridAppearance.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolListRows.h"
#include "tools/library/frmVariableManager.h"

#include "foundation/XmlNode.h"
#include "platform/grid/FlexGrid.h"

namespace {

const ToolDocumentKind kKind{QStringLiteral("Zelmor Variable Manager File"),
                             QStringLiteral("Error Loading Variable Manager File!"),
                             QStringLiteral("RecallVariable: Unable to open this Variable Manager File, The file may "
                                            "be corrupted! "),
                             QStringLiteral("Unable to save Variable Manager File, Internal Error! ")};

// Column 0 is not listed because the reader numbers it itself.
const ToolListColumns kColumns = {{QStringLiteral("name"), 1}, {QStringLiteral("value"), 2}};

} // namespace

bool SaveVariableManagerFile(frmVariableManager &window, const QString &path, FlexGrid &grid)
{
    window.EditGrid(false);
    window.ClearErroniousRows();
    // The grid is read inside the callback, after the empty rows were dropped.
    return ToolDocumentFile(kKind).write(path, [&grid](QDomDocument &doc, QDomElement &root) {
        root.appendChild(GridAppearance::write(doc, grid));
        root.appendChild(writeListRows(doc, QStringLiteral("variables"), QStringLiteral("variable"), grid, kColumns));
    });
}

bool RecallVariable(frmVariableManager &window, const QString &path, FlexGrid &grid)
{
    window.EditGrid(false);
    // Only the heading stays; readListRows appends, so old rows would otherwise remain above the
    // file's.
    grid.setRows(1);
    const ToolDocumentGroup variables{QStringLiteral("variables"), [&grid](const XmlNode &group) {
        return readListRows(group, QStringLiteral("variable"), grid, kColumns);
    }};
    return ToolDocumentFile(kKind).read(path, {GridAppearance::group(grid), variables});
}

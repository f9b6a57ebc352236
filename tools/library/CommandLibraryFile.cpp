/*
 * Saves and loads the command library by giving the shared document writer and reader two groups:
 * the grid's look, handled by GridAppearance, and its rows, handled by the list-row helpers.
 */
#include "tools/library/CommandLibraryFile.h"

#include "tools/library/GridAppearance.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolListRows.h"
#include "tools/library/frmCommandLibrary.h"

#include "foundation/XmlNode.h"
#include "platform/grid/FlexGrid.h"

namespace {

const ToolDocumentKind kKind{QStringLiteral("Zelmor Command Library File"),
                             QStringLiteral("Error Loading Command Library File!"),
                             QStringLiteral("Unable to open this Command Library File, The file may be corrupted! "),
                             QStringLiteral("Unable to save Command Library File, Internal Error! ")};

// Ties element names to grid columns for both directions, so a change here alters what is written
// and what is understood. Column 0 is not stored.
const ToolListColumns kColumns = {{QStringLiteral("command"), 1}, {QStringLiteral("description"), 2}};

} // namespace

bool SaveCommandLibraryFile(frmCommandLibrary &window, const QString &path, FlexGrid &grid)
{
    window.EditGrid(false);
    window.ClearErroniousRows();
    return ToolDocumentFile(kKind).write(path, [&grid](QDomDocument &doc, QDomElement &root) {
        root.appendChild(GridAppearance::write(doc, grid));
        root.appendChild(writeListRows(doc, QStringLiteral("library"), QStringLiteral("entry"), grid, kColumns));
    });
}

bool RecallCommandLibrary(frmCommandLibrary &window, const QString &path, FlexGrid &grid)
{
    window.EditGrid(false);
    // Leaves just the header row. This happens before the file is opened, so a caller that wants
    // the old rows back after a failed read must keep a copy first.
    grid.setRows(1);
    const ToolDocumentGroup library{QStringLiteral("library"), [&grid](const XmlNode &group) {
        return readListRows(group, QStringLiteral("entry"), grid, kColumns);
    }};
    return ToolDocumentFile(kKind).read(path, {GridAppearance::group(grid), library});
}

/*
 * Runs an import to its end on an importer that lives for this one call, so no part of it outlasts
 * the return.
 */
#include "tools/library/ToolFileImport.h"

#include "tools/library/ToolFileImporter.h"

bool ImportCommandLibraryFile(const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater)
{
    return ToolFileImporter(ToolFileImporter::CommandLibrary, path, grid, repeater).run();
}

bool ImportVariableManagerFile(const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater)
{
    return ToolFileImporter(ToolFileImporter::VariableManager, path, grid, repeater).run();
}

#pragma once

#include <QString>

class FlexGrid;
class IRepeaterImportTarget;

// The importers that append the entries of a command-library file to the command
// repeater's command grid and the variables of a variable-manager file to its variable
// grid. Both first put the repeater's grids into runtime mode; the variable importer also
// brings the variables tab to the front. A missing file gives False without a box; a file
// refused by the checks or damaged gives the import failure box (after the box of the check
// that refused it) and False; rows appended before a failure stay. On every way out the
// grid is repainted, and the variable importer then has the repeater reset its variables.
// Rows are appended with Enabled "1". Both read the whole file before they return (see
// ToolFileImporter for an import over turns of the event loop).
bool ImportCommandLibraryFile(const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater);
bool ImportVariableManagerFile(const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater);

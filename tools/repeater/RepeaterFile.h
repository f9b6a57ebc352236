#pragma once

#include <QString>

class FlexGrid;
class frmCommandRepeater;

// The command repeater's file: the nine run settings, the look of both grids, the commands
// and the variables (the current values are not stored). Both routines first put the grids
// into runtime mode; the writer also drops their empty rows. Failures are shown in the
// file's own boxes; neither routine raises.

// True when the file was written.
bool SaveCommandRepeaterFile(frmCommandRepeater &repeater, const QString &path, FlexGrid &commands,
                             FlexGrid &variables);
// True when the file was read to its end. A missing file empties the grids and changes no
// member (false, no box). After a failed read what was read stays; the current values are
// reset only after a whole read.
bool RecallCommandRepeater(frmCommandRepeater &repeater, const QString &path, FlexGrid &commands,
                           FlexGrid &variables);

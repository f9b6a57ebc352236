#pragma once

#include <QString>

class FlexGrid;

// What the variable grids share: the rule for a typed name, the mark of a repeated name and
// the replacement of a variable's token.
namespace variableNames {

// A typed name without blanks around it, "[" and "]" made "<" and ">", in capitals (within Latin-1); the
// text as typed when nothing is left.
QString cleaned(const QString &typed);
// Marks the name cell of every data row whose name (letter case ignored) a row above holds:
// white bold text on dark red. Any other name cell takes the look of the same row's cell in
// lookCol, which clears an earlier mark.
void markRepeated(FlexGrid &grid, int nameCol, int lookCol);
// Replaces the first "[" + name + "]" in text (letter case ignored within Latin-1) by value;
// true when there was one. An empty name replaces nothing.
bool replaceFirstToken(QString &text, const QString &name, const QString &value);

} // namespace variableNames

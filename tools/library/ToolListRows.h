#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class FlexGrid;
class XmlNode;

// The lists of the tool documents: one element per grid row, holding one text element per
// column. Columns are given as (element name, grid column).
using ToolListColumns = std::vector<std::pair<QString, int>>;

// A cell that holds nothing but blanks (U+0020) is empty; tabs, line ends, no-break spaces
// and other white space are text.
bool blankCell(const QString &text);

// The group element groupName with one rowElement per data row of grid.
QDomElement writeListRows(QDomDocument &doc, const QString &groupName, const QString &rowElement,
                          const FlexGrid &grid, const ToolListColumns &columns);
// Appends a row per child named rowElement (letter case ignored), column 0 its number, and
// fills the columns whose elements it holds; others are passed over. completeRow (when
// given) then runs for the new row. A child that is not an element raises. True when a row
// held an element of the columns or nothing at all.
bool readListRows(const XmlNode &group, const QString &rowElement, FlexGrid &grid, const ToolListColumns &columns,
                  const std::function<void(int row)> &completeRow = {});

/*
 * Turns grid rows into document elements and back again. The writer builds a QDomDocument subtree
 * while the reader walks XmlNode children, and both go by a list of element names and grid
 * columns, so the same list must serve both ways. Row 0 is the heading row and is never written.
 */
#include "tools/library/ToolListRows.h"

#include "tools/library/ToolDocumentFile.h"

#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/grid/FlexGrid.h"

#include <algorithm>

namespace {

void requireElement(const XmlNode &node)
{
    if (!node.isElement())
        automation::raiseError(automation::Errors::TypeMismatch);
}

} // namespace

bool blankCell(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

QDomElement writeListRows(QDomDocument &doc, const QString &groupName, const QString &rowElement,
                          const FlexGrid &grid, const ToolListColumns &columns)
{
    QDomElement list = doc.createElement(groupName);
    for (int r = 1; r < grid.rows(); ++r) {
        QDomElement row = doc.createElement(rowElement);
        for (const auto &[name, col] : columns)
            row.appendChild(ToolDocumentFile::textElement(doc, name, grid.text(r, col)));
        list.appendChild(row);
    }
    return list;
}

bool readListRows(const XmlNode &group, const QString &rowElement, FlexGrid &grid, const ToolListColumns &columns,
                  const std::function<void(int row)> &completeRow)
{
    // Stays false for a group without a single matching row.
    bool known = false;
    for (const XmlNode &item : group.children()) {
        requireElement(item);
        // Only the file's name is lowered, so rowElement and the column names must be given in
        // lower case.
        if (item.localName().toLower() != rowElement)
            continue;
        // The count before adding is the new row's index: with a heading and two entries it is 3.
        const int row = grid.rows();
        grid.addRow(QString::number(row));
        known = known || item.children().empty(); // an empty row holds nothing to lose
        for (const XmlNode &cell : item.children()) {
            requireElement(cell);
            const QString name = cell.localName().toLower();
            // When an element is repeated within a row, the last one wins.
            for (const auto &[element, col] : columns) {
                if (name == element) {
                    grid.setText(row, col, cell.text());
                    known = true;
                }
            }
        }
        if (completeRow)
            completeRow(row);
    }
    return known;
}

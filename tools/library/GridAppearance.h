#pragma once

#include "tools/library/ToolDocumentKind.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class FlexGrid;
class XmlNode;

// The look of a tool window's grid as its document stores it: the five colours as signed
// 32-bit numbers with red in the low byte (a system colour, top bit set, is negative and
// comes back unchanged), the font, and the width of every column in twips.
//
// Reading applies the colours and the column widths and never the font. A colour that is
// not a number, or a "columnwidth" without its "index", raises; an index or a width is read
// leniently (its leading number, 0 when there is none, rounded half to even). True when the
// group held a colour, the font or a column width.
class GridAppearance
{
public:
    static bool read(const XmlNode &group, FlexGrid &grid);
    // The group named name, filled from grid.
    static QDomElement write(QDomDocument &doc, const FlexGrid &grid,
                             const QString &name = QStringLiteral("settings"));
    // The "settings" group of the variable and command-library files.
    static ToolDocumentGroup group(FlexGrid &grid);
};

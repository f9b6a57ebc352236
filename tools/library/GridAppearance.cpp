/*
 * Turns a grid's colours, font and column widths into an XML group and applies such a group to a
 * grid again. Both directions loop over the one colour table, while the font and the widths have
 * code of their own in each. The group function wraps the reader as a handler, so that a document
 * reader can call it when it meets "settings".
 */
#include "tools/library/GridAppearance.h"

#include "tools/library/ToolDocumentFile.h"

#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Variant.h"
#include "platform/grid/FlexGrid.h"

#include <QFontInfo>

namespace {

// Joins an element name to the grid's getter and setter through member pointers, so one more row
// in kColors extends the reader and the writer together.
struct ColorSlot {
    const char *element;
    quint32 (FlexGrid::*get)() const;
    void (FlexGrid::*set)(quint32);
};

// In the order written.
const ColorSlot kColors[] = {
    {"BackColor", &FlexGrid::backColor, &FlexGrid::setBackColor},
    {"BackColorFixed", &FlexGrid::backColorFixed, &FlexGrid::setBackColorFixed},
    {"BackColorAlternate", &FlexGrid::backColorAlternate, &FlexGrid::setBackColorAlternate},
    {"ForeColorFixed", &FlexGrid::foreColorFixed, &FlexGrid::setForeColorFixed},
    {"ForeColor", &FlexGrid::foreColor, &FlexGrid::setForeColor},
};

// Takes what number the text starts with: "12.5 cm" gives 12 and "13.5" gives 14, as halves go to
// the even neighbour.
int lenientNumber(const QString &text)
{
    return automation::toInt32(automation::leadingNumber(text));
}

void requireElement(const XmlNode &node)
{
    if (!node.isElement())
        automation::raiseError(automation::Errors::TypeMismatch);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Children are applied as they are met, so an error part way leaves the earlier colours and widths
// set on the grid.
bool GridAppearance::read(const XmlNode &group, FlexGrid &grid)
{
    bool known = false;
    for (const XmlNode &child : group.children()) {
        requireElement(child);
        const QString name = child.localName().toLower();
        for (const ColorSlot &slot : kColors) {
            // Both sides are put in lower case, so the case of element names in the document does
            // not matter.
            if (name == QString::fromLatin1(slot.element).toLower()) {
                // Goes through the signed type because the writer stores it so: -2147483633
                // becomes 0x8000000F again in the cast below.
                const qint32 value = automation::CLng(automation::Variant(child.text()));
                (grid.*slot.set)(quint32(value));
                known = true;
            }
        }
        if (name == u"font")
            known = true; // recognised and never applied
        // Colours, the font and unknown names are finished with here; only the widths group has
        // children to walk.
        if (name != u"columnwidths")
            continue;
        for (const XmlNode &width : child.children()) {
            requireElement(width);
            if (width.localName().toLower() != u"columnwidth")
                continue;
            if (!width.hasAttribute(u"index"))
                throw automation::AutomationError(automation::Errors::InvalidProcedureCall,
                                                  QStringLiteral("A column width without its index"));
            grid.setColumnWidth(lenientNumber(width.attribute(u"index")), lenientNumber(width.text()));
            known = true;
        }
    }
    return known;
}

QDomElement GridAppearance::write(QDomDocument &doc, const FlexGrid &grid, const QString &name)
{
    QDomElement group = doc.createElement(name);
    // A colour with its top bit clear is written as a plain positive number: 0xF0F0E6 gives
    // 15790310.
    for (const ColorSlot &slot : kColors)
        group.appendChild(ToolDocumentFile::textElement(doc, QLatin1String(slot.element),
                                                        QString::number(qint32((grid.*slot.get)()))));
    const QFont font = grid.font();
    // A font whose size was set in pixels reports -1 points, so the size of the font actually
    // resolved is taken instead.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    QDomElement fontGroup = doc.createElement(QStringLiteral("Font"));
    fontGroup.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("FontBold"), boolText(font.bold())));
    fontGroup.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("FontItalic"), boolText(font.italic())));
    fontGroup.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("FontName"), font.family()));
    fontGroup.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("FontSize"), QString::number(size)));
    group.appendChild(fontGroup);
    QDomElement widths = doc.createElement(QStringLiteral("columnwidths"));
    for (int c = 0; c < grid.cols(); ++c) {
        QDomElement width = ToolDocumentFile::textElement(doc, QStringLiteral("columnwidth"),
                                                          QString::number(grid.columnWidth(c)));
        // The reader finds the column by this index and not by position, so the order of the
        // elements is free and a column left out keeps its width.
        width.setAttribute(QStringLiteral("index"), c);
        widths.appendChild(width);
    }
    group.appendChild(widths);
    return group;
}

ToolDocumentGroup GridAppearance::group(FlexGrid &grid)
{
    // The handler holds the grid by reference, so the grid must outlive the returned group.
    return {QStringLiteral("settings"), [&grid](const XmlNode &settings) { return read(settings, grid); }};
}

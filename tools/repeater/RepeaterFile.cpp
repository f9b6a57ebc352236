/*
 * Writes the repeater's settings, grid look, commands and variables to an XML document and reads
 * them back into the window. One table pairs each setting's element name with a writer and a
 * reader, so saving and loading run over the same list, and two column maps do the same for the
 * grid rows. Both routines leave edit mode before they touch the grids. Loading applies each value
 * as it is met, so a read that fails midway leaves the earlier values changed, and a caller that
 * wants the old state back must keep its own copy.
 */
#include "tools/repeater/RepeaterFile.h"

#include "tools/library/GridAppearance.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolListRows.h"
#include "tools/repeater/frmCommandRepeater.h"

#include "documents/modInterface.h"
#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Variant.h"
#include "platform/grid/FlexGrid.h"

#include <functional>

namespace {

const ToolDocumentKind kKind{QStringLiteral("Zelmor Command Repeater File"),
                             QStringLiteral("Error Loading Command Repeater File!"),
                             QStringLiteral("RecallCommandRepeater: Unable to open this Command Repeater File, The "
                                            "file may be corrupted! "),
                             QStringLiteral("Unable to save Command Repeater File, Internal Error! ")};

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Text that does not parse as a Boolean throws with the element's name in the message, which ends
// the read instead of silently taking false.
bool readBool(const XmlNode &node)
{
    const std::optional<bool> value = automation::parseBoolean(node.text());
    if (!value)
        throw automation::AutomationError(automation::Errors::TypeMismatch,
                                          QStringLiteral("%1 is not True or False").arg(node.localName()));
    return *value;
}

qint32 readInt(const XmlNode &node)
{
    return automation::CLng(automation::Variant(node.text()));
}

// A settings child that is not an element fails the read rather than being skipped.
void requireElement(const XmlNode &node)
{
    if (!node.isElement())
        automation::raiseError(automation::Errors::TypeMismatch);
}

// The nine settings: element name, how it is written and how it is read.
struct Setting {
    // Written to the file as it stands but matched in lower case when read, so no two entries may
    // differ only in letter case.
    const char *name;
    std::function<QString(const frmCommandRepeater &)> write;
    std::function<void(frmCommandRepeater &, const XmlNode &)> read;
};

// Built on the first call and shared after that. A new setting needs one entry here; its place in
// the table is its place in the saved file, while reading takes the elements in any order.
const std::vector<Setting> &settings()
{
    using R = frmCommandRepeater;
    static const std::vector<Setting> table = {
        {"SendEntireList", [](const R &r) { return boolText(r.SendEntireList()); },
         [](R &r, const XmlNode &n) { r.setSendEntireList(readBool(n)); }},
        {"Continuous", [](const R &r) { return boolText(r.Continuous()); },
         [](R &r, const XmlNode &n) { r.setContinuous(readBool(n)); }},
        {"Cycles", [](const R &r) { return QString::number(r.Cycles()); },
         [](R &r, const XmlNode &n) { r.setCycles(readInt(n)); }},
        {"Delay", [](const R &r) { return QString::number(r.Delay()); },
         [](R &r, const XmlNode &n) { r.setDelay(readInt(n)); }},
        {"ResetCycleEnabled", [](const R &r) { return boolText(r.ResetCycleEnabled()); },
         [](R &r, const XmlNode &n) { r.setResetCycleEnabled(readBool(n)); }},
        {"ResetCycleCount", [](const R &r) { return QString::number(r.ResetCycleCount()); },
         [](R &r, const XmlNode &n) { r.setResetCycleCount(readInt(n)); }},
        {"SendCommandOn", [](const R &r) { return QString::number(r.SendCommandOn()); },
         [](R &r, const XmlNode &n) { r.setSendCommandOn(readInt(n)); }},
        {"DataSendOn", [](const R &r) { return r.DataSendOn(); },
         [](R &r, const XmlNode &n) { r.setDataSendOn(n.text()); }},
        {"SendToAllSessions", [](const R &r) { return boolText(r.SendToAllSessions()); },
         [](R &r, const XmlNode &n) { r.setSendToAllSessions(readBool(n)); }},
    };
    return table;
}

const ToolListColumns kCommandColumns = {
    {QStringLiteral("enabled"), 1}, {QStringLiteral("command"), 2}, {QStringLiteral("description"), 3}};
// The current value in grid column 6 has no entry, so it is not stored; loading fills that cell
// with a default.
const ToolListColumns kVariableColumns = {{QStringLiteral("enabled"), 1}, {QStringLiteral("name"), 2},
                                          {QStringLiteral("start"), 3},   {QStringLiteral("operator"), 4},
                                          {QStringLiteral("cyclic"), 5}};

} // namespace

bool SaveCommandRepeaterFile(frmCommandRepeater &repeater, const QString &path, FlexGrid &commands,
                             FlexGrid &variables)
{
    repeater.EditGrid(false);
    repeater.ClearErroniousRows(0);
    repeater.ClearErroniousRows(1);
    return ToolDocumentFile(kKind).write(path, [&](QDomDocument &doc, QDomElement &root) {
        QDomElement group = doc.createElement(QStringLiteral("settings"));
        for (const Setting &s : settings())
            group.appendChild(ToolDocumentFile::textElement(doc, QLatin1String(s.name), s.write(repeater)));
        // The look of the grids sits inside the settings group under the same names, Commands and
        // Variables, that the row lists use directly below the root. The nesting is what tells the
        // two apart.
        group.appendChild(GridAppearance::write(doc, commands, QStringLiteral("Commands")));
        group.appendChild(GridAppearance::write(doc, variables, QStringLiteral("Variables")));
        root.appendChild(group);
        root.appendChild(writeListRows(doc, QStringLiteral("Commands"), QStringLiteral("entry"), commands,
                                       kCommandColumns));
        root.appendChild(writeListRows(doc, QStringLiteral("Variables"), QStringLiteral("variable"), variables,
                                       kVariableColumns));
    });
}

bool RecallCommandRepeater(frmCommandRepeater &repeater, const QString &path, FlexGrid &commands,
                           FlexGrid &variables)
{
    repeater.EditGrid(false);
    // Only the header row is kept, so the rows read below do not add to the old ones. This happens
    // before the file is looked at, which is why a missing file also leaves empty grids.
    commands.setRows(1);
    variables.setRows(1);
    const ToolDocumentGroup settingsGroup{QStringLiteral("settings"), [&](const XmlNode &group) {
        bool known = false;
        for (const XmlNode &child : group.children()) {
            requireElement(child);
            const QString name = child.localName().toLower();
            if (name == u"commands") {
                // The read stands left of the || so that it still runs when an earlier child has
                // already made known true.
                known = GridAppearance::read(child, commands) || known;
                continue;
            }
            if (name == u"variables") {
                known = GridAppearance::read(child, variables) || known;
                continue;
            }
            for (const Setting &s : settings()) {
                if (name == QString::fromLatin1(s.name).toLower()) {
                    s.read(repeater, child);
                    known = true;
                }
            }
        }
        return known;
    }};
    const ToolDocumentGroup commandList{QStringLiteral("commands"), [&](const XmlNode &group) {
        return readListRows(group, QStringLiteral("entry"), commands, kCommandColumns);
    }};
    const ToolDocumentGroup variableList{QStringLiteral("variables"), [&](const XmlNode &group) {
        return readListRows(group, QStringLiteral("variable"), variables, kVariableColumns, [&variables](int row) {
            // Indexed by column minus 3. A row whose operator (column 4) is blank gets
            // defaults[1], a plus sign; the current value in column 6 gets defaults[3], a zero.
            const char *defaults[] = {"0", "+", "0", "0"};
            for (int c = 3; c <= 6; ++c) {
                QString text = variables.text(row, c);
                variables.setText(row, c, DefaultIfBlank(text, QLatin1String(defaults[c - 3])));
            }
        });
    }};
    if (!ToolDocumentFile(kKind).read(path, {settingsGroup, commandList, variableList})) {
        if (!ToolDocumentFile::lastReadFailed(path))
            repeater.ResetRepeaterVariables(); // a missing file
        return false;
    }
    // The start values are in the grid only now, so the current values can be set from this file's
    // rows.
    repeater.ResetRepeaterVariables();
    return true;
}

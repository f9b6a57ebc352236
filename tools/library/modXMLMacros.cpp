/*
 * Moves the macro list between MacroTable and an XML file. RecallMacros settles which file to
 * read, hands readMacros to ToolDocumentFile for the group "macros" and has the menu rebuilt;
 * SaveMacroFile walks the same table the other way. The table is shared state that readMacros
 * writes directly, so a caller that must survive a failed read needs its own copy of the entries.
 */
#include "tools/library/modXMLMacros.h"

#include "tools/library/MacroTableArray.h"
#include "tools/library/ToolDocumentFile.h"

#include "documents/DocumentServices.h"
#include "foundation/XmlNode.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "preferences/clsProgramPreferences.h"

using namespace automation;

namespace {

const ToolDocumentKind kKind{QStringLiteral("Zelmor Macro File"), QStringLiteral("Error Loading Macro File!"),
                             QStringLiteral("Recall Macros : Unable to open this Macro File, The file may be corrupted! "),
                             QStringLiteral("Unable to save Macror File, Internal Error! ")};

void requireElement(const XmlNode &node)
{
    if (!node.isElement())
        raiseError(Errors::TypeMismatch);
}

// The result tells whether the group held anything recognised: an empty macro or a known field is
// enough, while a group without either gives false.
bool readMacros(const XmlNode &group)
{
    MacroTable.clear();
    bool known = false;
    int n = 1;
    for (const XmlNode &macro : group.children()) {
        requireElement(macro);
        // Other elements are passed over without using up a slot: macro, note, macro fill slots 1
        // and 2.
        if (macro.localName().toLower() != u"macro")
            continue;
        known = known || macro.children().empty(); // an empty entry holds nothing to lose
        for (const XmlNode &field : macro.children()) {
            requireElement(field);
            const QString name = field.localName().toLower();
            known = known || name == u"name" || name == u"command" || name == u"enabled";
            // A field given twice in one macro keeps the later text, and a missing field keeps
            // what clear() left.
            if (name == u"name") {
                MacroTable[n].name = field.text();
            } else if (name == u"command") {
                MacroTable[n].command = field.text();
            } else if (name == u"enabled") {
                // The optional keeps an unreadable text apart from a plain False, which is a valid
                // value.
                const std::optional<bool> enabled = parseBoolean(field.text());
                if (!enabled)
                    throw AutomationError(Errors::TypeMismatch,
                                          QStringLiteral("enabled is not a Boolean: \"%1\"").arg(field.text()));
                MacroTable[n].enabled = *enabled;
            }
        }
        ++n;
    }
    return known;
}

} // namespace

void RebuildMacroMenu()
{
    if (documentServices().rebuildMacroMenu)
        documentServices().rebuildMacroMenu();
}

bool RecallMacros(QString &path)
{
    // The caller's path is changed too, so a true result can mean that the fallback file was read
    // and not the one asked for.
    if (!objFileIO.FileExists(path)) {
        objPreferences.FileMacros = objPreferences.ConfigurationDirectory + QStringLiteral("/MyMacros.zmf");
        path = objPreferences.FileMacros;
    }
    // Tested again because the fallback may be missing as well; MacroTable is then untouched and
    // the menu shows what it already holds.
    if (!objFileIO.FileExists(path)) {
        RebuildMacroMenu();
        return false;
    }
    if (!ToolDocumentFile(kKind).read(path, {{QStringLiteral("macros"), readMacros}}))
        return false;
    RebuildMacroMenu();
    return true;
}

bool SaveMacroFile(const QString &path)
{
    return ToolDocumentFile(kKind).write(path, [](QDomDocument &doc, QDomElement &root) {
        QDomElement macros = doc.createElement(QStringLiteral("macros"));
        for (int n = 1; n <= MacroTableArray::kSlots; ++n) {
            // The first empty command ends the list: with commands in slots 1, 2 and 4, slots 1
            // and 2 are written.
            const MacroEntry &entry = MacroTable[n];
            if (entry.command.isEmpty())
                break;
            QDomElement macro = doc.createElement(QStringLiteral("macro"));
            macro.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("name"), entry.name));
            macro.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("command"), entry.command));
            macro.appendChild(ToolDocumentFile::textElement(doc, QStringLiteral("enabled"),
                                                            entry.enabled ? QStringLiteral("True") : QStringLiteral("False")));
            macros.appendChild(macro);
        }
        root.appendChild(macros);
    });
}

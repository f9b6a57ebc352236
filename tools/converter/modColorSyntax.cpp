/*
 * Loads, saves and lists colour-syntax templates, XML documents with a "settings" group for
 * switches, delimiters and colours and a "commands" group for keywords. ToolDocumentFile handles
 * the file itself and calls back for the content: two readers fill a settings object group by
 * group, and one writer builds both groups. Element names are matched without regard to case, so
 * the readers compare in lower case what the writer spells in mixed case; a renamed element has to
 * change on both sides.
 */
#include "tools/converter/modColorSyntax.h"

#include "tools/library/ToolDocumentFile.h"

#include "foundation/XmlNode.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFileInfo>

using namespace automation;

namespace {

const ToolDocumentKind kKind{QStringLiteral("Zelmor Color Syntax File"), QStringLiteral("Error Loading Color Syntax File!"),
                             QStringLiteral("Unable to open this Color Syntax File, The file may be corrupted! "),
                             QStringLiteral("Unable to save Color Syntax File, Internal Error! ")};

// Entry 0 belongs to slot 1. The names are written to the file as information only; reading goes
// by the index attribute.
const char *const kSlotNames[] = {"Color 1", "Color 2", "Color 3", "Strings", "Comment Blocks"};

// Stray content between the elements raises an error instead of being skipped, so a damaged file
// is not read in part.
void requireElement(const XmlNode &node)
{
    if (!node.isElement())
        raiseError(Errors::TypeMismatch);
}

// A text that is no Boolean raises an error naming the element, rather than passing as false.
bool toBoolean(const XmlNode &node)
{
    const std::optional<bool> value = parseBoolean(node.text());
    if (!value)
        throw AutomationError(Errors::TypeMismatch, QStringLiteral("%1 is not a Boolean: %2").arg(node.name(), node.text()));
    return *value;
}

qint32 toLong(const XmlNode &node)
{
    const std::optional<double> value = parseNumber(node.text());
    if (!value)
        throw AutomationError(Errors::TypeMismatch, QStringLiteral("%1 is not a number: %2").arg(node.name(), node.text()));
    return toInt32(*value);
}

// Fills one slot from a color element. Parts that are absent keep the value target already has,
// and parts with other names, such as Name, are ignored.
void readColor(const XmlNode &color, ColorSyntaxSettings &target)
{
    if (!color.hasAttribute(u"index"))
        throw AutomationError(Errors::TypeMismatch, QStringLiteral("A color has no index"));
    // Halves round to the even neighbour: 2.5 becomes slot 2 and 3.5 becomes slot 4.
    const double index = roundHalfEven(leadingNumber(color.attribute(u"index")));
    // The range is checked only when a value is about to be stored, so a color with index 9 and
    // nothing but a Name raises no error. Index 0 is accepted, since the array has an entry for
    // it.
    auto slot = [&]() -> ColorSlot & {
        if (index < 0 || index > ColorSyntaxSettings::kSlots)
            throw AutomationError(Errors::SubscriptOutOfRange, QStringLiteral("Color slot %1 lies outside 0 to 5").arg(index));
        return target.colors[std::size_t(index)];
    };
    for (const XmlNode &child : color.children()) {
        requireElement(child);
        const QString name = child.localName().toLower();
        if (name == u"forecolor")
            slot().ForeColor = toLong(child);
        else if (name == u"backcolor")
            slot().BackColor = toLong(child);
        else if (name == u"backcolorenabled")
            slot().BackColorEnabled = toBoolean(child);
    }
}

// Returns whether at least one known element was found. Unknown elements are passed over, and
// settings that are absent keep the defaults of target.
bool readSettings(const XmlNode &group, ColorSyntaxSettings &target)
{
    bool known = false;
    for (const XmlNode &child : group.children()) {
        requireElement(child);
        const QString name = child.localName().toLower();
        // Noted before the value is parsed, so the list of names here must be extended together
        // with the branches below.
        known = known || name == u"commentsenabled" || name == u"stringsenabled" || name == u"startcommentdelimiter"
                || name == u"endcommentdelimiter" || name == u"stringdelimeter" || name == u"colors";
        if (name == u"commentsenabled") {
            target.CommentsEnabled = toBoolean(child);
        } else if (name == u"stringsenabled") {
            target.StringsEnabled = toBoolean(child);
        } else if (name == u"startcommentdelimiter") {
            target.StartCommentDelimiter = child.text();
        } else if (name == u"endcommentdelimiter") {
            target.EndCommentDelimiter = child.text();
        } else if (name == u"stringdelimeter") {
            // The spelling is part of the file format and must match the name SaveColorSyntaxFile
            // writes.
            target.StringDelimeter = child.text();
        } else if (name == u"colors") {
            for (const XmlNode &color : child.children()) {
                requireElement(color);
                if (color.localName().toLower() == u"color")
                    readColor(color, target);
            }
        }
    }
    return known;
}

// Fills the keywords from entry 1 on, in file order, and returns whether any usable command
// element was found.
bool readCommands(const XmlNode &group, ColorSyntaxSettings &target)
{
    target.commands = {};
    bool known = false;
    int entry = 1;
    for (const XmlNode &child : group.children()) {
        // Tested before the element is examined, so whatever follows the 200th command is neither
        // stored nor checked.
        if (entry > ColorSyntaxSettings::kKeywords)
            break;
        requireElement(child);
        // Other elements take no entry, so they do not shift the numbering of the keywords.
        if (child.localName().toLower() != u"command")
            continue;
        known = known || child.children().empty(); // an empty entry holds nothing to lose
        for (const XmlNode &part : child.children()) {
            requireElement(part);
            const QString name = part.localName().toLower();
            // The keyword's text sits in an element with the same name as its parent, one level
            // deeper.
            if (name == u"command")
                target.commands[std::size_t(entry)].command = part.text();
            else if (name == u"coloridx")
                target.commands[std::size_t(entry)].coloridx = toLong(part);
            else
                continue;
            known = true;
        }
        // Advances for each command element, even one without a known part, so such an element
        // leaves its entry empty.
        ++entry;
    }
    return known;
}

QString flag(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString ColorSlotName(int slot)
{
    if (slot < 1 || slot > ColorSyntaxSettings::kSlots)
        return QString();
    return QString::fromLatin1(kSlotNames[slot - 1]);
}

bool RecallColorSyntaxFile(const QString &path, ColorSyntaxSettings &settings)
{
    // Reading into a fresh object keeps a half-read file away from the caller, and elements absent
    // from the file get defaults instead of the caller's former values.
    ColorSyntaxSettings target;
    const bool ok = ToolDocumentFile(kKind).read(
        path, {{QStringLiteral("settings"), [&target](const XmlNode &g) { return readSettings(g, target); }},
               {QStringLiteral("commands"), [&target](const XmlNode &g) { return readCommands(g, target); }}});
    if (ok)
        settings = target;
    return ok;
}

bool SaveColorSyntaxFile(const QString &path, const ColorSyntaxSettings &settings)
{
    return ToolDocumentFile(kKind).write(path, [&settings](QDomDocument &doc, QDomElement &root) {
        auto text = [&doc](const char *name, const QString &value) {
            return ToolDocumentFile::textElement(doc, QString::fromLatin1(name), value);
        };
        QDomElement group = doc.createElement(QStringLiteral("settings"));
        group.appendChild(text("CommentsEnabled", flag(settings.CommentsEnabled)));
        group.appendChild(text("StartCommentDelimiter", settings.StartCommentDelimiter));
        group.appendChild(text("EndCommentDelimiter", settings.EndCommentDelimiter));
        group.appendChild(text("StringsEnabled", flag(settings.StringsEnabled)));
        group.appendChild(text("StringDelimeter", settings.StringDelimeter));
        QDomElement colors = doc.createElement(QStringLiteral("colors"));
        // Starts at 1 because slot 0 is unused; the index attribute carries the same number back
        // to readColor.
        for (int slot = 1; slot <= ColorSyntaxSettings::kSlots; ++slot) {
            const ColorSlot &c = settings.colors[std::size_t(slot)];
            QDomElement color = doc.createElement(QStringLiteral("color"));
            color.setAttribute(QStringLiteral("index"), QString::number(slot));
            color.appendChild(text("Name", ColorSlotName(slot)));
            // Written as signed decimal, so a system colour comes out negative: 0x80000011 is
            // written as -2147483631.
            color.appendChild(text("ForeColor", QString::number(c.ForeColor)));
            color.appendChild(text("BackColorEnabled", flag(c.BackColorEnabled)));
            color.appendChild(text("BackColor", QString::number(c.BackColor)));
            colors.appendChild(color);
        }
        group.appendChild(colors);
        root.appendChild(group);

        QDomElement commands = doc.createElement(QStringLiteral("commands"));
        for (int n = 1; n <= ColorSyntaxSettings::kKeywords; ++n) {
            const ColorKeyword &k = settings.commands[std::size_t(n)];
            // Skipping closes gaps: if only entries 1 and 3 are filled, they are read back as
            // entries 1 and 2.
            if (k.command.isEmpty())
                continue;
            QDomElement command = doc.createElement(QStringLiteral("command"));
            command.appendChild(text("command", k.command));
            command.appendChild(text("coloridx", QString::number(k.coloridx)));
            commands.appendChild(command);
        }
        root.appendChild(commands);
    });
}

std::optional<QStringList> ListAllColorFiles(const QString &folder)
{
    const QFileInfo info(folder);
    QString reason;
    // Must come before the folder test, because a missing path is not a folder either and would
    // bring up the box.
    if (!info.exists())
        return QStringList();
    if (!info.isDir())
        reason = QStringLiteral("%1 is not a folder").arg(folder);
    else if (!info.isReadable() || !info.isExecutable())
        reason = QStringLiteral("Permission denied: %1").arg(folder);
    if (!reason.isEmpty()) {
        ui::prompts().msgBox(QStringLiteral("Error encountered: ListAllColorFiles - \r\n") + reason, ui::vbOKOnly,
                             QStringLiteral("DEBUG"));
        return std::nullopt;
    }
    QDir dir(folder);
    // QDir matches name filters without regard to case unless told otherwise, so "A.ZSF" is found
    // too.
    dir.setNameFilters({QStringLiteral("*.zsf")});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QString &name : dir.entryList()) {
        // Unix already hides dot names from this listing; where hiding is a separate file
        // attribute, this test is what leaves them out.
        if (!name.startsWith(u'.'))
            paths.append(folder + u'/' + name);
    }
    return paths;
}

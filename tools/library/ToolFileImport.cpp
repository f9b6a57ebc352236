#include "tools/library/ToolFileImport.h"

#include "tools/library/IRepeaterImportTarget.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/XmlNode.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "preferences/modErrorText.h"

#include <functional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct ImportFailure {
    QString description;
};

struct ImportKind {
    QString detail;         // the header's detail text
    QString detailMismatch; // the detail box's first line
    QString list;           // the third child of root
    bool reportMissingList; // the "<list> tag is not found" box before the failure box
    QString entry;          // a row element of the list
    QString failure;        // the import failure box's first line
    // Fills a new row from one row element.
    std::function<void(FlexGrid &grid, int row, const XmlNode &entry)> fill;
};

void missingTag(const QString &tag)
{
    ui::prompts().msgBox(QStringLiteral("Error Loading XML File:") + kCrLf + kCrLf + QLatin1Char('<') + tag
                             + QStringLiteral("> tag is not found"),
                         ui::vbOKOnly | ui::vbExclamation, DocumentFileHeader::programTitle);
}

bool importFile(const QString &path, FlexGrid &grid, const ImportKind &kind)
{
    if (!objFileIO.FileExists(path))
        return false;
    QString description;
    try {
        QString error;
        std::optional<XmlNode> root = XmlNode::loadDocumentElement(path, &error);
        if (!root)
            throw ImportFailure{error};
        if (root->localName() != u"root") {
            DocumentFileHeader::reportMissingRoot();
            throw ImportFailure{};
        }
        const std::vector<XmlNode> &children = root->children();
        if (children.empty() || !children[0].isElement() || children[0].localName() != u"header") {
            missingTag(QStringLiteral("header"));
            throw ImportFailure{};
        }
        if (!DocumentFileHeader::check(children[0], kind.detail, kind.detailMismatch))
            throw ImportFailure{};
        if (children.size() < 2 || !children[1].isElement())
            throw ImportFailure{};
        if (children.size() < 3 || !children[2].isElement())
            throw ImportFailure{};
        if (children[2].localName() != kind.list) {
            if (kind.reportMissingList)
                missingTag(kind.list);
            throw ImportFailure{};
        }
        for (const XmlNode &entry : children[2].children()) {
            if (!entry.isElement())
                automation::raiseError(automation::Errors::TypeMismatch);
            if (entry.localName().toLower() != kind.entry)
                continue;
            const int row = grid.rows();
            grid.addRow(QString::number(row));
            grid.setText(row, 1, QStringLiteral("1"));
            kind.fill(grid, row, entry);
        }
        return true;
    } catch (const ImportFailure &failure) {
        description = failure.description;
    } catch (const std::exception &e) {
        description = errorDescription(e);
    }
    ui::prompts().msgBox(kind.failure + kCrLf + description, ui::vbOKOnly | ui::vbCritical, QStringLiteral("File Error"));
    return false;
}

// Each child element of entry by its lower-case name; a child that is not an element raises.
void eachChild(const XmlNode &entry, const std::function<void(const QString &, const XmlNode &)> &take)
{
    for (const XmlNode &child : entry.children()) {
        if (!child.isElement())
            automation::raiseError(automation::Errors::TypeMismatch);
        take(child.localName().toLower(), child);
    }
}

} // namespace

bool ImportCommandLibraryFile(const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater)
{
    repeater.EditGrid(false);
    const ImportKind kind{
        QStringLiteral("Zelmor Command Library File"),
        QStringLiteral("Error Importing Command Library File!"),
        QStringLiteral("library"),
        true,
        QStringLiteral("entry"),
        QStringLiteral("Unable to import this Command Library File, The file may be corrupted! "),
        [](FlexGrid &g, int row, const XmlNode &entry) {
            eachChild(entry, [&](const QString &name, const XmlNode &child) {
                if (name == u"command")
                    g.setText(row, 2, child.text());
                else if (name == u"description")
                    g.setText(row, 3, child.text());
            });
        }};
    const bool result = importFile(path, grid, kind);
    grid.update();
    return result;
}

bool ImportVariableManagerFile(const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater)
{
    repeater.EditGrid(false);
    repeater.setCurrentTab(1);
    const ImportKind kind{
        QStringLiteral("Zelmor Variable Manager File"),
        QStringLiteral("Error Importing Variable Manager File!"),
        QStringLiteral("variables"),
        false,
        QStringLiteral("variable"),
        QStringLiteral("Unable to import this Variable Manager File, The file may be corrupted! "),
        [](FlexGrid &g, int row, const XmlNode &entry) {
            g.setText(row, 4, QStringLiteral("+"));
            g.setText(row, 5, QStringLiteral("0"));
            g.setText(row, 6, QStringLiteral("0"));
            eachChild(entry, [&](const QString &name, const XmlNode &child) {
                if (name == u"name") {
                    g.setText(row, 2, child.text());
                } else if (name == u"value") {
                    double value = 0;
                    try {
                        value = automation::leadingNumber(child.text());
                    } catch (...) {
                    }
                    g.setText(row, 3, automation::numberToString(value));
                }
            });
        }};
    const bool result = importFile(path, grid, kind);
    grid.update();
    repeater.ResetRepeaterVariables();
    return result;
}

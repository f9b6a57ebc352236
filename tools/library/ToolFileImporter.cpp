/*
 * Streams an XML file into a grid in parts, adding rows while the file is still being read and
 * judging the document once it has ended. begin() prepares the repeater and the reader, readPart()
 * is repeated until nothing is left, conclude() checks the document and keeps or takes back the
 * rows, and finish() releases the reader and reports. run() goes through this in one call, start()
 * spreads it over turns of the event loop. The rows, the entries taken and the first list error
 * are the state the steps share.
 */
#include "tools/library/ToolFileImporter.h"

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

// Ends conclude() with the failure box. The description stays empty where the structure is wrong
// or a check has shown its own box.
struct ImportFailure {
    QString description;
};

// What differs between the two imports; the reading, the checks and their order are common to
// both.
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

// Each child element of entry by its lower-case name; a child that is not an element raises.
void eachChild(const XmlNode &entry, const std::function<void(const QString &, const XmlNode &)> &take)
{
    for (const XmlNode &child : entry.children()) {
        if (!child.isElement())
            automation::raiseError(automation::Errors::TypeMismatch);
        // Names are lowered here, so the fillers compare with small letters alone; a child that
        // stands twice overwrites the earlier text.
        take(child.localName().toLower(), child);
    }
}

const ImportKind &importKind(ToolFileImporter::Kind kind)
{
    static const ImportKind commands{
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
    static const ImportKind variables{
        QStringLiteral("Zelmor Variable Manager File"),
        QStringLiteral("Error Importing Variable Manager File!"),
        QStringLiteral("variables"),
        false,
        QStringLiteral("variable"),
        QStringLiteral("Unable to import this Variable Manager File, The file may be corrupted! "),
        [](FlexGrid &g, int row, const XmlNode &entry) {
            static const QString plus = QStringLiteral("+");
            static const QString zero = QStringLiteral("0");
            // An entry supplies columns 2 and 3 at most, so the others get their starting texts
            // before its children are read.
            g.setText(row, 4, plus);
            g.setText(row, 5, zero);
            g.setText(row, 6, zero);
            eachChild(entry, [&](const QString &name, const XmlNode &child) {
                if (name == u"name") {
                    g.setText(row, 2, child.text());
                } else if (name == u"value") {
                    // A value that cannot be read as a number stays 0 and does not count as
                    // damage: the variable is still imported.
                    double value = 0;
                    try {
                        value = automation::leadingNumber(child.text());
                    } catch (...) {
                    }
                    g.setText(row, 3, automation::numberToString(value));
                }
            });
        }};
    return kind == ToolFileImporter::CommandLibrary ? commands : variables;
}

// The description of the error a damaged entry raises.
QString typeMismatch()
{
    // Raised and caught on the spot for its text alone, so that a stray child of the list is
    // described in the same words as one inside an entry.
    try {
        automation::raiseError(automation::Errors::TypeMismatch);
    } catch (const std::exception &e) {
        return errorDescription(e);
    }
    return QString();
}

} // namespace

ToolFileImporter::ToolFileImporter(Kind kind, const QString &path, FlexGrid &grid, IRepeaterImportTarget &repeater,
                                   QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_path(path)
    , m_grid(grid)
    , m_repeater(repeater)
{
    // With a zero interval and one shot per start, one part runs per turn of the event loop, and
    // other events get their chance before the next.
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        if (readPart())
            m_turn.start();
        else
            conclude();
    });
}

ToolFileImporter::~ToolFileImporter() = default;

bool ToolFileImporter::run()
{
    begin();
    // A null reader after begin() means that the file does not exist.
    if (!m_reader)
        return finish(false);
    while (readPart()) {
    }
    return conclude();
}

void ToolFileImporter::start()
{
    begin();
    if (!m_reader) {
        // Here finished is emitted before start() returns, so a listener has to be connected
        // beforehand.
        finish(false);
        return;
    }
    m_turn.start();
}

void ToolFileImporter::begin()
{
    m_running = true;
    m_repeater.EditGrid(false);
    if (m_kind == VariableManager)
        m_repeater.setCurrentTab(1);
    if (!objFileIO.FileExists(m_path))
        return;
    // Taken before the first row is added: conclude() cuts the grid back to this count when the
    // document is refused.
    m_rowsBefore = m_grid.rows();
    m_reader = std::make_unique<XmlNodeReader>(m_path);
    // The entries of the root's third child, when it is the list, come one by one.
    const QString list = importKind(m_kind).list;
    // The index counts from 0, so 2 is the third child. The list name is captured by value because
    // the reader calls the test after begin() has returned.
    m_reader->handOver(
        [list](const XmlNode &element, int depth, size_t index) {
            return depth == 1 && index == 2 && element.localName() == list;
        },
        [this](XmlNode &&child) {
            // After a damaged entry the file is still read to its end, as conclude() needs the
            // whole document, but further entries are dropped.
            if (!m_listError)
                m_taken.push_back(std::move(child));
        });
}

bool ToolFileImporter::readPart()
{
    const bool more = m_reader->readSome(TokensPerPart);
    // Runs even when readSome() reports the end, or the entries of the last part would be lost.
    addRows();
    const qint64 size = m_reader->size();
    // Multiplied before dividing, so 512 of 2048 bytes gives 25 and not 0. A size of 0 counts as
    // finished.
    const int percent = size > 0 ? int(std::min<qint64>(100, m_reader->bytesRead() * 100 / size)) : 100;
    // Many parts may fall within one percent; the signal goes out when the number changes.
    if (percent != m_percent) {
        m_percent = percent;
        emit progressed(percent);
    }
    return more;
}

// The rows of the entries taken, added to the grid in one step; a child of the list that is
// not an element, or an entry that holds one, raises as the import takes it: the rows before
// it stay and no more are taken.
void ToolFileImporter::addRows()
{
    const ImportKind &kind = importKind(m_kind);
    // Points into m_taken, which must therefore stay unchanged until the rows are filled.
    std::vector<const XmlNode *> entries;
    bool damaged = false;
    for (const XmlNode &node : m_taken) {
        if (!node.isElement()) {
            damaged = true;
            break;
        }
        // An element of another name is passed over without being an error.
        if (node.localName().toLower() == kind.entry)
            entries.push_back(&node);
    }
    if (!entries.empty()) {
        const int first = m_grid.rows();
        // One resize for the whole part: with 5 rows and 3 entries the grid grows to 8, and rows 5
        // to 7 are filled with their own numbers in column 0.
        m_grid.setRows(first + int(entries.size()));
        static const QString enabled = QStringLiteral("1");
        for (size_t i = 0; i < entries.size(); ++i) {
            const int row = first + int(i);
            m_grid.setText(row, 0, QString::number(row));
            m_grid.setText(row, 1, enabled);
            try {
                kind.fill(m_grid, row, *entries[i]);
            } catch (const std::exception &e) {
                m_listError = errorDescription(e);
                // The row that raised stays with what it had received, and those made ready behind
                // it go. If the second of three entries fails in row 6, the grid ends with 7 rows.
                m_grid.setRows(row + 1);
                break;
            }
        }
    }
    // An entry that failed stands before the stray child in the document, so its error is the one
    // kept.
    if (damaged && !m_listError)
        m_listError = typeMismatch();
    m_taken.clear();
}

bool ToolFileImporter::conclude()
{
    const ImportKind &kind = importKind(m_kind);
    QString description;
    try {
        QString error;
        std::optional<XmlNode> root = m_reader->take(&error);
        m_reader.reset();
        if (!root)
            throw ImportFailure{error};
        if (root->localName() != u"root") {
            DocumentFileHeader::reportMissingRoot();
            throw ImportFailure{};
        }
        // The places are fixed: the header first, then an element of whatever name, then the list.
        // Names are compared with case here, unlike those of the entries.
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
        // Looked at last, so a document refused as a whole is reported as such even when its list
        // was damaged too. A list error alone leaves the rows added before it in the grid.
        if (!m_listError)
            return finish(true);
        description = *m_listError;
    } catch (const ImportFailure &failure) {
        description = failure.description;
        // The rows went in while the file was being read, ahead of these checks, so a refusal has
        // to take all of them out again.
        m_grid.setRows(m_rowsBefore);
    } catch (const std::exception &e) {
        description = errorDescription(e);
        m_grid.setRows(m_rowsBefore);
    }
    ui::prompts().msgBox(kind.failure + kCrLf + description, ui::vbOKOnly | ui::vbCritical, QStringLiteral("File Error"));
    return finish(false);
}

// All ways out pass through here, the missing file included. The variables are reset and m_running
// is cleared before the signal, so a listener finds the import over.
bool ToolFileImporter::finish(bool imported)
{
    m_reader.reset();
    m_grid.update();
    if (m_kind == VariableManager)
        m_repeater.ResetRepeaterVariables();
    m_running = false;
    emit finished(imported);
    return imported;
}

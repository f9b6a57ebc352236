/*
 * Shows the codes 1 to 255 as grid rows and lets the user choose a notation for each code by
 * picking a cell in that notation's column. The global CustomDataFormatTable is what is being
 * edited: choices and custom texts go straight into it, and paintRow and ShowFormats draw the grid
 * from it. The toolbar and closing() move the table to and from the file named in
 * objPreferences.FileCustomData, which also supplies the window title and so must be set before
 * titleText is called.
 */
#include "tools/converter/frmCustomDataEditor.h"

#include "tools/converter/CustomDataFormatTable.h"
#include "tools/converter/modXMLCustomDataFormat.h"

#include "documents/DocumentServices.h"
#include "foundation/DocumentFileHeader.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/modErrorText.h"

#include <QFileInfo>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr int kToolbar = CommandBand::Toolbar;

const BarDesignRow kBar[] = {
    {.band = "ActiveBar21", .kind = kToolbar, .caption = "Custom Data Editor"},
    {.band = "ActiveBar21", .key = "new", .caption = "New", .hint = "New custom data format file"},
    {.band = "ActiveBar21", .key = "open", .caption = "Open", .hint = "Open a custom data format file"},
    {.band = "ActiveBar21", .key = "save", .caption = "Save", .hint = "Save the custom data format file"},
    {.band = "ActiveBar21", .key = "sep1", .type = CommandTool::Separator},
    {.band = "ActiveBar21", .key = "close", .caption = "Close", .hint = "Close the editor"},
};

// The order matters beyond the captions: paintRow compares a column's index with Format, and
// ApplySelectedFormat stores that index as the format.
const char *const kHeaders[] = {"DEC", "HEX", "OCT", "BIN", "ASCII", "CUSTOM"};
constexpr int kWidths[] = {960, 960, 960, 1500, 1500, 960};

const char *const kControlNames[33] = {
    "<Null>", "<SOH>", "<STX>", "<ETX>",  "<EOT>",      "<ENQ>", "<ACK>",      "<BELL>",     "<BS>",
    "<TAB>",  "<LF>",  "<VT>",  "<FF>",   "<CR>",       "<SO>",  "<SI>",       "<DLE>",      "<DC1/XON>",
    "<DC2>",  "<DC3/XOFF>", "<DC4/DCL>", "<NAK>", "<SYN>", "<ETB>", "<CNCL>", "<EM>", "<SUB>",
    "<ESC>",  "<FS>",  "<GS>",  "<RS>",   "<DEL>",      "<SPACE>"};

const QString kFilter = QStringLiteral("Zelmor Custom Data Format (*.zcd)|*.zcd");

} // namespace

frmCustomDataEditor::frmCustomDataEditor(QWidget *parent)
    : ModalToolWindow(QStringLiteral("frmCustomDataEditor"), kBar, parent)
    , m_grid(new FlexGrid)
{
    setCentralWidget(m_grid);
    bar().setObjectName(QStringLiteral("ActiveBar21"));
    resize(640, 480);

    m_grid->setObjectName(QStringLiteral("grid"));
    // Column 0 is hidden and the six notations follow it. The 256 rows are the header and one row
    // per code, so a row number equals its code.
    m_grid->setCols(7);
    m_grid->setRows(256);
    m_grid->setColumn0Hidden(true);
    for (int c = 0; c < 6; ++c) {
        m_grid->setText(0, gridColumn(c), QString::fromLatin1(kHeaders[c]));
        m_grid->setColumnWidth(gridColumn(c), kWidths[c]);
    }
    m_grid->setBackColorAlternate(kAlternateRows);
    m_grid->setSelectionMode(FlexGrid::SelectionFree);
    m_grid->setEditable(true); // the before-edit rule decides

    connect(m_grid, &FlexGrid::beforeEdit, this, [](int row, int col, bool *cancel) {
        if (row < 1 || col != gridColumn(cdfCustom))
            *cancel = true;
    });
    // The typed text goes into the table at once, so a later save or closing needs nothing from
    // the grid.
    connect(m_grid, &FlexGrid::afterEdit, this, [this](int row, int col) {
        if (row >= 1 && row <= 255 && col == gridColumn(cdfCustom))
            setCustomDataEntryText(row, m_grid->text(row, col));
    });
    // Double-click, Return, Enter, Space and a plain click all end in ApplySelectedFormat. Storing
    // the same format again changes nothing, so one action that raises several of these signals
    // gives the same result.
    connect(m_grid, &FlexGrid::doubleClicked, this, [this] { passOver([this] { ApplySelectedFormat(); }); });
    connect(m_grid, &FlexGrid::keyPressed, this, [this](int key, int, bool *) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            passOver([this] { ApplySelectedFormat(); });
    });
    // The further notification: a mouse click released on a cell.
    connect(m_grid->table(), &QTableWidget::clicked, this, [this] { passOver([this] { ApplySelectedFormat(); }); });

    load();
}

frmCustomDataEditor::~frmCustomDataEditor() = default;

QString frmCustomDataEditor::titleText()
{
    return QStringLiteral(" Custom Data Editor  (") + objPreferences.FileCustomData + QStringLiteral(")");
}

void frmCustomDataEditor::load()
{
    passOver([this] {
        if (documentServices().restoreFormPosition)
            documentServices().restoreFormPosition(this);
    });
    passOver([this] { setWindowTitle(titleText()); });
    for (int n = 1; n <= 255; ++n) {
        passOver([&] {
            // Code 10, for example, gives 10, Ah, 12, 00001010 and <LF>.
            const QString texts[5] = {QString::number(n), QString::number(n, 16).toUpper() + u'h',
                                      QString::number(n, 8), WholeNumberToBinary(automation::Variant(qint32(n))),
                                      n <= 127 ? GetAsciiName(qint16(n)) : QStringLiteral("N/A")};
            for (int k = 0; k < 5; ++k) {
                m_grid->setText(n, gridColumn(k), texts[k]);
                // The inner table counts neither the header row nor the hidden column, so both
                // indexes are one lower than in the grid: code 1 is table row 0.
                if (QTableWidgetItem *cell = m_grid->table()->item(n - 1, gridColumn(k) - 1))
                    cell->setTextAlignment(Qt::AlignCenter);
            }
            if (n > 127) {
                m_grid->setCellBackColor(n, gridColumn(cdfAscii), kGreyText);
                m_grid->setCellForeColor(n, gridColumn(cdfAscii), kWhite);
            }
        });
    }
    // Runs after the loop because paintRow expects the grey ASCII cells above 127 to be painted
    // already.
    passOver([this] { ShowFormats(); });
}

// Codes up to 32 are looked up, so 9 gives <TAB>; above that the character itself is returned, 65
// giving A. The bounds match the 33 entries, and a negative n is never used as an index.
QString frmCustomDataEditor::GetAsciiName(qint16 n)
{
    if (n >= 0 && n <= 32)
        return QString::fromLatin1(kControlNames[n]);
    return QString(QChar(char16_t(quint8(n))));
}

// Repaints all the cells of a row, not just the marked one, so the mark of the previous format
// disappears.
void frmCustomDataEditor::paintRow(int n)
{
    const qint16 format = CustomDataFormatTable[std::size_t(n)].Format;
    for (int k = 0; k < 6; ++k) {
        const int col = gridColumn(k);
        if (k == format) {
            m_grid->setCellBackColor(n, col, kMarked);
            m_grid->setCellFontBold(n, col, true);
        } else if (n > 127 && k == cdfAscii) {
            // Keeps the grey that load gave the N/A cell; the row stripe below would paint over
            // it.
            continue;
        } else {
            // Puts back the stripe a mark may have covered: the normal colour on odd rows, the
            // alternate one on even rows.
            m_grid->setCellBackColor(n, col, n % 2 ? m_grid->backColor() : m_grid->backColorAlternate());
            m_grid->setCellFontBold(n, col, false);
        }
    }
}

void frmCustomDataEditor::ShowFormats()
{
    for (int n = 1; n <= 255; ++n) {
        paintRow(n);
        m_grid->setText(n, gridColumn(cdfCustom), customDataEntryText(n));
    }
}

void frmCustomDataEditor::ApplySelectedFormat()
{
    const FlexGrid::Selection sel = m_grid->selection();
    // The format comes from the current cell's column and the rows from the selection, so a
    // selection across several columns still applies one format.
    const int code = m_grid->col() - gridColumn(0);
    if (code < 0 || code > cdfCustom)
        return;
    const int top = std::max(sel.row1, 1);
    int bottom = std::min(sel.row2, 255);
    // There is no ASCII name above 127. Selecting rows 120 to 140 in that column changes 120 to
    // 127; with rows 130 to 140 bottom ends below top and the loop does not run.
    if (code == cdfAscii)
        bottom = std::min(bottom, 127);
    for (int n = top; n <= bottom; ++n) {
        CustomDataFormatTable[std::size_t(n)].Format = qint16(code);
        paintRow(n);
    }
}

void frmCustomDataEditor::SetAllFormats(qint16 code)
{
    for (int n = 1; n <= 255; ++n) {
        // When code is cdfAscii, codes above 127 keep the format they had.
        if (n <= 127 || code != cdfAscii)
            CustomDataFormatTable[std::size_t(n)].Format = code;
        paintRow(n);
    }
}

void frmCustomDataEditor::ToolClick(const QString &key)
{
    const QString name = key.toLower();
    try {
        if (name == u"new")
            fileNew();
        else if (name == u"open")
            fileOpen();
        else if (name == u"save")
            fileSave();
        else if (name == u"close")
            close();
    } catch (...) {
    }
}

// Splits path into folder and file name for the inherited dialog; an empty path passes an empty
// folder and name.
QString frmCustomDataEditor::askFile(bool save, const QString &title, const QString &path, bool createPrompt) const
{
    return ModalToolWindow::askFile(save, title, path.isEmpty() ? QString() : objFileIO.ExtractDirectoryPath(path),
                                    QFileInfo(path).fileName(), kFilter, createPrompt);
}

void frmCustomDataEditor::fileNew()
{
    // The qualified name is needed because this class's own askFile hides the inherited one. An
    // exception here leaves the table and the file name untouched.
    const QString chosen = ModalToolWindow::askFile(true, QStringLiteral("Select NEW Custom Data Format File:"),
                                                    objPreferences.ConfigurationDirectory, QString(), kFilter, true);
    objPreferences.FileCustomData = chosen;
    setWindowTitle(titleText());
    SetAllFormats(cdfDecimal);
}

void frmCustomDataEditor::fileOpen()
{
    const QString chosen =
        askFile(false, QStringLiteral("Select Custom Data Format File to OPEN:"), objPreferences.FileCustomData, false);
    if (!objFileIO.FileExists(chosen)) {
        ui::prompts().msgBox(QStringLiteral("Error! File Not Found!"), ui::vbOKOnly | ui::vbCritical,
                             QStringLiteral("OPEN Custom Data Format File"));
        return;
    }
    // A file that cannot be read must not leave part of itself in the table: the next
    // close would write it into the previous file.
    const auto before = CustomDataFormatTable;
    // The call gets its own copy, so the name stored in the preferences is the chosen one whatever
    // happens to path.
    QString path = chosen;
    if (RecallCustomDataFormatFile(path))
        objPreferences.FileCustomData = chosen;
    else
        CustomDataFormatTable = before;
    setWindowTitle(titleText());
    ShowFormats();
}

void frmCustomDataEditor::fileSave()
{
    objPreferences.FileCustomData =
        askFile(true, QStringLiteral("Select Custom Data Format File to SAVE:"), objPreferences.FileCustomData, false);
    setWindowTitle(titleText());
    SaveCustomDataFormatFile(objPreferences.FileCustomData);
}

// Edits are already in the table, so closing writes them to the current file without asking.
void frmCustomDataEditor::closing()
{
    passOver([this] {
        if (documentServices().saveFormPosition)
            documentServices().saveFormPosition(this);
    });
    passOver([] { SaveCustomDataFormatFile(objPreferences.FileCustomData); });
}

QString WholeNumberToBinary(const automation::Variant &value)
{
    try {
        const double number = automation::CDbl(value);
        // Fractions such as 2.5 end here, and so does NaN, which compares unequal to everything.
        if (number != std::floor(number)) {
            ui::prompts().msgBox(QStringLiteral("Only Whole Numbers can be converted"), ui::vbOKOnly | ui::vbCritical,
                                 DocumentFileHeader::programTitle);
            return QString();
        }
        // The upper limit is 2 to the power 53, up to which a double holds every whole number
        // exactly. Checking the range first also keeps the conversion to quint64 defined.
        if (number < 0 || number > 9007199254740992.0)
            automation::raiseError(automation::Errors::Overflow);
        QString digits = QString::number(quint64(number), 2);
        // Pads to at least eight digits: 5 becomes 101 and then 00000101, while 256 keeps its nine
        // digits.
        if (digits.size() < 8)
            digits = QString(8 - digits.size(), u'0') + digits;
        return digits;
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("Error Encountered !\r\r") + errorDescription(e),
                             ui::vbOKOnly | ui::vbCritical, QStringLiteral("Error!"));
        return QString();
    }
}

/*
 * Shows the command library in a grid tool window, sends chosen commands to the active session and
 * explains the row under the pointer in a balloon tip. The overrides supply what is particular to
 * this window, such as its file functions and stored preferences, while the tips are driven by
 * mouse moves and the viewport's leave event. Both share m_tipRow, the row last dealt with.
 * Sending works only in runtime mode and dropping text only in editor mode.
 */
#include "tools/library/frmCommandLibrary.h"

#include "tools/library/CommandLibraryFile.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolSessionLinks.h"

#include "foundation/ProgramLocations.h"
#include "foundation/BalloonTooltip.h"
#include "foundation/modTooltip.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QEvent>
#include <QTableWidget>

namespace {

constexpr int Popup = CommandBand::Popup;
constexpr int Toolbar = CommandBand::Toolbar;
constexpr int Separator = CommandTool::Separator;

// Each band begins with a row that has no key and gives the band's kind; its tools follow in
// order. The keys "edit" and "noedit" name the opposite of what they offer: "edit" reads Close
// Edit and "noedit" reads Edit, in both bands.
const BarDesignRow kBar[] = {
    {.band = "mnuCL", .kind = Toolbar},
    {.band = "mnuCL", .key = "new", .hint = "New Command Library File", .picture = "new"},
    {.band = "mnuCL", .key = "open", .hint = "Open Command Library File", .picture = "open"},
    {.band = "mnuCL", .key = "save", .hint = "Save Command Library File", .picture = "save"},
    {.band = "mnuCL", .key = "sep1", .type = Separator},
    {.band = "mnuCL", .key = "edit", .hint = "Close Edit", .picture = "edit"},
    {.band = "mnuCL", .key = "noedit", .hint = "Edit", .picture = "noedit"},
    {.band = "mnuCL", .key = "sep2", .type = Separator},
    {.band = "mnuCL", .key = "add", .hint = "Add Command", .picture = "add"},
    {.band = "mnuCL", .key = "remove", .hint = "Remove Command(s)", .picture = "remove"},
    {.band = "mnuCL", .key = "sep3", .type = Separator},
    {.band = "mnuCL", .key = "up", .hint = "Move Command Up", .picture = "up"},
    {.band = "mnuCL", .key = "down", .hint = "Move Command Down", .picture = "down"},
    {.band = "mnuCL", .key = "sep4", .type = Separator},
    {.band = "mnuCL", .key = "help", .caption = "Help"},

    {.band = "popup", .kind = Popup},
    {.band = "popup", .key = "copy", .caption = "Copy", .description = "Copy current selection to clipboard",
     .picture = "copy"},
    {.band = "popup", .key = "paste", .caption = "Paste", .description = "Paste clipboard contents into document",
     .picture = "paste"},
    {.band = "popup", .key = "sep1", .type = Separator},
    {.band = "popup", .key = "new", .caption = "New", .picture = "new"},
    {.band = "popup", .key = "open", .caption = "Open", .hint = "Open Command Library File", .picture = "open"},
    {.band = "popup", .key = "save", .caption = "Save", .hint = "Save Command Library File", .picture = "save"},
    {.band = "popup", .key = "sep2", .type = Separator},
    {.band = "popup", .key = "noedit", .caption = "Edit", .picture = "noedit"},
    {.band = "popup", .key = "edit", .caption = "Close Edit", .picture = "edit"},
    {.band = "popup", .key = "sep3", .type = Separator},
    {.band = "popup", .key = "add", .caption = "Add", .picture = "add"},
    {.band = "popup", .key = "remove", .caption = "Remove", .picture = "remove"},
    {.band = "popup", .key = "up", .caption = "Move Up", .picture = "up"},
    {.band = "popup", .key = "down", .caption = "Move Down", .picture = "down"},
    {.band = "popup", .key = "sep4", .type = Separator},
    {.band = "popup", .key = "toolbox", .caption = "View Toolbox"},
};

// The band named in toolBand must be one that kBar defines, so a renamed band has to change in
// both places.
GridToolDesign design()
{
    GridToolDesign d;
    d.tag = QStringLiteral("frmCommandLibrary");
    d.caption = QStringLiteral(" Command Library");
    d.toolBand = QStringLiteral("mnuCL");
    d.bar = kBar;
    d.column1 = QStringLiteral("Command");
    d.column2 = QStringLiteral("Description");
    d.firstEdge = Qt::LeftDockWidgetArea;
    d.newTitle = QStringLiteral("Enter NEW Command Library File:");
    d.openTitle = QStringLiteral("Enter Command Library File to OPEN:");
    d.saveTitle = QStringLiteral("Enter Command Library File to SAVE:");
    d.filter = QStringLiteral("Zelmor Command Library File (*.zcl)|*.zcl");
    d.missingFileTitle = QStringLiteral("OPEN Command Library File");
    return d;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

frmCommandLibrary::frmCommandLibrary(ToolSessionLinks &links, QWidget *parent)
    : GridToolWindow(design(), parent)
    , m_links(links)
{
    setDesignPictures(bar(), kBar, ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    addTool(QStringLiteral("help"), [] {
        ui::prompts().msgBox(helpText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Command Library Tool"));
    });
    // Moves without a button pressed reach the grid only while it tracks the mouse; leaving
    // the rows (for the header, or off the grid) is heard too.
    grid().table()->viewport()->setMouseTracking(true);
    // The viewport, not the table, receives the mouse events over the cells, so the filter sits
    // there and eventFilter compares against the same widget.
    grid().table()->viewport()->installEventFilter(this);
    // Qt does not support exceptions leaving a slot, so a tip that fails is dropped here and the
    // next move to another row tries again.
    connect(&grid(), &FlexGrid::mouseMoved, this, [this](int buttons, int, int, int) {
        try {
            mouseMoved(buttons);
        } catch (...) {
        }
    });
}

frmCommandLibrary::~frmCommandLibrary() = default;

// The text is put together on the first call and kept. The empty strings in the list become blank
// lines once joined.
const QString &frmCommandLibrary::helpText()
{
    static const QString text = QStringList{
        QStringLiteral("The command repeater can store lists of commonly used"),
        QStringLiteral("commands in individual library files. You can create and"),
        QStringLiteral("recall as many command libreary files as you need."),
        QString(),
        QStringLiteral("To edit the command library listing, click the 'E' icon to"),
        QStringLiteral("open the editor mode.  When your changes are complete, click"),
        QStringLiteral("click the 'E' again to return to the runtime mode"),
        QString(),
        QStringLiteral("You can double-click the command library entry to send"),
        QStringLiteral("the command to the current session.  You can also drag"),
        QStringLiteral("and drop the command library entry in the session command"),
        QStringLiteral("bar if you wish to make any changed before sending."),
    }.join(kCrLf);
    return text;
}

// The search starts below the heading and leaves at the first exact match, so a command already
// listed causes neither a new row nor a save.
void frmCommandLibrary::AddCommand(const QString &newCommand)
{
    if (newCommand.isEmpty())
        return;
    FlexGrid &g = grid();
    for (int r = 1; r < g.rows(); ++r) {
        if (g.text(r, 1) == newCommand)
            return;
    }
    // The row is appended, which makes rows() - 1 its index. Only the command is filled in, and
    // the description can be typed later in editor mode.
    g.addRow();
    g.setText(g.rows() - 1, 1, newCommand);
    // The file written is the one in the preferences, the same path that pathSetting() hands out,
    // so the addition goes to the library currently in use.
    SaveCommandLibraryFile(*this, objPreferences.FileCommandLibrary, g);
}

// Each part is a label line, the text and a blank line, and the hint on sending ends the tip.
// Without a description its whole part is left out, so no label stands over nothing.
QString frmCommandLibrary::tipText(int row) const
{
    QStringList lines = {QStringLiteral("COMMAND:     "), grid().text(row, 1), QString()};
    const QString description = grid().text(row, 2);
    if (!description.isEmpty())
        lines << QStringLiteral("DESCRIPTION: ") << description << QString();
    lines << QStringLiteral("(double-click row to send command to current")
          << QStringLiteral("session; or drag command to session command bar)");
    return lines.join(kCrLf);
}

void frmCommandLibrary::mouseMoved(int buttons)
{
    // With a button down the user is selecting or dragging; the tip and m_tipRow then stay as they
    // are.
    if (buttons != Qt::NoButton)
        return;
    const int row = grid().mouseRow();
    // Moves arrive for every few pixels, but only a change of row does any work, so the tip is not
    // shown anew while the pointer stays within a row.
    if (row == m_tipRow)
        return;
    // The row is remembered even when it has no tip. Going from row 3 to a blank row 4 closes the
    // tip, and going back to 3 differs from 4 and shows it again.
    m_tipRow = row;
    // A row with neither a command nor a description (the editor's new row) has nothing to
    // tell; off the entry rows the tip of the row the pointer left goes.
    const bool entry = row >= 1 && row < grid().rows();
    if (entry && !(grid().text(row, 1).isEmpty() && grid().text(row, 2).isEmpty()))
        ShowBalloonTooltip(&grid(), tipText(row), false);
    else
        closeTip();
}

void frmCommandLibrary::closeTip()
{
    // The current tip may belong to another control, so it is taken down only when it hangs on
    // this grid.
    if (BalloonTooltip *tip = CurrentBalloonTooltip(); tip && tip->control() == &grid())
        ShowBalloonTooltip(nullptr, QString(), false);
}

bool frmCommandLibrary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid().table()->viewport() && event->type() == QEvent::Leave) {
        // No row has the index -1, so coming back to the same row counts as a change and shows its
        // tip again. With the old row kept, mouseMoved would return early.
        m_tipRow = -1;
        closeTip();
    }
    // The event is passed on in every case; the tip handling only listens.
    return GridToolWindow::eventFilter(watched, event);
}

void frmCommandLibrary::sendSelected()
{
    // Row 0 is the heading and is not sent. The answer of the send is not needed, since the
    // service itself tells the user when no session can take the text.
    const int row = grid().rowSel();
    if (row >= 1)
        m_links.ActiveSessionSendData(grid().text(row, 1));
}

void frmCommandLibrary::gridDoubleClicked()
{
    if (!isEditorMode())
        sendSelected();
}

bool frmCommandLibrary::gridKeyPressed(int key, int)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. In editor mode the key is
    // declined, so that Enter cannot send a command while the list is being edited.
    if (isEditorMode() || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    sendSelected();
    return true;
}

void frmCommandLibrary::dropText(const QString &text)
{
    FlexGrid &g = grid();
    // The text goes into the selected cell, wherever the pointer let go of it. Row 0 and column 0,
    // the heading and the row numbers, are refused below.
    const int row = g.rowSel();
    const int col = g.colSel();
    if (!isEditorMode() || row < 1 || col < 1)
        return;
    // Characters that XML cannot hold are taken out now, because the cell will later be written to
    // the library file.
    const QString kept = ToolDocumentFile::withoutNonXmlCharacters(text);
    // Text in square brackets counts as a variable's token and is added to the cell: "ping " with
    // "[HOST]" dropped on it becomes "ping [HOST]". Any other text, such as "show log", replaces
    // what the cell held.
    const bool token = kept.startsWith(QLatin1Char('[')) && kept.endsWith(QLatin1Char(']'));
    g.setText(row, col, token ? g.text(row, col) + kept : kept);
}

QString frmCommandLibrary::pathSetting() const
{
    return objPreferences.FileCommandLibrary;
}

void frmCommandLibrary::setPathSetting(const QString &path)
{
    // AddCommand saves to this same preference, so a path set here is also where later additions
    // go.
    objPreferences.FileCommandLibrary = path;
}

bool frmCommandLibrary::readFile(const QString &path)
{
    return RecallCommandLibrary(*this, path, grid());
}

bool frmCommandLibrary::writeFile(const QString &path)
{
    return SaveCommandLibraryFile(*this, path, grid());
}

void frmCommandLibrary::storeToolboxHidden(bool hidden)
{
    objPreferences.CommandLibraryToolboxHidden = hidden;
}

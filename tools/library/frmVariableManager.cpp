/*
 * Turns a two-column grid into a list of named values and swaps their tokens for those values in
 * text passed to ProcessString. The base window is set up from design() and reaches the
 * variable-specific parts, such as files, copying, dragging, edits and keys, through the overrides
 * here. The switch for replacement lives in objPreferences and not in the window:
 * setReplacementEnabled writes it, ShowReplacementState draws it and ProcessString obeys it. The
 * grid itself is the list, so an edit counts from the next ProcessString on, saved or not.
 */
#include "tools/library/frmVariableManager.h"

#include "tools/library/ToolSessionLinks.h"
#include "tools/library/VariableManagerFile.h"
#include "tools/library/VariableNames.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "preferences/clsProgramPreferences.h"

#include <QFont>

namespace {

constexpr int Popup = CommandBand::Popup;
constexpr int Toolbar = CommandBand::Toolbar;
constexpr int Separator = CommandTool::Separator;

// A row with a kind and no key opens a band, and the tool rows after it repeat that band's name.
// Disabled and Enabled are two faces of one switch, shown by turns. A change to the keys disabled,
// enabled or format must be made in the constructor's addTool calls as well.
const BarDesignRow kBar[] = {
    {.band = "mnuVM", .kind = Toolbar},
    {.band = "mnuVM", .key = "disabled", .caption = "Disabled", .hint = "Disabel Variable Replacement"},
    {.band = "mnuVM", .key = "enabled", .caption = "Enabled", .hint = "Variable Replacements Enabled"},
    {.band = "mnuVM", .key = "sep1", .type = Separator},
    {.band = "mnuVM", .key = "new", .caption = "New", .hint = "New Variable Manager File"},
    {.band = "mnuVM", .key = "open", .caption = "Open", .hint = "Open Variable Manager File"},
    {.band = "mnuVM", .key = "save", .caption = "Save", .hint = "Save Variable Manager File"},
    {.band = "mnuVM", .key = "sep2", .type = Separator},
    {.band = "mnuVM", .key = "edit", .caption = "Close Edit", .hint = "Close Edit"},
    {.band = "mnuVM", .key = "noedit", .caption = "Edit", .hint = "Edit"},
    {.band = "mnuVM", .key = "sep3", .type = Separator},
    {.band = "mnuVM", .key = "add", .caption = "Add", .hint = "Add Variable"},
    {.band = "mnuVM", .key = "remove", .caption = "Remove", .hint = "Remove Variabe(s)"},
    {.band = "mnuVM", .key = "sep4", .type = Separator},
    {.band = "mnuVM", .key = "up", .caption = "Up", .hint = "Move Variable Up"},
    {.band = "mnuVM", .key = "down", .caption = "Down", .hint = "Move Variable Down"},

    {.band = "popup", .kind = Popup},
    {.band = "popup", .key = "disabled", .caption = "Disabled"},
    {.band = "popup", .key = "enabled", .caption = "Enabled"},
    {.band = "popup", .key = "sep1", .type = Separator},
    {.band = "popup", .key = "copy", .caption = "Copy", .description = "Copy current selection to clipboard"},
    {.band = "popup", .key = "paste", .caption = "Paste", .description = "Paste clipboard contents into document"},
    {.band = "popup", .key = "sep2", .type = Separator},
    {.band = "popup", .key = "new", .caption = "New"},
    {.band = "popup", .key = "open", .caption = "Open"},
    {.band = "popup", .key = "save", .caption = "Save"},
    {.band = "popup", .key = "sep3", .type = Separator},
    {.band = "popup", .key = "noedit", .caption = "Edit"},
    {.band = "popup", .key = "edit", .caption = "Close Edit"},
    {.band = "popup", .key = "sep4", .type = Separator},
    {.band = "popup", .key = "add", .caption = "Add"},
    {.band = "popup", .key = "remove", .caption = "Remove"},
    {.band = "popup", .key = "up", .caption = "Move Up"},
    {.band = "popup", .key = "down", .caption = "Move Down"},
    {.band = "popup", .key = "sep5", .type = Separator},
    {.band = "popup", .key = "toolbox", .caption = "View Toolbox"},
    {.band = "popup", .key = "format", .caption = "Change Grid Format", .hidden = true},
};

GridToolDesign design()
{
    GridToolDesign d;
    d.tag = QStringLiteral("frmVariableManager");
    d.caption = QStringLiteral(" Variable Manager");
    // Has to match the toolbar's band name in kBar; ShowReplacementState spells the same name out
    // again.
    d.toolBand = QStringLiteral("mnuVM");
    d.bar = kBar;
    d.column1 = QStringLiteral("Variable");
    d.column2 = QStringLiteral("Value");
    d.firstEdge = Qt::RightDockWidgetArea;
    d.newTitle = QStringLiteral("Enter NEW Variable Manager File:");
    d.openTitle = QStringLiteral("Enter Variable Manager File to OPEN:");
    d.saveTitle = QStringLiteral("Enter Variable Manager File to SAVE:");
    d.filter = QStringLiteral("Zelmor Variable Manager File (*.zvm)|*.zvm");
    d.missingFileTitle = QStringLiteral("OPEN Variable Manager File");
    return d;
}

} // namespace

frmVariableManager::frmVariableManager(ToolSessionLinks &links, QWidget *parent)
    : GridToolWindow(design(), parent)
    , m_links(links)
{
    // Arial 6.75 pt as designed, on the installed font that stands for it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(6.75);
    grid().setFont(font);
    // A tool names the present state and a click leaves that state: Disabled is visible while
    // replacement is off, so it switches on, and Enabled switches off.
    addTool(QStringLiteral("disabled"), [this] { setReplacementEnabled(true); });
    addTool(QStringLiteral("enabled"), [this] { setReplacementEnabled(false); });
    addTool(QStringLiteral("format"), [] {});
    ShowReplacementState();
    EditGrid(false);
    grid().select(0, 0);
}

frmVariableManager::~frmVariableManager() = default;

void frmVariableManager::setReplacementEnabled(bool enabled)
{
    // Stored first, because ShowReplacementState reads the preference back and does not get the
    // argument.
    objPreferences.VariableManagerEnabled = enabled;
    ShowReplacementState();
}

void frmVariableManager::ShowReplacementState()
{
    const bool enabled = objPreferences.VariableManagerEnabled;
    // Toolbar and pop-up are set together so that they agree; the opposite flags leave one tool of
    // the pair visible in either band.
    for (const char *band : {"mnuVM", "popup"}) {
        setToolVisible(QLatin1String(band), QStringLiteral("enabled"), enabled);
        setToolVisible(QLatin1String(band), QStringLiteral("disabled"), !enabled);
    }
}

qint32 frmVariableManager::GetVariableCount() const
{
    // Row 0 is the header: a grid of 4 rows holds variables in rows 1 to 3, and a bare header
    // gives 0.
    return grid().rows() - 1;
}

bool frmVariableManager::ProcessString(QString &sData) const
{
    if (!objPreferences.VariableManagerEnabled || GetVariableCount() <= 0)
        return false;
    bool replaced = false;
    const FlexGrid &g = grid();
    // Row order matters, since a value put in by one row can hold the token of a later one. With A
    // = "[B]" above B = "7", the text "[A]" becomes "[B]" and then "7"; with B above A it stays
    // "[B]".
    for (int r = 1; r <= GetVariableCount(); ++r) {
        if (variableNames::replaceFirstToken(sData, g.text(r, 1), g.text(r, 2)))
            replaced = true;
    }
    return replaced;
}

void frmVariableManager::CheckVarNames()
{
    variableNames::markRepeated(grid(), 1, 2);
}

QString frmVariableManager::pathSetting() const
{
    return objPreferences.FileVariableManager;
}

void frmVariableManager::setPathSetting(const QString &path)
{
    objPreferences.FileVariableManager = path;
}

bool frmVariableManager::readFile(const QString &path)
{
    return RecallVariable(*this, path, grid());
}

bool frmVariableManager::writeFile(const QString &path)
{
    return SaveVariableManagerFile(*this, path, grid());
}

void frmVariableManager::storeToolboxHidden(bool hidden)
{
    objPreferences.VariableManagerToolboxHidden = hidden;
}

QString frmVariableManager::runtimeCopyText(int row) const
{
    // The same bracketed form that ProcessString replaces, so a copied name works when it is
    // pasted into a command.
    return QLatin1Char('[') + grid().text(row, 1) + QLatin1Char(']');
}

QString frmVariableManager::dragText(int row, int col) const
{
    // A dragged name becomes its token, a dragged value goes as plain text, and other columns give
    // an empty string.
    if (col == 1)
        return runtimeCopyText(row);
    return col == 2 ? grid().text(row, 2) : QString();
}

void frmVariableManager::cellChanged(int row, int col, bool typed)
{
    // Values may repeat and hold any text; a change of name is what can create or end a
    // repetition.
    if (col != 1)
        return;
    // Typed names are cleaned before the check below, so that repetitions are judged on the names
    // as they will be stored. Text that was not typed is left as it came.
    if (typed)
        grid().setText(row, col, variableNames::cleaned(grid().text(row, col)));
    CheckVarNames();
}

void frmVariableManager::gridDoubleClicked()
{
    const int row = grid().rowSel();
    // In edit mode a double click sends nothing, and row 0 is shut out because its text is the
    // column heading.
    if (!isEditorMode() && row >= 1)
        m_links.ActiveSessionPostData(QLatin1Char('[') + grid().text(row, 1) + QLatin1Char(']'), true);
}

// Ctrl+C and Ctrl+V are taken here: the table would copy its cell over what Copy put.
bool frmVariableManager::gridKeyPressed(int key, int shift)
{
    // Control counts as held when either the flag kept from its own key events or the modifiers of
    // this event say so.
    const bool control = m_controlKeyDown || (shift & Qt::ControlModifier);
    // The Control key itself is noted but not taken: the method still returns false for it.
    if (key == Qt::Key_Control) {
        m_controlKeyDown = true;
    } else if (key == Qt::Key_C && control) {
        Copy();
        return true;
    } else if (key == Qt::Key_V && control) {
        Paste();
        return true;
    }
    return false;
}

void frmVariableManager::gridKeyReleased(int key, int)
{
    if (key == Qt::Key_Control)
        m_controlKeyDown = false;
}

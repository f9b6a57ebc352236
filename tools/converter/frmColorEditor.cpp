/*
 * Keeps a keyword grid, delimiter boxes and one shared colour sample in step with a
 * syntax-colouring template held in memory. A template that is read or newly made goes into the
 * controls through PopulateFormFromColorSynatax, and RebuildColorSyntaxSettings takes switches,
 * delimiters and keywords back before a toolbar save and on closing. Colours bypass that round
 * trip: the colour buttons and chkDefault write at once to the slot of the checked radio button
 * and then recolour the grid. That button must therefore be checked before the sample is loaded,
 * because changing chkDefault from code also runs defaultChanged.
 */
#include "tools/converter/frmColorEditor.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ISessionDocument.h"
#include "foundation/modGeneric.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/InstalledFont.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kToolbar = CommandBand::Toolbar;

// ToolClick compares these keys, lower-cased, with its own literals, so a key changed here needs
// the same change there.
const BarDesignRow kBar[] = {
    {.band = "abMenu", .kind = kToolbar, .caption = "Syntax Color Editor"},
    {.band = "abMenu", .key = "new", .caption = "New", .hint = "New color syntax template"},
    {.band = "abMenu", .key = "open", .caption = "Open", .hint = "Open a color syntax template"},
    {.band = "abMenu", .key = "save", .caption = "Save", .hint = "Save the color syntax template"},
    {.band = "abMenu", .key = "close", .caption = "Close", .hint = "Close the editor"},
};

const QString kFilter = QStringLiteral("Zelmor Syntax File (*.zsf)|*.zsf");
const QString kTitle = QStringLiteral("Color Syntax");
// Entry k belongs to colour slot k + 1. The first three are also the keyword groups of the grid;
// Strings is slot 4 and Comment Blocks slot 5.
const char *const kOptionCaptions[] = {" Color 1", " Color 2", " Color 3", " Strings", " Comment Blocks"};

// "Courier New", or the installed fixed-pitch font in its place.
QFont delimiterFont()
{
    return ui::installedFont(QStringLiteral("Courier New"));
}

// The dialog is given the configuration folder whatever folder fileName names, since only its last
// part is passed on: themes/a.zsf proposes a.zsf.
QString askTemplate(bool save, const QString &title, const QString &fileName, bool createPrompt)
{
    return ModalToolWindow::askFile(save, title, objPreferences.ConfigurationDirectory, QFileInfo(fileName).fileName(),
                                    kFilter, createPrompt);
}

} // namespace

frmColorEditor::frmColorEditor(QWidget *parent)
    : ModalToolWindow(QStringLiteral("frmColorEditor"), kBar, parent)
{
    setWindowTitle(QStringLiteral("Syntax Color Editor"));
    buildControls();
    load();
}

frmColorEditor::~frmColorEditor() = default;

// Widgets are created without a parent; the layout or page stack they are added to gives them one,
// which then owns them.
void frmColorEditor::buildControls()
{
    bar().setObjectName(QStringLiteral("abMenu"));
    m_pages = new QStackedWidget;
    setCentralWidget(m_pages);

    // The panel of templates to open.
    frameOpened = new QGroupBox(QStringLiteral("Open Existing Color Syntax Template:"));
    frameOpened->setObjectName(QStringLiteral("frameOpened"));
    File1 = new QListWidget;
    File1->setObjectName(QStringLiteral("File1"));
    cmdOpen = new QPushButton(QStringLiteral("&Open"));
    cmdNew = new QPushButton(QStringLiteral("&New"));
    auto *panel = new QVBoxLayout(frameOpened);
    panel->addWidget(File1);
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(cmdOpen);
    panelButtons->addWidget(cmdNew);
    panel->addLayout(panelButtons);
    // Added first, so it has index 0 and is the page shown at the start. The editing area gets
    // index 1, the number hidePanel switches to.
    m_pages->addWidget(frameOpened);
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] { cmdOpen_Click(); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });

    // The editing area.
    auto *editing = new QWidget;
    auto *layout = new QHBoxLayout(editing);
    Grid = new FlexGrid;
    Grid->setObjectName(QStringLiteral("Grid"));
    // Five columns: the hidden column 0, the text in 1 and groups 1 to 3 in columns 2 to 4. The
    // single row is the header; ResetGrid adds the first blank keyword row.
    Grid->setCols(5);
    Grid->setRows(1);
    Grid->setColumn0Hidden(true);
    Grid->setText(0, kTextColumn, QStringLiteral("Text"));
    Grid->setColumnWidth(kTextColumn, 3045);
    for (int g = 1; g <= 3; ++g) {
        Grid->setText(0, groupColumn(g), QStringLiteral("Color %1").arg(g));
        Grid->setColumnWidth(groupColumn(g), 960);
    }
    Grid->setSelectionMode(FlexGrid::SelectionFree);
    Grid->setEditable(true);
    layout->addWidget(Grid, 1);

    auto *side = new QVBoxLayout;
    chkEnableComments = new QCheckBox(QStringLiteral("Enable Comment Syntax Coloring"));
    chkEnableStrings = new QCheckBox(QStringLiteral("Enable String Syntax Coloring"));
    txtStartCommentD = new QLineEdit(QStringLiteral("["));
    txtEndCommentD = new QLineEdit(QStringLiteral("]"));
    txtStringD = new QLineEdit(QStringLiteral("\""));
    auto *delimiters = new QGridLayout;
    delimiters->addWidget(chkEnableComments, 0, 0, 1, 2);
    delimiters->addWidget(new QLabel(QStringLiteral("Start Delimiter")), 1, 0);
    delimiters->addWidget(txtStartCommentD, 1, 1);
    delimiters->addWidget(new QLabel(QStringLiteral("End Delimiter:")), 2, 0);
    delimiters->addWidget(txtEndCommentD, 2, 1);
    delimiters->addWidget(chkEnableStrings, 3, 0, 1, 2);
    delimiters->addWidget(new QLabel(QStringLiteral("String Delimiter:")), 4, 0);
    delimiters->addWidget(txtStringD, 4, 1);
    side->addLayout(delimiters);
    // The boxes start disabled because both check boxes start unchecked; the toggled handlers
    // below keep them in step from then on.
    for (QLineEdit *box : {txtStartCommentD, txtEndCommentD, txtStringD}) {
        box->setFont(delimiterFont());
        box->setEnabled(false);
        box->installEventFilter(this);
    }
    connect(chkEnableComments, &QCheckBox::toggled, this, [this](bool on) {
        txtStartCommentD->setEnabled(on);
        txtEndCommentD->setEnabled(on);
    });
    connect(chkEnableStrings, &QCheckBox::toggled, this, [this](bool on) { txtStringD->setEnabled(on); });

    for (int k = 0; k < 5; ++k) {
        optColor[std::size_t(k)] = new QRadioButton(QString::fromLatin1(kOptionCaptions[k]));
        side->addWidget(optColor[std::size_t(k)]);
        // setChecked does not emit clicked, so code that checks an option has to load the sample
        // itself, as PopulateFormFromColorSynatax does. k is captured by value because the loop
        // variable is gone by the time of the click.
        connect(optColor[std::size_t(k)], &QRadioButton::clicked, this, [this, k] { optColor_Click(k); });
    }
    optColor[0]->setChecked(true);
    txtCurrent = new QLineEdit(QStringLiteral("Color 1"));
    txtCurrent->setObjectName(QStringLiteral("txtCurrent"));
    txtCurrent->setReadOnly(true);
    side->addWidget(txtCurrent);
    cmdTextColor = new QPushButton(QStringLiteral("Foreground Color"));
    cmdBackgroundColor = new QPushButton(QStringLiteral("Background Color"));
    cmdBackgroundColor->setEnabled(false);
    chkDefault = new QCheckBox(QStringLiteral("Default Background Color"));
    // Checked before its toggled signal is connected, so defaultChanged does not run and write to
    // a slot while the window is still being built.
    chkDefault->setChecked(true);
    side->addWidget(cmdTextColor);
    side->addWidget(cmdBackgroundColor);
    side->addWidget(chkDefault);
    side->addStretch();
    layout->addLayout(side);
    m_pages->addWidget(editing);
    setSampleColors(0, qint32(kWhite));

    connect(cmdTextColor, &QPushButton::clicked, this, [this] { cmdTextColor_Click(); });
    connect(cmdBackgroundColor, &QPushButton::clicked, this, [this] { cmdBackgroundColor_Click(); });
    connect(chkDefault, &QCheckBox::toggled, this, [this] { defaultChanged(); });

    // Row 0 holds the column captions, which must not be edited.
    connect(Grid, &FlexGrid::beforeEdit, this, [](int row, int, bool *cancel) {
        if (row < 1)
            *cancel = true;
    });
    connect(Grid, &FlexGrid::afterEdit, this, [this](int row, int col) {
        passOver([&] {
            if (col == kTextColumn) {
                // A keyword typed into the last row opens the next, up to the 200 a template holds.
                const int last = Grid->rows() - 1;
                // With the header as row 0, last equals the number of keyword rows. Text typed
                // into row 3 of 3 adds row 4 and moves there; with 200 rows last is 200 and the
                // test fails.
                if (row == last && !Grid->text(row, col).isEmpty() && last < ColorSyntaxSettings::kKeywords) {
                    appendGridRow();
                    Grid->select(Grid->rows() - 1, col);
                }
                return;
            }
            // Makes the three boxes of a row exclusive: with group 1 ticked, ticking group 3
            // clears 1 and 2. Unticking a box skips this and leaves the row without a group.
            if (Grid->cellChecked(row, col) == FlexGrid::Checked) {
                for (int g = 1; g <= 3; ++g) {
                    if (groupColumn(g) != col)
                        Grid->setCellChecked(row, groupColumn(g), FlexGrid::Unchecked);
                }
            }
            ApplyGridColorFeedback();
        });
    });
    resize(760, 460);
}

// File1 is filled before the active session's template is looked up in it. Without an active
// document, a session file or a listed template, no row is chosen here.
void frmColorEditor::load()
{
    passOver([this] { ResetGrid(); });
    passOver([this] {
        File1Path = objPreferences.ConfigurationDirectory;
        File1->clear();
        // A listing that returns no value is treated like an empty folder.
        for (const QString &path : ListAllColorFiles(File1Path).value_or(QStringList()))
            File1->addItem(QFileInfo(path).fileName());
    });
    passOver([this] {
        if (DocumentRegistry.CurrentDocID < 1)
            return;
        QString path;
        if (IDocumentWindow *doc = DocumentWindows(DocumentRegistry.CurrentDocID)) {
            if (ISessionDocument *session = doc->asSession(); session && session->objSession)
                path = session->objSession->sSessionColorFile;
        }
        if (path.isEmpty() || File1->count() == 0)
            return;
        for (int i = 0; i < File1->count(); ++i) {
            // This is an exact string comparison of folder, slash and name, so the same file
            // spelled differently, for instance in another letter case, is not preselected.
            if (File1Path + u'/' + File1->item(i)->text() == path) {
                File1->setCurrentRow(i);
                break;
            }
        }
    });
}

// The focus event is passed on rather than consumed, so the box still handles it. With the box as
// the timer's context, a pending selectAll is dropped if the box is destroyed first.
bool frmColorEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit *box : {txtStartCommentD, txtEndCommentD, txtStringD}) {
            // After the box's own focus handling, which may place the cursor.
            if (watched == box)
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmColorEditor::hidePanel()
{
    m_pages->setCurrentIndex(1);
}

// The three group cells are set to Unchecked, which rowGroup reads as group 0.
void frmColorEditor::appendGridRow()
{
    Grid->addRow();
    const int row = Grid->rows() - 1;
    for (int g = 1; g <= 3; ++g)
        Grid->setCellChecked(row, groupColumn(g), FlexGrid::Unchecked);
}

// Gives the lowest checked group, or 0 when no box is ticked; that 0 is also what
// RebuildColorSyntaxSettings stores for a keyword without a group.
int frmColorEditor::rowGroup(int row) const
{
    for (int g = 1; g <= 3; ++g) {
        if (Grid->cellChecked(row, groupColumn(g)) == FlexGrid::Checked)
            return g;
    }
    return 0;
}

// Relies on the options sharing one parent widget, which makes Qt keep at most one of them
// checked. The result counts from 1, ready to index CurrentSettings.colors.
int frmColorEditor::selectedSlot() const
{
    for (int k = 0; k < 5; ++k) {
        if (optColor[std::size_t(k)]->isChecked())
            return k + 1;
    }
    return 0;
}

// Changes the display only; callers that pick a new colour store it in the slot themselves.
void frmColorEditor::setSampleColors(qint32 fore, qint32 back)
{
    QPalette palette = txtCurrent->palette();
    palette.setColor(QPalette::Text, FlexGrid::toColor(quint32(fore)));
    palette.setColor(QPalette::Base, FlexGrid::toColor(quint32(back)));
    txtCurrent->setPalette(palette);
}

// The slot's own option must already be checked, because setting chkDefault can run
// defaultChanged, which writes to selectedSlot(). Going from slot 1 without a background to slot 2
// with one unchecks chkDefault; defaultChanged then enables the background button and writes true
// to slot 2, the value it already had. With slot 1 still checked, that true would land in slot 1.
void frmColorEditor::showSample(int slot, const QString &caption)
{
    const ColorSlot &c = CurrentSettings.colors[std::size_t(slot)];
    txtCurrent->setText(caption);
    setSampleColors(c.ForeColor, c.BackColorEnabled ? c.BackColor : qint32(kWhite));
    chkDefault->setChecked(!c.BackColorEnabled);
}

// Rows are removed from the bottom until only the header is left, so the captions stay.
void frmColorEditor::ResetGrid()
{
    while (Grid->rows() > 1)
        Grid->removeRow(Grid->rows() - 1);
    appendGridRow();
}

void frmColorEditor::PopulateFormFromColorSynatax()
{
    passOver([this] { ResetGrid(); });
    passOver([this] {
        chkEnableComments->setChecked(BooleanToCheckValue(CurrentSettings.CommentsEnabled) == 1);
        chkEnableStrings->setChecked(BooleanToCheckValue(CurrentSettings.StringsEnabled) == 1);
        txtStringD->setText(CurrentSettings.StringDelimeter);
        txtStartCommentD->setText(CurrentSettings.StartCommentDelimiter);
        txtEndCommentD->setText(CurrentSettings.EndCommentDelimiter);
        txtStartCommentD->setEnabled(chkEnableComments->isChecked());
        txtEndCommentD->setEnabled(chkEnableComments->isChecked());
        txtStringD->setEnabled(chkEnableStrings->isChecked());
    });
    passOver([this] {
        // Entry n goes into row n, and the first empty command ends the list. ResetGrid leaves two
        // rows including the header, so n = 1 fits at once and n = 2 adds a row.
        for (int n = 1; n <= ColorSyntaxSettings::kKeywords; ++n) {
            const ColorKeyword &k = CurrentSettings.commands[std::size_t(n)];
            if (k.command.isEmpty())
                break;
            while (Grid->rows() < n + 1)
                appendGridRow();
            Grid->setText(n, kTextColumn, k.command);
            // Any other index leaves the row without a tick. Without the test an index of 4 would
            // address column 5, while the last column is 4.
            if (k.coloridx >= 1 && k.coloridx <= 3)
                Grid->setCellChecked(n, groupColumn(k.coloridx), FlexGrid::Checked);
        }
        // Brings back the blank row at the end: three keywords fill rows 1 to 3 and row 4 is
        // added, while an empty template still has its blank row 1. At 200 keywords none is added.
        const int last = Grid->rows() - 1;
        if (!Grid->text(last, kTextColumn).isEmpty() && last < ColorSyntaxSettings::kKeywords)
            appendGridRow();
    });
    passOver([this] {
        // Checked before showSample, so that a defaultChanged it sets off works on slot 1 and not
        // on the slot left checked from the previous template.
        optColor[0]->setChecked(true);
        showSample(1, QString::fromLatin1(kOptionCaptions[0]));
    });
    // Runs last because it reads each row's group from the boxes ticked above.
    passOver([this] { ApplyGridColorFeedback(); });
}

void frmColorEditor::RebuildColorSyntaxSettings()
{
    CurrentSettings.CommentsEnabled = chkEnableComments->isChecked();
    CurrentSettings.StringsEnabled = chkEnableStrings->isChecked();
    CurrentSettings.StringDelimeter = txtStringD->text().trimmed();
    CurrentSettings.StartCommentDelimiter = txtStartCommentD->text().trimmed();
    CurrentSettings.EndCommentDelimiter = txtEndCommentD->text().trimmed();
    // Cleared first, so that a keyword whose row was emptied or removed does not stay behind in
    // the template.
    CurrentSettings.commands = {};
    const int last = std::min(Grid->rows() - 1, int(ColorSyntaxSettings::kKeywords));
    for (int n = 1; n <= last; ++n) {
        const QString text = Grid->text(n, kTextColumn);
        if (text.isEmpty())
            continue;
        // The row number is kept as the index: the text of row 3 becomes commands[3].
        CurrentSettings.commands[std::size_t(n)] = {text, rowGroup(n)};
    }
}

// Rows without a group get fore colour 0 on white, so a row whose box was just unticked loses its
// former colours.
void frmColorEditor::ApplyGridColorFeedback()
{
    if (Grid->rows() < 2)
        return;
    for (int row = 1; row < Grid->rows(); ++row) {
        const int g = rowGroup(row);
        quint32 fore = 0, back = kWhite;
        if (g > 0) {
            const ColorSlot &c = CurrentSettings.colors[std::size_t(g)];
            fore = quint32(c.ForeColor);
            // A stored background of 0 is handed to the grid as 1; the slot itself keeps 0.
            if (c.BackColorEnabled)
                back = c.BackColor == 0 ? 1 : quint32(c.BackColor);
        }
        Grid->setCellForeColor(row, kTextColumn, fore);
        Grid->setCellBackColor(row, kTextColumn, back);
    }
}

void frmColorEditor::NewColorSyntaxSettings()
{
    CurrentSettings.CommentsEnabled = false;
    CurrentSettings.StringsEnabled = false;
    CurrentSettings.StartCommentDelimiter = QStringLiteral("[");
    CurrentSettings.EndCommentDelimiter = QStringLiteral("]");
    CurrentSettings.StringDelimeter = QStringLiteral("\"");
    // Slots count from 1. They are reset before the form is populated, because the sample and the
    // grid colours are read from them.
    for (int slot = 1; slot <= ColorSyntaxSettings::kSlots; ++slot)
        CurrentSettings.colors[std::size_t(slot)] = {0, qint32(kWhite), false};
    CurrentSettings.commands = {};
    ResetGrid();
    PopulateFormFromColorSynatax();
    setSampleColors(0, qint32(kWhite));
    cmdBackgroundColor->setEnabled(false);
    optColor[0]->setChecked(true);
    chkDefault->setChecked(true);
}

// The name is asked for first, so an exception from the dialog leaves the current template as it
// was. Nothing is written here; the file gets its contents from a later save or from closing.
void frmColorEditor::createTemplate()
{
    const QString chosen = askTemplate(true, QStringLiteral("Enter NEW Color Syntax File:"), QString(), true);
    NewColorSyntaxSettings();
    CurrentFile = chosen;
}

bool frmColorEditor::openTemplate(const QString &path)
{
    // Read into a local object, so a failed read leaves CurrentSettings and CurrentFile unchanged.
    // The false result also makes cmdOpen_Click keep the panel on screen.
    ColorSyntaxSettings read;
    if (!RecallColorSyntaxFile(path, read)) {
        ui::prompts().msgBox(QStringLiteral("Error opening color syntax file:\r\n\r\n") + path,
                             ui::vbOKOnly | ui::vbCritical, kTitle);
        return false;
    }
    CurrentSettings = read;
    CurrentFile = path;
    PopulateFormFromColorSynatax();
    return true;
}

void frmColorEditor::cmdOpen_Click()
{
    passOver([this] {
        // A list can have a current item that is not selected, so both are tested before the name
        // is used.
        if (!File1->currentItem() || File1->selectedItems().isEmpty())
            return;
        if (openTemplate(File1Path + u'/' + File1->currentItem()->text()))
            hidePanel();
    });
}

// The panel goes before the dialog appears, so it stays hidden even when creating the template
// ends in an exception.
void frmColorEditor::cmdNew_Click()
{
    hidePanel();
    try {
        createTemplate();
    } catch (...) {
    }
}

void frmColorEditor::ToolClick(const QString &key)
{
    hidePanel();
    const QString name = key.toLower();
    try {
        if (name == u"new") {
            createTemplate();
        } else if (name == u"open") {
            openTemplate(askTemplate(false, QStringLiteral("Enter Color Syntax File to OPEN:"), CurrentFile, false));
        } else if (name == u"save") {
            const QString chosen = askTemplate(true, QStringLiteral("Enter color Syntax Color File to SAVE:"), CurrentFile, false);
            // The grid and boxes are read just before writing, as typing in them does not change
            // CurrentSettings. CurrentFile takes the new name only after a successful save; after
            // a failure, closing still writes to the earlier file.
            RebuildColorSyntaxSettings();
            if (SaveColorSyntaxFile(chosen, CurrentSettings))
                CurrentFile = chosen;
            else
                ui::prompts().msgBox(QStringLiteral("Error saving color syntax file:\r\n\r\n") + chosen,
                                     ui::vbOKOnly | ui::vbCritical, kTitle);
        } else if (name == u"close") {
            close();
        }
    } catch (...) {
    }
}

void frmColorEditor::optColor_Click(int index)
{
    passOver([&] {
        optColor[std::size_t(index)]->setChecked(true);
        showSample(index + 1, QString::fromLatin1(kOptionCaptions[index]));
    });
}

void frmColorEditor::cmdTextColor_Click()
{
    // A reference into CurrentSettings, so the chosen colour is in the template at once. When the
    // dialog returns false, the function leaves before the slot or the sample changes.
    ColorSlot &slot = CurrentSettings.colors[std::size_t(selectedSlot())];
    int color = 0;
    if (!ui::prompts().chooseColor(slot.ForeColor, &color, QStringLiteral("Select Foreground Color")))
        return;
    slot.ForeColor = color;
    QPalette palette = txtCurrent->palette();
    palette.setColor(QPalette::Text, FlexGrid::toColor(quint32(color)));
    txtCurrent->setPalette(palette);
    ApplyGridColorFeedback();
}

void frmColorEditor::cmdBackgroundColor_Click()
{
    ColorSlot &slot = CurrentSettings.colors[std::size_t(selectedSlot())];
    int color = 0;
    if (!ui::prompts().chooseColor(slot.BackColor, &color, QStringLiteral("Select Background Color")))
        return;
    slot.BackColor = color;
    // Without this flag ApplyGridColorFeedback would go on painting the group's rows white and
    // ignore the colour.
    slot.BackColorEnabled = true;
    QPalette palette = txtCurrent->palette();
    palette.setColor(QPalette::Base, FlexGrid::toColor(quint32(color)));
    txtCurrent->setPalette(palette);
    ApplyGridColorFeedback();
}

// Runs when the user toggles the box and also when showSample does. BackColor itself is kept, so a
// colour hidden by the default returns once the box is unchecked again.
void frmColorEditor::defaultChanged()
{
    passOver([this] {
        cmdBackgroundColor->setEnabled(!chkDefault->isChecked());
        ColorSlot &slot = CurrentSettings.colors[std::size_t(selectedSlot())];
        slot.BackColorEnabled = cmdBackgroundColor->isEnabled();
        QPalette palette = txtCurrent->palette();
        palette.setColor(QPalette::Base, FlexGrid::toColor(slot.BackColorEnabled ? quint32(slot.BackColor) : kWhite));
        txtCurrent->setPalette(palette);
        ApplyGridColorFeedback();
    });
}

// The order matters: the controls are taken back before the save, and the menus are rebuilt once
// the file has been written. With no CurrentFile, as when the window is closed straight from the
// panel, nothing is saved but the rebuild is still requested.
void frmColorEditor::closing()
{
    passOver([this] { RebuildColorSyntaxSettings(); });
    passOver([this] {
        if (!CurrentFile.isEmpty())
            SaveColorSyntaxFile(CurrentFile, CurrentSettings);
    });
    passOver([this] {
        // The callback is optional and is tested before the call.
        if (documentServices().rebuildAllColorSyntaxMenus)
            documentServices().rebuildAllColorSyntaxMenus(CurrentFile);
    });
}

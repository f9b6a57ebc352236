/*
 * Shows the program preferences and writes them back when OK is pressed. The constructor builds
 * the controls and loadValues fills them from objPreferences, the telnet link handler and the
 * serial port settings; done carries them back, saves and tells the rest of the program through
 * PreferencesDialogServices. Menu font and telnet changes do not wait for OK: they take effect in
 * their own handlers. m_loading keeps the handlers quiet while code fills the controls, and
 * m_portSelectionChanged records whether the ports must be detected again. The service functions
 * are optional, so each is tested before it is called.
 */
#include "preferences/frmPreferences.h"

#include "foundation/BlankText.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/ComPortDevicesEditor.h"
#include "preferences/ComPortFlags.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/TelnetLinkHandler.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/frmDirectory.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Empty means that the running program's own path is used.
QString &programPathOverride()
{
    static QString path;
    return path;
}

QString programPath()
{
    return programPathOverride().isEmpty() ? QCoreApplication::applicationFilePath() : programPathOverride();
}

// A group box holding widgets one below the other.
QGroupBox *group(const QString &caption, std::initializer_list<QWidget *> widgets)
{
    // Box and widgets start without a parent; the layouts they are put in take them over, so
    // nothing here needs deleting.
    auto *box = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(box);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

// A tab page holding widgets one below the other; loose ones keep to the top.
void addPage(QTabWidget *tabs, const QString &title, std::initializer_list<QWidget *> widgets, bool loose = true)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    // The stretch takes the spare height. Pages with a list or a text box go without it, so that
    // those can grow.
    if (loose)
        layout->addStretch();
    tabs->addTab(page, title);
}

const QString kRestartTitle = QStringLiteral("Application Restart Required");

} // namespace

// This path is what the telnet link handler gets registered with. An empty one returns to the
// running program's path.
void frmPreferences::setProgramPath(const QString &path)
{
    programPathOverride() = path;
}

frmPreferences::frmPreferences(QWidget *parent)
    : QDialog(parent)
{
    // The controls must exist before loadValues fills them.
    buildControls();
    loadValues();
}

frmPreferences::~frmPreferences()
{
    // The focus moves while the base class deletes the controls: the watch of the
    // application's focus must not see a dialog that is half gone.
    disconnect(qApp, nullptr, this, nullptr);
}

// Creates the pages first and connects the signals last. Most controls are made without a parent
// and get one when they are added to a layout or a tab.
void frmPreferences::buildControls()
{
    tabs = new QTabWidget(this);

    // Main
    chkSplash = new QCheckBox(QStringLiteral(" Display Splash Screen at Program Start"));
    chkMultiInstance = new QCheckBox(QStringLiteral(" Allow multiple instances of Zelmor to run simultaneously"));
    chkDefaultTelnet = new QCheckBox(
        QStringLiteral(" Default Windows Telnet Client                            (telnet://address:port)"));
    // Index 0 is the Enabled button, which stands for a FormMemory of 1; index 1 stands for 0.
    optFormMemory[0] = new QRadioButton(QStringLiteral(" Enabled"));
    optFormMemory[1] = new QRadioButton(QStringLiteral(" Disabled"));
    // The position in this list is the number stored in AutoResize, from 0 for None to 5 for Last
    // Known. A changed order would change the meaning of saved preferences.
    const char *resizeTexts[] = {" None", " Horizontally", " Vertically", " Cascade", " Maximized", " Last Known"};
    for (int i = 0; i < 6; ++i)
        optResize[i] = new QRadioButton(QString::fromLatin1(resizeTexts[i]));
    auto *font = new QGroupBox(QStringLiteral("Application Menu Font"));
    auto *fontLayout = new QGridLayout(font);
    const char *fontTexts[] = {"Font Name:", "Font Size:", "Font Bold:", "Font Italic:"};
    for (int i = 0; i < 4; ++i) {
        fontLayout->addWidget(new QLabel(QString::fromLatin1(fontTexts[i])), i, 0);
        lblFont[i] = new QLabel;
        fontLayout->addWidget(lblFont[i], i, 1);
    }
    cmdFont = new QPushButton(QStringLiteral("Change Font"));
    cmdResetFont = new QPushButton(QStringLiteral("Reset Font"));
    fontLayout->addWidget(cmdFont, 4, 0);
    fontLayout->addWidget(cmdResetFont, 4, 1);
    auto *mainTab = new QWidget;
    auto *mainLayout = new QGridLayout(mainTab);
    mainLayout->addWidget(group(QStringLiteral("General"), {chkSplash, chkMultiInstance, chkDefaultTelnet}), 0, 0, 1, 2);
    // Radio buttons exclude each other within one parent, so each set needs a group box of its
    // own. In a shared box, choosing a resize mode would clear the form memory choice.
    mainLayout->addWidget(group(QStringLiteral("Form Memory"), {optFormMemory[0], optFormMemory[1]}), 1, 0);
    mainLayout->addWidget(group(QStringLiteral("Auto Resize"), {optResize[0], optResize[1], optResize[2], optResize[3],
                                                                optResize[4], optResize[5]}),
                          1, 1, 2, 1);
    mainLayout->addWidget(font, 2, 0);
    tabs->addTab(mainTab, QStringLiteral("Main"));

    // Session
    chkOpenLastSession = new QCheckBox(QStringLiteral(" Open Last Session at Program Start"));
    auto *dir = new QGroupBox(QStringLiteral("Session Directory"));
    auto *dirLayout = new QHBoxLayout(dir);
    txtSessionDir = new QLineEdit;
    cmdChangeSessionDir = new QPushButton(QStringLiteral("&Change"));
    cmdDefaultSessionDirectory = new QPushButton(QStringLiteral("&Restore Default"));
    dirLayout->addWidget(txtSessionDir, 1);
    dirLayout->addWidget(cmdChangeSessionDir);
    dirLayout->addWidget(cmdDefaultSessionDirectory);
    cmdEditDefaults = new QPushButton(QStringLiteral("Change Default Session Properties"));
    addPage(tabs, QStringLiteral("Session"),
            {group(QStringLiteral("Last Session"), {chkOpenLastSession}), dir,
             group(QStringLiteral("Misc."), {cmdEditDefaults})});

    // File Association
    chkAssocTERM = new QCheckBox(QStringLiteral(" *.QRT       Terminal Session file Extension"));
    chkAssocFTP = new QCheckBox(QStringLiteral(" *.QRF       FTP Session File Extension"));
    addPage(tabs, QStringLiteral("File Association"),
            {group(QStringLiteral("Terminal Session"), {chkAssocTERM}),
             group(QStringLiteral("FTP Session"), {chkAssocFTP})});

    // Global Commands
    txtGlobalCommands = new QPlainTextEdit;
    txtGlobalCommands->setFont(QFont(QStringLiteral("Courier New")));
    // Without wrapping, each line on screen is exactly one command.
    txtGlobalCommands->setLineWrapMode(QPlainTextEdit::NoWrap);
    addPage(tabs, QStringLiteral("Global Commands"),
            {new QLabel(QStringLiteral("Global Session Commands: (one command per line)")), txtGlobalCommands}, false);

    // Com Ports
    optComAutoDetect[0] = new QRadioButton(QStringLiteral("Auto Detect Available Com Ports"));
    optComAutoDetect[1] = new QRadioButton(QStringLiteral("Manually Select Com Ports"));
    lstComPorts = new QListWidget;
    lblComPortNotify = new QLabel(QStringLiteral(
        "You will need to restart Zelmor to apply any changes to the list of available serial ports."));
    lblComPortNotify->setWordWrap(true);
    comDevices = new ComPortDevicesEditor;
    addPage(tabs, QStringLiteral("Com Ports"),
            {group(QStringLiteral("Com Ports (RS232)"),
                   {optComAutoDetect[0], optComAutoDetect[1], lstComPorts, lblComPortNotify}),
             comDevices},
            false);

    // OK is the only way to store the page values. Closing the dialog in another way drops them,
    // but not font or telnet changes already made.
    cmdDone = new QPushButton(QStringLiteral("&OK"));
    cmdDone->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // toggled also fires when code sets the box, which is why telnetToggled checks m_loading.
    connect(chkDefaultTelnet, &QCheckBox::toggled, this, &frmPreferences::telnetToggled);
    connect(cmdFont, &QPushButton::clicked, this, &frmPreferences::changeFont);
    connect(cmdResetFont, &QPushButton::clicked, this, &frmPreferences::resetFont);
    connect(cmdChangeSessionDir, &QPushButton::clicked, this, &frmPreferences::changeSessionDir);
    // Only the text in the box changes here; the setting itself follows when OK is pressed.
    connect(cmdDefaultSessionDirectory, &QPushButton::clicked, this, [this] {
        txtSessionDir->setText(ApplicationDataDirectory + QStringLiteral("/Sessions"));
    });
    connect(cmdEditDefaults, &QPushButton::clicked, this, [] {
        // The service is looked up at each click, so one that is set after the dialog was built is
        // still found.
        if (const auto &edit = preferencesDialogServices().editDefaultSession)
            edit();
    });
    for (QRadioButton *b : optComAutoDetect)
        connect(b, &QRadioButton::clicked, this, &frmPreferences::comOptionClicked);
    // Fires for each check mark set by code as well, so marks placed during loading must not count
    // as a change.
    connect(lstComPorts, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_portSelectionChanged = true;
    });
    connect(cmdDone, &QPushButton::clicked, this, [this] { done(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Selecting is put off until the current event is done: a mouse click that brings the
        // focus also places the cursor, which would undo a selection made right away. With the box
        // as context, the timer is dropped if the box is deleted first.
        if (now == txtSessionDir)
            QTimer::singleShot(0, txtSessionDir, &QLineEdit::selectAll);
    });
}

// Fills every control from the stored settings. Nothing set here may count as a user's change, so
// m_loading stays on from the first control to the last.
void frmPreferences::loadValues()
{
    m_loading = true;
    setWindowTitle(QStringLiteral("Program Preferences"));
    ShowMenuFont();
    tabs->setCurrentIndex(0);

    // The stored value is reversed: 1 means no splash screen, anything else shows it.
    chkSplash->setChecked(objPreferences.Splash != 1);
    chkMultiInstance->setChecked(objPreferences.MultiInstance);
    // A stored number outside 0 to 5 selects no button. If the user picks none either, done leaves
    // the number as it was.
    if (objPreferences.AutoResize >= 0 && objPreferences.AutoResize < int(optResize.size()))
        optResize[objPreferences.AutoResize]->setChecked(true);
    // Only 1 counts as enabled; other values show Disabled and are saved as 0.
    optFormMemory[objPreferences.FormMemory == 1 ? 0 : 1]->setChecked(true);
    chkOpenLastSession->setChecked(objPreferences.OpenLast != 0);
    chkAssocTERM->setChecked(objPreferences.AssociateTERMINALExtension != 0);
    chkAssocFTP->setChecked(objPreferences.AssociateFTPExtension != 0);
    txtSessionDir->setText(objPreferences.SessionDirectory);

    // This state is not kept in the preferences: the system's current telnet handler is asked each
    // time the dialog is built.
    chkDefaultTelnet->setChecked(TelnetLinkHandler::isOurs(TelnetLinkHandler::current()));

    txtGlobalCommands->setPlainText(GlobalCommandsBoxText(objPreferences.GlobalCommands));

    // The rows must be there before LoadComPortFlags, which only ticks existing ones.
    FillComPortChecklist();
    const auto &devices = preferencesDialogServices().serialDevices;
    // Without a device service, the editor gets the stored mappings and an empty device list.
    comDevices->load(ComPortFlags::deviceMappings(), devices ? devices() : QStringList());
    // Automatic detection is the starting state; a stored selection switches to the manual choice
    // just below.
    optComAutoDetect[0]->setChecked(true);
    lstComPorts->setEnabled(false);
    if (ComPortFlags::hasSelection()) {
        optComAutoDetect[1]->setChecked(true);
        comOptionClicked();
        LoadComPortFlags();
    }

    m_loading = false;
    // From here on only the user's own changes set this flag.
    m_portSelectionChanged = false;
}

void frmPreferences::ShowMenuFont()
{
    QFont font(objPreferences.MenuFontName);
    // Qt does not accept a point size of 0 or less, so the default size stays in that case.
    if (objPreferences.MenuFontSize > 0)
        font.setPointSize(objPreferences.MenuFontSize);
    font.setBold(objPreferences.MenuFontBold);
    font.setItalic(objPreferences.MenuFontItalic);
    const auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    lblFont[0]->setText(objPreferences.MenuFontName);
    lblFont[1]->setText(QString::number(objPreferences.MenuFontSize));
    lblFont[2]->setText(boolText(objPreferences.MenuFontBold));
    lblFont[3]->setText(boolText(objPreferences.MenuFontItalic));
    // Each label is drawn in the chosen font, so the four values serve as a preview as well.
    for (QLabel *label : lblFont)
        label->setFont(font);
}

void frmPreferences::FillComPortChecklist()
{
    // The ports discovery finds, and the ones the user chose that are not there now, so
    // that saving the choice does not lose them.
    QMap<int, QString> ports;
    if (const auto &available = preferencesDialogServices().availableComPorts) {
        for (const auto &port : available())
            if (port.number >= 1 && port.number <= ComPortFlags::kHighestPort)
                ports.insert(port.number, port.device);
        // A chosen port that is unplugged gets a row with an empty device name, and so an empty
        // tooltip. If 3 and 7 were chosen and only 3 is found, both are listed.
        for (int n : ComPortFlags::enabledPorts())
            if (!ports.contains(n))
                ports.insert(n, QString());
    } else {
        // With no discovery service, every possible number is offered.
        for (int n = 1; n <= ComPortFlags::kHighestPort; ++n)
            ports.insert(n, QString());
    }
    lstComPorts->clear();
    // The map is ordered by key, so the rows come out in order of port number.
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
        auto *item = new QListWidgetItem(QStringLiteral("COM %1").arg(it.key()), lstComPorts);
        // The number is stored as data, so loading and saving need not take it from the caption.
        item->setData(Qt::UserRole, it.key());
        item->setToolTip(it.value());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows a check box only once it has a check state, so unticked rows need one
        // too.
        item->setCheckState(Qt::Unchecked);
    }
}

void frmPreferences::LoadComPortFlags()
{
    const QSet<int> enabled = ComPortFlags::enabledPorts();
    for (int i = 0; i < lstComPorts->count(); ++i) {
        QListWidgetItem *item = lstComPorts->item(i);
        // Sets both states, so that a row ticked earlier is cleared if its port is not in the set.
        item->setCheckState(enabled.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// The set is built from the ticked rows alone and written as a whole. Ports without a row are not
// in it, which is why FillComPortChecklist adds chosen ports that are absent. With nothing ticked,
// an empty set is written.
void frmPreferences::SaveComPortFlags()
{
    QSet<int> enabled;
    for (int i = 0; i < lstComPorts->count(); ++i) {
        QListWidgetItem *item = lstComPorts->item(i);
        if (item->checkState() == Qt::Checked)
            enabled.insert(item->data(Qt::UserRole).toInt());
    }
    ComPortFlags::writeSelection(enabled);
}

// The check list can be used only with the manual choice. It keeps its ticks while disabled, so
// switching back and forth loses none.
void frmPreferences::comOptionClicked()
{
    lstComPorts->setEnabled(optComAutoDetect[1]->isChecked());
    if (!m_loading)
        m_portSelectionChanged = true;
}

// Acts at once rather than at OK: ticking registers this program for telnet links, unticking calls
// Restore.
void frmPreferences::telnetToggled(bool checked)
{
    if (m_loading)
        return;
    if (checked) {
        if (!TelnetLinkHandler::Register(programPath()))
            chkDefaultTelnet->setChecked(false);
    } else {
        TelnetLinkHandler::Restore();
    }
}

void frmPreferences::changeFont()
{
    QFont initial(objPreferences.MenuFontName);
    // The font dialog opens within 6 to 14 points even if the stored size lies outside. A stored
    // 3, which ApplyMenuFont accepts, opens as 6.
    initial.setPointSize(std::clamp<int>(objPreferences.MenuFontSize, 6, 14));
    initial.setBold(objPreferences.MenuFontBold);
    initial.setItalic(objPreferences.MenuFontItalic);
    QFont chosen;
    // Cancelling returns before any setting is touched.
    if (!ui::prompts().chooseFont(initial, &chosen))
        return;
    objPreferences.MenuFontBold = chosen.bold();
    objPreferences.MenuFontItalic = chosen.italic();
    objPreferences.MenuFontName = chosen.family();
    // The size is rounded, then limited: 10.5 becomes 11 and 20 becomes 14. A font sized in pixels
    // reports -1 points and so becomes 6.
    objPreferences.MenuFontSize = qint16(std::clamp(qRound(chosen.pointSizeF()), 6, 14));
    // A font the user picked ends the system font setting; ApplyMenuFont then passes selector 1
    // instead of 0.
    objPreferences.MenuFontSystem = false;
    ShowMenuFont();
    ui::prompts().msgBox(QStringLiteral("If you have changed the menu font, you will need to restart the "
                                        "program to apply the new font settings to all menus."),
                         ui::vbInformation, kRestartTitle);
}

// Returns to Arial 8, as in the constructor of clsProgramPreferences, but with MenuFontSystem on.
// The change is in memory at once and reaches the file at the next Save.
void frmPreferences::resetFont()
{
    objPreferences.MenuFontBold = false;
    objPreferences.MenuFontItalic = false;
    objPreferences.MenuFontName = QStringLiteral("Arial");
    objPreferences.MenuFontSize = 8;
    objPreferences.MenuFontSystem = true;
    ShowMenuFont();
    ui::prompts().msgBox(QStringLiteral("You will need to restart the program to apply the new font settings to all menus."),
                         ui::vbInformation, kRestartTitle);
}

void frmPreferences::changeSessionDir()
{
    if (!m_picker)
        m_picker = std::make_unique<frmDirectory>(this);
    // Cancelling leaves the box as it was. A chosen folder goes only into the box and becomes the
    // setting when OK is pressed.
    if (ui::execModal(*m_picker) == QDialog::Accepted && !m_picker->chosenFolder().isEmpty())
        txtSessionDir->setText(m_picker->chosenFolder());
    // Ready for the next time: a fresh tree opened at the folder now in the box.
    m_picker = std::make_unique<frmDirectory>(this);
    const QString folder = txtSessionDir->text().trimmed();
    // A folder that does not exist leaves the tree closed and nothing selected.
    if (!folder.isEmpty())
        m_picker->SetTreePath(folder);
}

// Copies the controls into objPreferences, writes the port settings, saves the file and only then
// calls the services, so that they find the new values in place. A failed write along the way does
// not keep the dialog open.
void frmPreferences::done()
{
    const bool splash = chkSplash->isChecked();
    // The member holds the reverse of the box, while the registry value below holds the box
    // itself: a ticked box gives 0 and "true".
    objPreferences.Splash = splash ? 0 : 1;
    objRegistry->SettingSet(QStringLiteral("load"), QStringLiteral("splash"),
                            automation::Variant(splash ? QStringLiteral("true") : QStringLiteral("false")));
    const bool multi = chkMultiInstance->isChecked();
    objPreferences.MultiInstance = multi;
    objRegistry->SettingSet(QStringLiteral("load"), QStringLiteral("multi-instance"),
                            automation::Variant(multi ? QStringLiteral("true") : QStringLiteral("false")));
    objPreferences.OpenLast = chkOpenLastSession->isChecked() ? 1 : 0;
    // If no button is set, AutoResize keeps its former value.
    for (int i = 0; i < int(optResize.size()); ++i)
        if (optResize[i]->isChecked()) {
            objPreferences.AutoResize = qint16(i);
            break;
        }
    objPreferences.FormMemory = optFormMemory[0]->isChecked() ? 1 : 0;
    // Blanks at the ends are dropped; whether the folder exists is not checked.
    objPreferences.SessionDirectory = trimBlanks(txtSessionDir->text());
    objPreferences.AssociateTERMINALExtension = chkAssocTERM->isChecked() ? 1 : 0;
    objPreferences.AssociateFTPExtension = chkAssocFTP->isChecked() ? 1 : 0;

    objPreferences.GlobalCommands = GlobalCommandsFromBoxText(txtGlobalCommands->toPlainText());

    // Automatic detection is recorded by having no selection, since loadValues chooses between the
    // two buttons by hasSelection.
    if (optComAutoDetect[1]->isChecked())
        SaveComPortFlags();
    else
        ComPortFlags::clearSelection();
    if (comDevices->isChanged()) {
        // New device names call for a new detection even when the choice of ports is the same. The
        // flag is set before the write, so it holds after a failure too.
        m_portSelectionChanged = true;
        if (!comDevices->save())
            ui::prompts().msgBox(QStringLiteral("The serial device names could not be written to ")
                                     + ComPortFlags::path() + QLatin1Char('.'),
                                 ui::vbCritical, QStringLiteral("Serial Device Names"));
    }

    // Comes after all the assignments above, and also stores font changes made earlier in this
    // dialog.
    objPreferences.Save();

    const PreferencesDialogServices &services = preferencesDialogServices();
    // Skipped when nothing about the ports changed. Otherwise detection runs first and the quick
    // connect list is filled after it.
    if (m_portSelectionChanged) {
        if (services.detectComPorts)
            services.detectComPorts();
        if (services.fillQuickConnectComPorts)
            services.fillQuickConnectComPorts();
    }
    if (services.managerSessionDirectory) {
        const std::optional<QString> shown = services.managerSessionDirectory();
        // No value means there is no directory to compare, so nothing is refreshed. If "/a" is
        // shown and the setting is now "/b", the session manager is refreshed; with equal paths it
        // is left alone.
        if (shown && *shown != objPreferences.SessionDirectory && services.refreshSessionManager)
            services.refreshSessionManager();
    }
    accept();
}

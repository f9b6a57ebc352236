/*
 * Runs the session property sheet: it puts a session into the window's controls, shows the window
 * modal and, on OK, saves the edits before tearing the window down. LoadSession and EditSession
 * both go through setCaption, which builds the window when there is none, and then fill, which
 * runs the field map and records what the controls show. That record lets a save tell edited
 * fields from untouched ones. Form_Unload ends each use, whether by OK, Cancel or the close box,
 * and drops the record, the session pointer and the window together, so saving has to come before
 * it.
 */
#include "session/properties/frmSessionProperties.h"

#include "documents/modConnectionMethods.h"
#include "dvConverter2/Interpret.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/ui/ModalWait.h"
#include "preferences/PreferencesDialogServices.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"
#include "session/datapath/clsScriptHost.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "session/properties/SessionFieldFilters.h"
#include "session/properties/frmEditGlobalCommands.h"
#include "session/properties/SessionFieldMap.h"
#include "session/properties/SessionPropertiesWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <limits>

namespace {

// The function-local static is built on first use, so setShowHook can run at any point of program
// start. An empty function means no hook, and Show then goes modal.
std::function<void(frmSessionProperties &)> &showHook()
{
    static std::function<void(frmSessionProperties &)> hook;
    return hook;
}

// Colour entries of the preview the sheet fixes: the left margin and the line numbers.
constexpr qint32 kGrey = 0x808080;
constexpr qint32 kWhite = 0xFFFFFF;

} // namespace

// The object is created on the first call and never deleted, so no QObject destructor runs for it
// during static destruction at exit.
frmSessionProperties &SessionProperties()
{
    static frmSessionProperties *sheet = new frmSessionProperties;
    return *sheet;
}

void frmSessionProperties::setShowHook(std::function<void(frmSessionProperties &)> hook)
{
    showHook() = std::move(hook);
}

// The interpreter is a child of the sheet, not of the window, which is why closing the window
// leaves it alive.
dvConverter2::Interpret &frmSessionProperties::interpreter()
{
    if (!m_interpreter)
        m_interpreter = new dvConverter2::Interpret(this);
    return *m_interpreter;
}

// The sheet keeps only a plain pointer to objS, so the caller must keep the object alive until
// this returns. Clearing m_ownSession lets go of a session that an earlier EditSession read.
void frmSessionProperties::LoadSession(clsSession &objS, qint32 parentIDX)
{
    m_parentIDX = parentIDX;
    m_objS = &objS;
    m_ownSession = SessionRef();
    setCaption(objS.sSessionName);
    fill();
    ReconnectRequired = false;
    Show(nullptr);
}

bool frmSessionProperties::EditSession(const QString &sFile)
{
    SessionRef session = SessionRef::create();
    // Members are assigned only after the read succeeds, so a failed read leaves the sheet's state
    // as it was.
    if (!ReadSessionFile(*session, sFile))
        return false;
    // This reference keeps the object behind the plain pointer m_objS alive after the local one
    // goes out of scope.
    m_ownSession = session;
    m_objS = session.get();
    m_parentIDX = -1;
    setCaption(session->sSessionName);
    fill();
    ReconnectRequired = false;
    return true;
}

void frmSessionProperties::Show(QWidget *owner)
{
    if (!m_window)
        return;
    if (showHook()) {
        showHook()(*this);
    } else {
        // Passing the present flags keeps the dialog a top-level window; setParent without them
        // would reset the flags and embed it in owner.
        m_window->setParent(owner, m_window->windowFlags());
        m_window->setWindowModality(Qt::ApplicationModal);
        ui::execModal(*m_window);
    }
    // OK and Cancel have already unloaded the sheet by now and left m_window null; this closes a
    // sheet that is still loaded, such as one the hook left open.
    if (m_window)
        Form_Unload();
}

void frmSessionProperties::setCaption(const QString &sessionName)
{
    if (!m_window)
        Form_Load();
    m_window->setWindowTitle(QStringLiteral("Session Properties - ") + sessionName);
}

clsScriptHost *frmSessionProperties::ScriptHostInterface() const
{
    return static_cast<clsScriptHost *>(m_scriptHostInterface.get());
}

// Builds the window in a fixed order: lists and first selections come first, most signal
// connections last, so that populating the controls does not raise the handlers connected at the
// end. The handlers whose effect is needed at the start are called by hand.
void frmSessionProperties::Form_Load()
{
    auto *w = new SessionPropertiesWindow;
    m_window = w;
    // Closing must not delete the window, because Form_Unload still uses it and schedules the
    // deletion itself.
    w->setAttribute(Qt::WA_DeleteOnClose, false);

    delete m_scriptHost;
    m_scriptHost = new script::ScriptControl(this);
    m_scriptHostInterface = automation::ObjectRef(new clsScriptHost);

    // Node n lands in row n - 1, so node 1 is row 0 and node 13 is row 12; the click handlers use
    // that row as the panel index.
    for (int n = 1; n <= 13; ++n) {
        auto *node = new QTreeWidgetItem(w->tvSettings, {SessionPropertiesWindow::settingsNodeCaption(n)});
        node->setData(0, Qt::UserRole, SessionPropertiesWindow::settingsNodeKey(n));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    connectConnectionPage();
    connectFormattingPage();
    connectScriptPicker();
    FillConnectionMethodList(*w->cboProtocol);
    cboProtocol_Click();
    w->cboAutoComplete->setCurrentIndex(0);
    w->RT->setColor(previewColorItem(1), kGrey);
    w->RT->setColor(previewColorItem(27), kGrey);
    w->RT->setColor(previewColorItem(26), kWhite);
    w->showSettingsPanel(int(w->fSett.size()) - 1);
    FillComPortList(w->comboPort);
    FillBaudRateList(w->comboBaud);
    FillParityList(w->comboParity);
    FillDataBitsList(w->comboData);
    FillStopBitsList(w->comboStop);
    FillFlowControlList(w->comboFlowControl);
    FillModemList(w->cboModem);
    w->cboScriptLanguage->setCurrentIndex(0);
    cboScriptLanguage_Click();
    w->TabOne1->setCurrentIndex(0);

    InstallFieldFilters(*w);
    // Unlike clicked and activated, this signal also fires when code changes the index, so
    // selecting the protocol during the fill updates the dependent controls too.
    connect(w->cboProtocol, &QComboBox::currentIndexChanged, this, [this] { cboProtocol_Click(); });
    for (int i = 0; i < 4; ++i)
        connect(w->optCommandTermination[i], &QRadioButton::clicked, this, [this, i] { optCommandTermination_Click(i); });
    // Choosing the language the file list already shows changes nothing: the chosen file
    // and function stay.
    connect(w->cboScriptLanguage, &QComboBox::activated, this, [this](int index) {
        if (index != m_listedLanguage)
            cboScriptLanguage_Click();
    });
    connect(w->txtLineNumberingStart, &QLineEdit::textChanged, this, [this] { txtLineNumberingStart_Change(); });
    connect(w->tvSettings, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvSettings_NodeClick(node); });
    connect(w->tvSettings, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) { tvSettings_NodeCheck(node); });
    connect(w->tvSettings, &QTreeWidget::itemDoubleClicked, this, [this] { tvSettings_DblClick(); });
    connect(w->cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(w->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Escape and the close box end in rejected, so they take the same path as the Cancel button.
    connect(w, &QDialog::rejected, this, [this] { cmdCancel_Click(); });
    connect(w->cmdEditGlobalCommands, &QPushButton::clicked, this, [this] { cmdEditGlobalCommands_Click(); });
}

// Can run again on an unloaded sheet without harm: the window and script engine pointers are set
// to null before their objects are let go.
void frmSessionProperties::Form_Unload()
{
    m_filled.clear();
    m_filledNodes.clear();
    m_filledPreview.clear();
    m_objS = nullptr;
    m_ownSession = SessionRef();
    if (SessionPropertiesWindow *w = m_window) {
        m_window = nullptr;
        // Cutting the dialog's own signals first keeps hiding it from calling back into the sheet.
        // Deletion is deferred because this often runs inside the click handler of one of the
        // window's buttons.
        w->disconnect(this);
        w->hide(); // ends the modal loop when the sheet is shown
        w->deleteLater();
    }
    // The script engine serves the window's script panel only: it goes with the window
    // rather than stay in memory for the rest of the program's run.
    if (script::ScriptControl *host = m_scriptHost) {
        m_scriptHost = nullptr;
        // A running engine cannot be deleted under its own script, so it is handed over for later
        // release.
        if (host->isRunning())
            ui::releaseLater(host);
        else
            delete host;
    }
}

// A list yields both index and text, so {2, "A"} differs from {2, "B"} and from {3, "A"}. Widgets
// of other kinds yield an invalid value, which fill does not record.
QVariant frmSessionProperties::shownValue(const QWidget *control)
{
    if (const auto *list = qobject_cast<const QComboBox *>(control))
        return QVariantList{list->currentIndex(), list->currentText()};
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *box = qobject_cast<const QPlainTextEdit *>(control))
        return box->toPlainText();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->isChecked();
    return QVariant();
}

// A control with no record, such as an offered one, counts as touched, and so its shown value gets
// saved.
bool frmSessionProperties::untouched(const QWidget *control) const
{
    const auto shown = m_filled.constFind(control);
    return shown != m_filled.cend() && *shown == shownValue(control);
}

QList<bool> frmSessionProperties::nodesShown() const
{
    QList<bool> marks;
    for (int n = 1; n <= 13; ++n) {
        const QTreeWidgetItem *node = m_window->settingsNode(n);
        // A missing node counts as unmarked instead of being skipped, so entry n - 1 stays the
        // mark of node n.
        marks.append(node && node->checkState(0) == Qt::Checked);
    }
    return marks;
}

// Numbers outside 1 to 13, or a call before any fill, give false, which counts as touched.
bool frmSessionProperties::untouchedNode(int n) const
{
    return m_window && n >= 1 && n <= m_filledNodes.size() && m_filledNodes[n - 1] == nodesShown()[n - 1];
}

QVariantList frmSessionProperties::previewShown() const
{
    const LineViewControl &rt = *m_window->RT;
    // In the order of PreviewSetting.
    return {rt.color(LineViewControl::WindowColor),
            rt.color(LineViewControl::TextColor),
            rt.fontBold(),
            rt.fontItalic(),
            rt.fontSize(),
            rt.fontName(),
            rt.lineNumberStyle(),
            rt.firstLineNumber()};
}

bool frmSessionProperties::previewUntouched(PreviewSetting setting) const
{
    // The enum value is the list index: PreviewFontSize is 4 and compares the fifth entry.
    // Reordering either the enum or previewShown alone would compare the wrong settings.
    return m_window && setting < m_filledPreview.size() && m_filledPreview[setting] == previewShown()[setting];
}

void frmSessionProperties::fill()
{
    // Cleared before the steps run, because they are what marks controls as offered.
    m_offered.clear();
    SessionFieldContext context{*this, *m_window, *m_objS};
    for (const SessionField &field : SessionFieldMap()) {
        // Every step stands alone: one that fails leaves its control as it was.
        try {
            if (field.kind == SessionFieldKind::Node) {
                // Setting a mark from the session is no user's check: the panel stays.
                const QSignalBlocker quiet(m_window->tvSettings);
                field.fill(context);
            } else {
                field.fill(context);
            }
        } catch (...) {
        }
    }
    // What each control shows now is what it shows of the session.
    m_filled.clear();
    // Taken after the last step, since one step's handlers may change controls that another step
    // has filled.
    for (const QWidget *control : m_window->findChildren<QWidget *>()) {
        const QVariant shown = shownValue(control);
        if (shown.isValid() && !m_offered.contains(control))
            m_filled.insert(control, shown);
    }
    m_filledNodes = nodesShown();
    m_filledPreview = previewShown();
}

void frmSessionProperties::SelectProtocolListIndex(qint32 protocol)
{
    QComboBox *list = m_window->cboProtocol;
    for (int i = 0; i < list->count(); ++i) {
        // Item data that is no number reads as 0, so an entry without data would match protocol 0.
        // The first match wins.
        if (list->itemData(i).toInt() == protocol) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

void frmSessionProperties::optCommandTermination_Click(int index)
{
    if (!m_window)
        return;
    QLineEdit *text = m_window->txtTerminatingChar;
    switch (index) {
    case 0: text->setText(QStringLiteral("\"0x0D,0x0A\"")); break;
    case 1: text->setText(QStringLiteral("\"0x0D\"")); break;
    case 2: text->setText(QStringLiteral("\"0x0A\"")); break;
    default: SetOption(m_window->optCommandTermination[3], true); break;
    }
    // The text can be edited only with the fourth choice; the first three write a fixed text,
    // while the fourth keeps what is there.
    text->setEnabled(m_window->optCommandTermination[3]->isChecked());
}

void frmSessionProperties::txtLineNumberingStart_Change()
{
    if (!m_window)
        return;
    try {
        // Halves round to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5
        // gives 4.
        const double value = std::nearbyint(automation::leadingNumber(m_window->txtLineNumberingStart->text()));
        // The range is tested as a double because converting an outsize value to qint32 is
        // undefined. For 3000000000 the preview keeps its last number.
        if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
            m_window->RT->setFirstLineNumber(qint32(value));
    } catch (...) {
    }
}

void frmSessionProperties::tvSettings_NodeClick(QTreeWidgetItem *node)
{
    if (m_window && node)
        m_window->showSettingsPanel(m_window->tvSettings->indexOfTopLevelItem(node));
}

void frmSessionProperties::tvSettings_NodeCheck(QTreeWidgetItem *node)
{
    if (!m_window || !node)
        return;
    m_window->tvSettings->setCurrentItem(node);
    m_window->showSettingsPanel(m_window->tvSettings->indexOfTopLevelItem(node));
}

void frmSessionProperties::tvSettings_DblClick()
{
    if (!m_window)
        return;
    // Changing the mark raises itemChanged, so tvSettings_NodeCheck then brings up the panel.
    if (QTreeWidgetItem *node = m_window->tvSettings->currentItem())
        node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void frmSessionProperties::cmdDone_Click()
{
    // Has to come first: unloading clears the session pointer, the window and the fill record that
    // saving reads.
    SaveSession();
    Form_Unload();
}

void frmSessionProperties::cmdCancel_Click()
{
    Form_Unload();
}

void frmSessionProperties::cmdEditGlobalCommands_Click()
{
    frmEditGlobalCommands editor;
    editor.Show();
}

void EditDefaultSessionProperties()
{
    // This local reference keeps the default session alive while the modal sheet works on it
    // through a plain pointer.
    SessionRef session = SessionRef::create();
    LoadDefaultSession(session);
    SessionProperties().LoadSession(*session, -1);
}

void InstallSessionPropertiesServices()
{
    preferencesDialogServices().editDefaultSession = [] { EditDefaultSessionProperties(); };
}

#pragma once

#include "platform/automation/ObjectRef.h"
#include "platform/lineview/LineViewControl.h"
#include "model/SessionRef.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>

#include <functional>

class QTreeWidgetItem;
class QWidget;
namespace script {
class ScriptControl;
}
class SessionPropertiesWindow;
class clsScriptHost;

namespace dvConverter2 {
class Interpret;
}

// The session property sheet. One object for the life of the program (SessionProperties());
// its window is built when a session is put on the sheet and destroyed when the sheet
// closes, so every use starts from a fresh window. What outlives a close is kept here:
// parentIDX, the interpreter and ReconnectRequired.
class frmSessionProperties : public QObject
{
    Q_OBJECT
public:
    // Fills the sheet from the caller's own object (edited in place, not a copy) and shows it
    // modal without an owner. parentIDX: the document number of the session window the object
    // belongs to, -1 for none. Returns when the sheet closes.
    void LoadSession(clsSession &objS, qint32 parentIDX);
    // Reads a session file into a new object and fills the sheet from it; false (and nothing
    // filled) when the file cannot be read. The caller shows the sheet with Show.
    bool EditSession(const QString &sFile);
    // Shows the filled sheet modal, owned by owner; returns when it is closed.
    void Show(QWidget *owner);

    // The session on the sheet; null while the sheet is unloaded.
    clsSession *objS() const { return m_objS; }
    qint32 parentIDX() const { return m_parentIDX; }
    // Created the first time it is needed, kept for the life of the sheet.
    dvConverter2::Interpret &interpreter();
    // Set by a save that changed a setting the connection depends on; the caller reads it
    // after the sheet has closed. Every fill clears it.
    bool ReconnectRequired = false;

    // The window of the loaded sheet; null while the sheet is unloaded.
    SessionPropertiesWindow *window() const { return m_window; }
    // The script engine and the host object a tested script sees, made at each load.
    script::ScriptControl *ScriptHost() const { return m_scriptHost; }
    clsScriptHost *ScriptHostInterface() const;

    // Selects the protocol entry whose item data is the method code; no match leaves it.
    void SelectProtocolListIndex(qint32 protocol);
    // Handlers the window's controls raise (and the fill calls).
    void cboProtocol_Click();
    void optCommandTermination_Click(int index);
    void cboScriptLanguage_Click();
    void PopulatePostProcessingScripts();
    void cboScriptFile_Click();
    void cmdScriptTest_Click();
    void txtLineNumberingStart_Change();
    void tvSettings_NodeClick(QTreeWidgetItem *node);
    void tvSettings_NodeCheck(QTreeWidgetItem *node);
    void tvSettings_DblClick();
    void cmdDone_Click();
    void cmdCancel_Click();
    void cmdEditGlobalCommands_Click();

    // Copies every page back into the session, writes its file and hands it to the session
    // window the sheet was opened for. Called by OK before the sheet unloads.
    void SaveSession();
    // Whether control shows what the fill put in it: the user left it as it was, or put it
    // back. Saving keeps the stored value of such a field (a port or modem this computer
    // lacks, a script file no longer in the folder, a code no list entry stands for).
    bool untouched(const QWidget *control) const;
    // The same for mark n (1 to 13) of the settings tree.
    bool untouchedNode(int n) const;
    // The settings the formatting page shows in its preview (set by the font and colour
    // dialogs and the line-number fields), and whether the preview shows one as the fill did.
    enum PreviewSetting {
        PreviewBackColor,
        PreviewTextColor,
        PreviewFontBold,
        PreviewFontItalic,
        PreviewFontSize,
        PreviewFontName,
        PreviewLineNumberStyle,
        PreviewFirstLineNumber,
    };
    bool previewUntouched(PreviewSetting setting) const;
    // The fill shows in control an entry the session does not store (the first port for a
    // session without one): saving takes it as chosen.
    void offered(const QWidget *control) { m_offered.insert(control); }

    // The connection page.
    void UpdateTCPProtocol(const QString &Name, qint32 port, bool SupportsActiveNegotiation);
    void UpdateTCPAuthentication(bool RequireLogin, bool OptionalLogin, bool RequirePassword, bool RequirePrompt,
                                 bool RequireCommand);
    void cboAuth_Click();
    void lblDefaultPort_Click();
    void chkModemHayes_Click();
    void optModemMode_Click(int index);
    void txtModemHayesNumber_Change();
    void txtTelephone_Change();
    void cmdHayesSettings_Click();
    void cmdPrivateKey_Click();

    // The terminal and formatting pages.
    void chkLineHighlighting_Click();
    void RT_SelChange(LineViewControl *view);
    void comboLineNumbering_Click();
    void cmdBackgroundColor_Click();
    void cmdTextColor_Click();
    void cmdFont_Click();
    void cboEmulation_Click();
    void optRows_Click(int index);
    void optCols_Click(int index);
    // The preview's colour item of a colour entry number (0 background, 4 text, 1, 26, 27).
    static LineViewControl::ColorItem previewColorItem(int entry);

    // Runs in place of the modal show (tests), given the filled sheet. A sheet the hook
    // leaves open is closed afterwards as by its close box.
    static void setShowHook(std::function<void(frmSessionProperties &)> hook);

private:
    friend frmSessionProperties &SessionProperties();
    frmSessionProperties() = default;

    void setCaption(const QString &sessionName);
    void Form_Load();
    void Form_Unload();
    void fill();
    static QVariant shownValue(const QWidget *control);
    QVariantList previewShown() const;
    QList<bool> nodesShown() const;
    void connectConnectionPage();
    void connectFormattingPage();
    void connectScriptPicker();
    void prepareScriptHost();
    bool eventFilter(QObject *watched, QEvent *event) override;

    SessionPropertiesWindow *m_window = nullptr;
    clsSession *m_objS = nullptr;
    SessionRef m_ownSession; // the object EditSession read; the sheet holds the only reference
    qint32 m_parentIDX = -1;
    dvConverter2::Interpret *m_interpreter = nullptr;
    script::ScriptControl *m_scriptHost = nullptr;
    automation::ObjectRef m_scriptHostInterface; // the clsScriptHost of the script test
    int m_listedLanguage = -1; // the language entry whose files the file list shows
    QHash<const QWidget *, QVariant> m_filled; // what each control showed after the fill
    QSet<const QWidget *> m_offered;           // controls the fill offered an entry in
    QList<bool> m_filledNodes;                 // the marks of the settings tree after the fill
    QVariantList m_filledPreview;              // the preview's settings after the fill
};

// The one property sheet of the program.
frmSessionProperties &SessionProperties();

// Opens the property sheet on the default session, which the sheet saves itself.
void EditDefaultSessionProperties();

// Lets the preferences dialog open the sheet on the default session.
void InstallSessionPropertiesServices();

/*
 * Gives the session property sheet its controls as public pointers, so that the sheet's code can
 * read and set them directly. On saving, SessionSave.cpp goes through them and stores in
 * clsSession what the user has changed. Some lists are saved by their text and others by the
 * position of the chosen entry, and the button arrays are read by fixed index. The order of list
 * entries, array slots and tree nodes is therefore tied to the stored values, and reordering them
 * changes what a session means.
 */
#pragma once

#include <QDialog>

#include <array>

class LineViewControl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class UpDownControl;
}

// The window of the session property sheet: its six tabs with every control, built when
// the sheet is loaded and destroyed when it is unloaded. What the controls mean and how a
// session is put on them is frmSessionProperties' business.
class SessionPropertiesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SessionPropertiesWindow(QWidget *parent = nullptr);

    // Key and caption of the settings tree's node n (1 to 13), in node order.
    static QString settingsNodeKey(int n);
    static QString settingsNodeCaption(int n);

    QTabWidget *TabOne1;
    QPushButton *cmdDone, *cmdCancel;

    // Connection
    QComboBox *cboProtocol;
    QCheckBox *chkAutoConnect;
    QGroupBox *frameAuthentication, *frameTelnet, *frameSERIAL, *frameDialUp, *frameTCPServer, *frameUDP;
    // Saved by matching the entry's text against kLogonMethods, so the wording of an entry has to
    // equal the table's text; an entry without a match leaves the stored method as it is.
    QComboBox *cboAuth;
    QLabel *lblUsername, *lblPassword, *lblPrivateKey, *lblPassphrase;
    QLineEdit *txtLogonUserName, *txtLogonPassword, *txtLogonPrompt, *txtPrivateKey, *txtPassphrase;
    QCheckBox *chkWaitforPrompt;
    QPushButton *cmdPrivateKey;
    QLabel *lblHost, *lblPort, *lblDefaultPort, *lblCommand;
    QLineEdit *txtTelnetHost, *txtIPPort, *txtLogonCommand;
    QCheckBox *checkActiveTelnetNegotiation;
    // Parity and flow control are saved as the position in their lists, while baud, data and stop
    // bits are saved as the number shown. The port is the number left once "COM" is removed, so
    // "COM3" is stored as 3.
    QComboBox *comboPort, *comboBaud, *comboParity, *comboData, *comboStop, *comboFlowControl;
    QCheckBox *chkRTS, *chkDTR, *chkModemHayes;
    QGroupBox *frameModemHayes;
    QLabel *lbHayeslTelCaption;
    QLineEdit *txtModemHayesNumber;
    QPushButton *cmdHayesSettings;
    // Saved twice, as the modem's name and as its position in the list.
    QComboBox *cboModem;
    // Button 1 stands for listening; saving reads that one alone.
    std::array<QRadioButton *, 2> optModemMode;
    QLineEdit *txtTelephone;
    QLineEdit *txtTcpServer, *txtTcpServerPort;
    QCheckBox *chkTcpServerSender;
    // In both arrays slot 0 is the remote end and slot 1 the local end.
    std::array<QLineEdit *, 2> txtUdp, txtUdpPort;
    QCheckBox *chkUdpSender;

    // Proxy
    QComboBox *cboProxy;
    QLineEdit *txtProxyHostName, *txtProxyPort, *txtProxyUsername, *txtProxyPassword;

    // Terminal
    QComboBox *cboEmulation, *cboTermType;
    // The back log is held between 5 and 20000 when saved, so an entry of 3 is stored as 5. Rows
    // or columns of zero or less become 25 and 80.
    QLineEdit *txtBacklog, *txtRows, *txtColumns;
    QCheckBox *chkPolledMode, *chkSendDELCmdonBSKeypress, *chkIgnoreANSI, *chkShowTerminalEscapeCodes,
        *chkPreventKeyboardRedirection, *chkCursorStyle;
    // Button 0 of each pair is the automatic choice and the one that saving reads.
    std::array<QRadioButton *, 2> optRows, optCols;

    // Formatting
    QPushButton *cmdFont, *cmdTextColor, *cmdBackgroundColor;
    QCheckBox *chkLineNumbering;
    QComboBox *comboLineNumbering;
    QLineEdit *txtLineNumberingStart;
    QCheckBox *chkAllowColSel, *chkAllowDragDrop, *chkAllowColorSyntax, *chkShowHScrollbar, *chkShowVScrollbar,
        *chkSmoothScrolling, *chkLineHighlighting, *chkDisplayWhiteSpace, *chkDockToolbarTop, *chkFixReversedCRLF,
        *chkNewLineTracking, *chkAppendLineFeedToLineEnds, *checkFilterNull;
    QRadioButton *optUndoUnlimited, *optUndoLimited;
    QLineEdit *txtUndoLimit;
    // The formatting preview, which also holds values: colors, font, line number style and first
    // line number are saved from what it shows, not from the buttons.
    LineViewControl *RT;

    // Settings
    QTreeWidget *tvSettings;
    QStackedWidget *settingsPanels;
    std::array<QWidget *, 14> fSett;
    QLineEdit *txtDelimeter;
    QCheckBox *chkCommandBufferKeepHistory;
    QLineEdit *txtCommandBufferHistoryCount;
    // Read by position: 1 turns completion on, 2 turns it on with case sensitivity, and any other
    // position turns it off.
    QComboBox *cboAutoComplete;
    QLineEdit *txtReboot;
    QCheckBox *chkRebootDelay, *chkRebootClearScreen;
    std::array<QLineEdit *, 2> txtReconnect;
    std::array<QRadioButton *, 4> optCommandTermination;
    QLineEdit *txtTerminatingChar;
    QLineEdit *txtAutoLineWrapLen;
    QComboBox *cboScriptLanguage, *cboScriptFile, *cboScriptFunction;
    QPushButton *cmdScriptTest;
    QLineEdit *txtKeepAlive, *txtCharacterDelay, *txtLineDelay;
    // Buttons 0 to 2 are stored as the codes 0, 1 and 2, and button 3 as -1.
    std::array<QRadioButton *, 4> optTimestampLineDelimiter;

    // Send Commands
    QCheckBox *chkGlobalCommands, *chkCustomCommands, *chkDisconnectCMD;
    QPushButton *cmdEditGlobalCommands;
    // One command per line; the lines "a" and "b" are stored as "||a||b".
    QPlainTextEdit *txtCustomCommands;
    QLineEdit *txtDisconnectCMD;

    // The spin buttons, by the field they step.
    ui::UpDownControl *upDownOf(QLineEdit *field) const;

    // The settings tree's node n (1 to 13).
    QTreeWidgetItem *settingsNode(int n) const;
    // The panel on top of the settings side.
    int settingsPanelOnTop() const;
    void showSettingsPanel(int index);

private:
    void buildConnectionTab(QWidget *page);
    void buildProxyTab(QWidget *page);
    void buildTerminalTab(QWidget *page);
    void buildFormattingTab(QWidget *page);
    void buildSettingsTab(QWidget *page);
    void buildSendCommandsTab(QWidget *page);
    ui::UpDownControl *spin(QLineEdit *field, int step, int minimum, int maximum);

    QList<ui::UpDownControl *> m_spins;
};

/*
 * Loads sessions into the property sheet and checks what its controls show, what the load writes
 * back, and how the sheet opens and closes. Most tests build a session, hand it to onSheet with a
 * lambda of checks, and look at the session again once the sheet is gone. The sheet is one shared
 * object reached through SessionProperties(), while its window exists from load to close, so
 * window pointers belong inside the callbacks. The last test runs the real modal loop and drives
 * the window from a timer queued beforehand.
 */
#include "SheetFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/ui/UpDownControl.h"
#include "model/SessionRef.h"
#include "model/modSessionFile.h"
#include "model/LogonMethods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Two such words can be joined without a separator and still be read back one way, since neither
// begins the other: "offon" is off, then on. The table below packs several check boxes into one
// row on this ground.
QString on(bool b)
{
    return b ? QStringLiteral("on") : QStringLiteral("off");
}

// Every member the sheet shows at a value of its own, none the default.
void distinctSession(clsSession &s)
{
    // The settings belong to different connection methods and could not all be in use at once.
    // They are set together because the fill is expected to show the serial, modem, UDP and proxy
    // members whatever method is selected.
    s.sSessionName = "Lab router";
    s.ConnectionMethod = 10; // SSH 2
    s.bAutoConnect = true;
    s.sHost = "host.example";
    s.lPort = 2022;
    // Must be a port the fixture offers, here COM1 or COM3. Another number would be shown with
    // "(not present)" behind it and the row expecting plain "COM3" would fail.
    s.ComPort = 3;
    s.ComBaud = 19200;
    s.ComParity = 2;
    s.ComDataBits = 7;
    s.ComStopBits = 2;
    s.ComFlowControl = 4;
    // DTR and RTS get opposite values, so a fill that swapped the two boxes would give "onoff"
    // instead of the expected "offon".
    s.ComDTR = false;
    s.ComRTS = true;
    s.sUsername = "alice";
    s.sPassword = "pw";
    s.bAutoLogonWaitForPrompt = true;
    s.sAutoLogonPrompt = "login:";
    s.sLogonCommand = "top";
    s.bUseLocalStartCmd = true;
    s.bUseGlobalStartCmd = true;
    // The stored form puts the separator before each command, the first included. The sheet shows
    // one command per line without a leading empty line: "||ls||pwd" becomes "ls", a line break,
    // "pwd".
    s.sLocalStartCommands = "||ls||pwd";
    s.bMultiCommandEnabled = true;
    s.bVariableReplacementEnabled = true;
    s.bBufferSendCommands = true;
    s.TerminatingCharEnabled = false;
    s.bKeepAlive = true;
    s.TimestampEnabled = true;
    s.lAutoLineWrapLength = 132;
    // The quotes are part of the stored text. Codes 65,66 match none of the preset terminators, so
    // the fourth option is expected, with the text unchanged and its field enabled.
    s.TerminatingCharacter = "\"65,66\"";
    s.bAutoCompleteEnabled = true;
    s.bBufferSendCommandsKeepHistory = true;
    s.nBufferSendCommandHistoryCount = 42;
    s.sCommandDelimiter = ";";
    s.sRebootSequence = "RESET";
    s.bRebootDelay = true;
    s.ClearScreenOnReboot = true;
    s.nRebootReconnectTimer1 = 4;
    s.nRebootReconnectTimer2 = 21;
    // The three bytes differ, so a colour with its channels exchanged would not compare equal. The
    // text colour uses three other bytes, which also tells the two colours apart.
    s.lBackgroundColor = 0x112233;
    s.lForegroundColor = 0x445566;
    s.sFontName = "DejaVu Sans Mono";
    s.bFontBold = true;
    s.bFontItalic = true;
    s.nFontSize = 14;
    s.sLineNumberStart = "100";
    s.bLineNumbering = true;
    // Serves as the list's code and the preview's style number alike: the table expects the entry
    // "HEX" and a style of 16.
    s.nLineNumberFormat = 16;
    s.bLineHighlight = true;
    s.bDisplayWhiteSpace = true;
    s.bSmoothScrolling = true;
    s.bVScrollVisible = true;
    s.bHScrollVisible = true;
    s.bColorSyntax = true;
    s.bEnableColumnSel = true;
    s.bEnableDragDrop = true;
    s.bForceNewLineTracking = true;
    s.bPolledDataReceiveMode = true;
    s.bUndoLimited = true;
    s.nUndoLimit = 33;
    s.bAttachToolbartoTop = true;
    s.sDisconnectCommand = "exit";
    s.bSendDisconnectCMD = true;
    s.TerminalEmulation = 2;
    s.TerminalType = "xterm";
    s.TerminalRows = 40;
    s.TerminalColumns = 120;
    // Automatic rows with fixed columns give the option pairs "10" and "01", joined to "1001" in
    // the table. Equal values would hide a mix-up of the two pairs.
    s.TerminalAutoRows = true;
    s.TerminalAutoCols = false;
    s.TerminalIgnoreANSI = true;
    s.TerminalBackLog = 900;
    s.bFixReversedCRLF = true;
    s.ProxyType = 5;
    s.ProxyUsername = "pu";
    s.ProxyPassword = "pp";
    s.ProxyHostname = "proxy.example";
    s.ProxyPort = 1080;
    // A logon method is set here but bAutoLogon is left alone, so the flag keeps its default.
    // FillShowsEveryMember checks after the sheet has closed that the fill did not derive the flag
    // from the method.
    s.SSHAuthenticationMethod = lmPasswordAsText;
    s.sPostProcessingLanguage = "JScript";
    s.sPostProcessingFunction = "Filter";
    s.nKeepAliveTimeout = 55;
    s.bActiveTelnetNegotiation = false;
    s.bSendDELCmdOnBSKeypress = true;
    s.TransmissionsLineDelay = 20;
    s.TransmissionsCharacterDelay = 30;
    s.AppendLineFeedToLineEnds = true;
    s.FilterNullBytes = true;
    // Selects the last of the four delimiter buttons, seen as "0001". It is a code of its own and
    // not a button index, unlike 1, which selects the button at index 1.
    s.TimestampLineDelimiter = -1;
    s.ModemListen = true;
    // One member feeds two fields, the telephone field and the Hayes number. With ModemListen on,
    // the first is expected to be disabled yet still show the number, while the Hayes field is
    // enabled.
    s.ModemTelephoneNumber = "555-0100";
    s.ModemName = "Modem B";
    s.ModemHayesDial = true;
    s.TerminalRevealANSIEscapeCodes = true;
    s.TerminalPreventKeyboardRedirection = true;
    s.PrivateKeyFile = "/k/id";
    s.PrivateKeyPassphrase = "kp";
    s.TerminalCursorHeight = 1;
    s.UDPRemoteAddress = "10.0.0.1";
    s.UDPRemotePort = 5001;
    s.UDPLocalAddress = "10.0.0.2";
    s.UDPLocalPort = 5002;
    s.UDPIncludeSender = true;
    s.TCPLocalAddress = "10.0.0.3";
    s.TCPLocalPort = 5003;
    s.TCPIncludeSender = true;
}

// The fill against a table of what each control shows.
TEST_F(SheetTest, FillShowsEveryMember)
{
    SessionRef s = SessionRef::create();
    distinctSession(*s);
    onSheet(*s, [](SessionPropertiesWindow &w) {
        // Node numbers start at 1 here and run to 13. The two node rows of the table expect marks
        // on nodes 1, 3, 6, 11 and 13 and none on the others.
        auto node = [&](int n) { return on(w.settingsNode(n)->checkState(0) == Qt::Checked); };
        // Gives one digit per radio button in group order. "0001" therefore states that the fourth
        // is on and also that the other three are off, which a check of the fourth alone would
        // miss.
        auto opt = [](const auto &group) {
            QString states;
            for (QRadioButton *b : group)
                states += b->isChecked() ? '1' : '0';
            return states;
        };
        // The left strings are read from the controls while the table is built, before the first
        // comparison. Rows join related controls, and where a setting also reaches the preview RT
        // they add its state: "onon" means that the check box and the preview agree.
        const std::pair<QString, QString> rows[] = {
            {w.windowTitle(), "Session Properties - Lab router"},
            {w.cboProtocol->currentText(), "SSH 2"},
            {on(w.chkAutoConnect->isChecked()), "on"},
            {w.txtTelnetHost->text(), "host.example"},
            {w.txtIPPort->text(), "2022"},
            {w.comboPort->currentText(), "COM3"},
            {w.comboBaud->currentText(), "19200"},
            {w.comboParity->currentText(), "ODD"},
            {w.comboData->currentText(), "7"},
            {w.comboStop->currentText(), "2"},
            {w.comboFlowControl->currentText(), "DTR/DSR"},
            {on(w.chkDTR->isChecked()) + on(w.chkRTS->isChecked()), "offon"},
            {w.txtLogonUserName->text() + w.txtLogonPassword->text(), "alicepw"},
            {on(w.chkWaitforPrompt->isChecked()) + w.txtLogonPrompt->text(), "onlogin:"},
            {w.txtLogonCommand->text(), "top"},
            {on(w.chkCustomCommands->isChecked()) + on(w.chkGlobalCommands->isChecked()), "onon"},
            {w.txtCustomCommands->toPlainText(), "ls\npwd"},
            {node(1) + node(2) + node(3) + node(4) + node(5) + node(6) + node(7),
             "onoffonoffoffonoff"},
            {node(8) + node(9) + node(10) + node(11) + node(12) + node(13), "offoffoffonoffon"},
            {w.txtAutoLineWrapLen->text(), "132"},
            {w.txtTerminatingChar->text() + on(w.txtTerminatingChar->isEnabled()), "\"65,66\"on"},
            {opt(w.optCommandTermination), "0001"},
            {w.cboAutoComplete->currentText(), "Auto Complete Enabled"},
            {on(w.chkCommandBufferKeepHistory->isChecked()) + w.txtCommandBufferHistoryCount->text(), "on42"},
            {w.txtDelimeter->text() + w.txtReboot->text(), ";RESET"},
            {on(w.chkRebootDelay->isChecked()) + on(w.chkRebootClearScreen->isChecked()), "onon"},
            {w.txtReconnect[0]->text() + "," + w.txtReconnect[1]->text(), "4,21"},
            {QString::number(w.RT->color(LineViewControl::WindowColor), 16), "112233"},
            {QString::number(w.RT->color(LineViewControl::TextColor), 16), "445566"},
            {w.RT->fontName() + on(w.RT->fontBold()) + on(w.RT->fontItalic()) + QString::number(w.RT->fontSize()),
             "DejaVu Sans Monoonon14"},
            {w.txtLineNumberingStart->text() + "," + QString::number(w.RT->firstLineNumber()), "100,100"},
            {on(w.chkLineNumbering->isChecked()) + on(w.RT->lineNumbersShown()), "onon"},
            {w.comboLineNumbering->currentText() + QString::number(w.RT->lineNumberStyle()), "HEX16"},
            {on(w.chkLineHighlighting->isChecked()), "on"},
            {on(w.chkDisplayWhiteSpace->isChecked()) + on(w.RT->whiteSpaceShown()), "onon"},
            {on(w.chkSmoothScrolling->isChecked()) + on(w.RT->smoothScrolling()), "onon"},
            {on(w.chkShowVScrollbar->isChecked()) + on(w.RT->verticalScrollBarShown()), "onon"},
            {on(w.chkShowHScrollbar->isChecked()) + on(w.RT->horizontalScrollBarShown()), "onon"},
            {on(w.chkAllowColorSyntax->isChecked()) + on(w.RT->colorHighlighting()), "onon"},
            {on(w.chkAllowColSel->isChecked()) + on(w.RT->columnSelection()), "onon"},
            {on(w.chkAllowDragDrop->isChecked()) + on(w.RT->dragDrop()), "onon"},
            {on(w.chkNewLineTracking->isChecked()) + on(w.chkPolledMode->isChecked()), "onon"},
            {on(w.optUndoLimited->isChecked()) + w.txtUndoLimit->text(), "on33"},
            {on(w.chkDockToolbarTop->isChecked()), "on"},
            {w.txtDisconnectCMD->text() + on(w.chkDisconnectCMD->isChecked()), "exiton"},
            {w.cboEmulation->currentText() + "," + w.cboTermType->currentText(), "Linux,xterm"},
            {w.txtColumns->text() + "x" + w.txtRows->text(), "120x40"},
            {opt(w.optRows) + opt(w.optCols), "1001"},
            {on(w.chkIgnoreANSI->isChecked()) + w.txtBacklog->text(), "on900"},
            {on(w.chkFixReversedCRLF->isChecked()), "on"},
            {w.cboProxy->currentText(), "SOCKS 4a"},
            {w.txtProxyUsername->text() + w.txtProxyPassword->text() + w.txtProxyHostName->text() + ":"
                 + w.txtProxyPort->text(),
             "pupp" "proxy.example:1080"},
            {w.cboScriptLanguage->currentText() + "," + w.cboScriptFunction->currentText(), "JScript,Filter"},
            {w.txtKeepAlive->text(), "55"},
            {on(w.checkActiveTelnetNegotiation->isChecked()) + on(w.chkSendDELCmdonBSKeypress->isChecked()),
             "offon"},
            {w.txtLineDelay->text() + "," + w.txtCharacterDelay->text(), "20,30"},
            {on(w.chkAppendLineFeedToLineEnds->isChecked()) + on(w.checkFilterNull->isChecked()), "onon"},
            {opt(w.optTimestampLineDelimiter), "0001"},
            {opt(w.optModemMode) + on(w.txtTelephone->isEnabled()) + w.txtTelephone->text(), "01off555-0100"},
            {w.cboModem->currentText(), "Modem B"},
            {on(w.chkModemHayes->isChecked()) + w.txtModemHayesNumber->text(), "on555-0100"},
            {on(w.txtModemHayesNumber->isEnabled()) + on(w.cmdHayesSettings->isEnabled())
                 + on(w.lbHayeslTelCaption->isEnabled()),
             "ononon"},
            {on(w.chkShowTerminalEscapeCodes->isChecked()) + on(w.chkPreventKeyboardRedirection->isChecked()),
             "onon"},
            {w.txtPrivateKey->text() + w.txtPassphrase->text(), "/k/idkp"},
            {on(w.chkCursorStyle->isChecked()), "on"},
            {w.txtUdp[0]->text() + ":" + w.txtUdpPort[0]->text() + "," + w.txtUdp[1]->text() + ":"
                 + w.txtUdpPort[1]->text() + on(w.chkUdpSender->isChecked()),
             "10.0.0.1:5001,10.0.0.2:5002on"},
            {w.txtTcpServer->text() + ":" + w.txtTcpServerPort->text() + on(w.chkTcpServerSender->isChecked()),
             "10.0.0.3:5003on"},
        };
        // EXPECT_EQ lets the loop go on after a mismatch, so one run lists the wrong rows
        // together. A row carries no name and is recognised by its expected text.
        for (const auto &[shown, expected] : rows)
            EXPECT_EQ(shown, expected);
    });
    EXPECT_FALSE(s->bAutoLogon); // as stored: the fill writes no logon flag
}

// The frame after load: the settings panel asking for a choice on top, the first tab
// current, no default button, the lists filled.
TEST_F(SheetTest, FrameAfterLoad)
{
    SessionRef s = SessionRef::create();
    onSheet(*s, [](SessionPropertiesWindow &w) {
        // Node 3 shows panel 2 and node 5 shows panel 4, so a node's panel is its number less one.
        // The 13 nodes take panels 0 to 12, and 13 is the extra panel that asks for a choice.
        EXPECT_EQ(w.settingsPanelOnTop(), 13);
        EXPECT_EQ(w.TabOne1->currentIndex(), 0);
        // Captions are compared by position, so moving a tab fails here as well as renaming one.
        const QStringList tabs = {"Connection", "Proxy", "Terminal", "Formatting", "Settings", "Send Commands"};
        for (int i = 0; i < tabs.size(); ++i)
            EXPECT_EQ(w.TabOne1->tabText(i), tabs[i]);
        // Sized by its layout and resizable.
        EXPECT_LT(w.minimumWidth(), w.maximumWidth());
        // The lower width limit lies below the upper one, which a window of fixed size would not
        // satisfy. The actual size must also not fall short of the minimum the layout asks for.
        EXPECT_GE(w.width(), w.minimumWidth());
        EXPECT_GE(w.height(), w.minimumHeight());
        EXPECT_FALSE(w.cmdDone->isDefault());
        EXPECT_FALSE(w.cmdCancel->isDefault());
        // One entry for each method code from 0 to 16, the range randomSession draws from in the
        // save tests.
        EXPECT_EQ(w.cboProtocol->count(), 17);
        // COM1 and COM3 from the fixture. A count of 2 also shows that a new session adds no "(not
        // present)" entry, and the same holds for the modem list on the next line.
        EXPECT_EQ(w.comboPort->count(), 2);
        EXPECT_EQ(w.cboModem->count(), 2);
        EXPECT_EQ(w.tvSettings->topLevelItemCount(), 13);
        // Each checked property of this node is separate: the user data holds a key for code to
        // use, the text is the caption for the user.
        EXPECT_EQ(w.settingsNode(12)->data(0, Qt::UserRole).toString(), "transmissiondelay");
        EXPECT_EQ(w.settingsNode(12)->text(0), "Character & Line Delay");
        // No script is offered in these tests, which is why randomSession in the save tests clears
        // the script name: a stored one would have no entry to select.
        EXPECT_EQ(w.cboScriptFile->count(), 0);
        EXPECT_EQ(w.RT->color(LineViewControl::LeftMarginColor), 0x808080);
    });
}

// The Part's edge cases of single rows, each on a fresh sheet.
TEST_F(SheetTest, FillEdgeCases)
{
    struct Case {
        // Printed through SCOPED_TRACE when a check fails, so it should tell the cases apart.
        const char *name;
        // Runs on a new session before the load; check then runs while the window is open.
        std::function<void(clsSession &)> set;
        std::function<void(SessionPropertiesWindow &)> check;
    };
    // Builds a case for a stored terminator, named by the stored text itself. The lambdas keep the
    // bare char pointers, which is sound because the callers pass string literals, and those last
    // for the whole run.
    auto term = [](const char *stored, int button, const char *text, bool enabled) {
        return Case{stored, [stored](clsSession &s) { s.TerminatingCharacter = QString::fromLatin1(stored); },
                    [=](SessionPropertiesWindow &w) {
                        // Tests the four buttons one by one, so a second button left on is
                        // noticed. For the stored text "13" in quotes, button 1 must be on, 0, 2
                        // and 3 off, and the disabled field must show "0x0D" in quotes.
                        for (int i = 0; i < 4; ++i)
                            EXPECT_EQ(w.optCommandTermination[i]->isChecked(), i == button) << stored << i;
                        EXPECT_EQ(w.txtTerminatingChar->text(), QString::fromLatin1(text)) << stored;
                        EXPECT_EQ(w.txtTerminatingChar->isEnabled(), enabled) << stored;
                    }};
    };
    // Among the terminator cases, 13,10 and 13 and 10 have buttons of their own and appear as
    // hexadecimal in a disabled field. Code 0, other codes and an empty text fall to the fourth
    // button, whose field can be edited. A bare CR LF without quotes counts as 13,10.
    const Case cases[] = {
        {"port 0 shows the first port", [](clsSession &s) { s.ComPort = 0; },
         [](SessionPropertiesWindow &w) { EXPECT_EQ(w.comboPort->currentText(), "COM1"); }},
        {"port 7 not here shows it missing, among the ports by its number", [](clsSession &s) { s.ComPort = 7; },
         [](SessionPropertiesWindow &w) {
             EXPECT_EQ(w.comboPort->currentText(), "COM7 (not present)");
             // The list holds COM1 and COM3 at indexes 0 and 1, so the missing 7 sorts behind them
             // to index 2.
             EXPECT_EQ(w.comboPort->currentIndex(), 2);
         }},
        {"port 2 not here", [](clsSession &s) { s.ComPort = 2; },
         [](SessionPropertiesWindow &w) {
             EXPECT_EQ(w.comboPort->currentText(), "COM2 (not present)");
             // Port 2 goes between COM1 and COM3, which shows that a missing port is placed by
             // number and not appended.
             EXPECT_EQ(w.comboPort->currentIndex(), 1);
         }},
        {"start commands", [](clsSession &s) { s.sLocalStartCommands = "||a||||b||"; },
         [](SessionPropertiesWindow &w) { EXPECT_EQ(w.txtCustomCommands->toPlainText(), "a\nb"); }},
        term("\"13,10\"", 0, "\"0x0D,0x0A\"", false),
        term("\"13\"", 1, "\"0x0D\"", false),
        term("\"10\"", 2, "\"0x0A\"", false),
        term("\"0\"", 3, "\"0\"", true),
        term("\"65,66\"", 3, "\"65,66\"", true),
        term("\r\n", 0, "\"0x0D,0x0A\"", false),
        term("", 3, "", true),
        {"font size 3 keeps the size",
         [](clsSession &s) {
             // The preview is expected to refuse size 3. Name and bold are set too, to show that a
             // refused size does not stop the rest of the font from being applied.
             s.nFontSize = 3;
             s.sFontName = "Courier New";
             s.bFontBold = true;
         },
         [](SessionPropertiesWindow &w) {
             // Takes the reference size from a newly made control, so the test does not depend on
             // what the default size is.
             const int fresh = LineViewControl().fontSize();
             EXPECT_EQ(w.RT->fontSize(), fresh);
             EXPECT_EQ(w.RT->fontName(), "Courier New");
             EXPECT_TRUE(w.RT->fontBold());
         }},
        {"case sensitive alone", [](clsSession &s) { s.bAutoCompleteCaseSensitive = true; },
         [](SessionPropertiesWindow &w) { EXPECT_EQ(w.cboAutoComplete->currentIndex(), 0); }},
        {"both auto-complete members",
         [](clsSession &s) { s.bAutoCompleteCaseSensitive = s.bAutoCompleteEnabled = true; },
         [](SessionPropertiesWindow &w) { EXPECT_EQ(w.cboAutoComplete->currentIndex(), 2); }},
        {"timestamp delimiter 5", [](clsSession &s) { s.TimestampLineDelimiter = 5; },
         [](SessionPropertiesWindow &w) {
             // No button stands for 5, and the fill must not fall back to one of them. The save
             // tests rely on the same state with their case that has no button selected.
             for (QRadioButton *b : w.optTimestampLineDelimiter)
                 EXPECT_FALSE(b->isChecked());
         }},
        {"timestamp delimiter 1", [](clsSession &s) { s.TimestampLineDelimiter = 1; },
         [](SessionPropertiesWindow &w) { EXPECT_TRUE(w.optTimestampLineDelimiter[1]->isChecked()); }},
        {"cursor height 0", [](clsSession &s) { s.TerminalCursorHeight = 0; },
         [](SessionPropertiesWindow &w) { EXPECT_FALSE(w.chkCursorStyle->isChecked()); }},
        {"modem and list values not held", [](clsSession &s) {
             // Five values without a matching entry, with different outcomes: the missing modem is
             // added to its list, the parity list stays on its first choice, emulation and number
             // format end with nothing selected, and the line number turns into 0.
             s.ModemName = "Gone";
             s.ComParity = 9;
             s.TerminalEmulation = -1;
             s.nLineNumberFormat = 3;
             s.sLineNumberStart = "abc";
         },
         [](SessionPropertiesWindow &w) {
             EXPECT_EQ(w.cboModem->currentText(), "Gone (not present)");
             EXPECT_EQ(w.comboParity->currentText(), "NONE"); // left as the list was filled
             EXPECT_EQ(w.cboEmulation->currentIndex(), -1);
             EXPECT_EQ(w.comboLineNumbering->currentIndex(), -1);
             EXPECT_EQ(w.RT->firstLineNumber(), 0); // the field's change took "abc" as 0
         }},
        {"unlimited undo", [](clsSession &s) { s.bUndoLimited = false; },
         [](SessionPropertiesWindow &w) {
             EXPECT_TRUE(w.optUndoUnlimited->isChecked());
             // The preview reports an unlimited undo history as -1, not as 0 or a large count.
             EXPECT_EQ(w.RT->undoLimit(), -1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case keeps one case's settings from reaching the next.
        SessionRef s = SessionRef::create();
        c.set(*s);
        onSheet(*s, c.check);
    }
}

// Writes into the session that stay after Cancel: terminal defaults for a size or type the
// session lacks. The logon flag stays as stored, also where it disagrees with the method.
TEST_F(SheetTest, FillWritesIntoTheCallersSession)
{
    // The two rounds cover both ways in which flag and method can disagree: logon disabled with
    // the flag on, and a private key with the flag off.
    for (const LogonMethodCode method : {lmDisabled, lmPrivateKey}) {
        SessionRef s = SessionRef::create();
        s->TerminalType.clear();
        // One negative and one zero size: both count as lacking and are replaced, rows by 25 and
        // columns by 80.
        s->TerminalRows = -3;
        s->TerminalColumns = 0;
        // Set against the method on purpose. A fill that worked out the flag from the method would
        // turn it round in both rounds.
        s->bAutoLogon = method == lmDisabled;
        s->SSHAuthenticationMethod = method;
        onSheet(*s, [](SessionPropertiesWindow &w) {
            EXPECT_EQ(w.cboTermType->currentText(), "none");
            EXPECT_EQ(w.txtRows->text(), "25");
            EXPECT_EQ(w.txtColumns->text(), "80");
        });
        // onSheet has ended with Cancel by now, so these values come from the load itself. Code
        // that loads a session into the sheet must expect such a change in its own object even
        // when the user cancels.
        EXPECT_EQ(s->TerminalType, "none");
        EXPECT_EQ(s->TerminalRows, 25);
        EXPECT_EQ(s->TerminalColumns, 80);
        EXPECT_EQ(s->bAutoLogon, method == lmDisabled);
    }
}

// No serial port at all: the port list stays empty, but for the stored port, shown missing.
TEST_F(SheetTest, NoPortsLeavesThePortListEmpty)
{
    // Replaces the table that the port list is built from. The entries are texts, not booleans,
    // and with "false" throughout no port is offered.
    ComPortAvailabilityTable = QStringList(256, QStringLiteral("false"));
    SessionRef s = SessionRef::create();
    // Port 0 means that no port is stored, so there is nothing to show as missing and the list
    // stays empty with no current entry.
    s->ComPort = 0;
    onSheet(*s, [](SessionPropertiesWindow &w) {
        EXPECT_EQ(w.comboPort->count(), 0);
        EXPECT_EQ(w.comboPort->currentIndex(), -1);
    });
    // The same session is loaded a second time. COM1 is normally there in this fixture, so the
    // suffix comes from the table replaced above.
    s->ComPort = 1;
    onSheet(*s, [](SessionPropertiesWindow &w) {
        EXPECT_EQ(w.comboPort->count(), 1);
        EXPECT_EQ(w.comboPort->currentText(), "COM1 (not present)");
    });
}

// A TELNET session runs the method handler although TELNET is already selected: the
// handler is called after the protocol is set whether it changed or not.
TEST_F(SheetTest, ProtocolHandlerRunsForAnUnchangedSelection)
{
    SessionRef s = SessionRef::create();
    s->ConnectionMethod = 0;
    onSheet(*s, [](SessionPropertiesWindow &w) {
        EXPECT_EQ(w.cboProtocol->currentText(), "TELNET");
        // Connected after the load, so changes made by the fill are not counted. QComboBox sends
        // this signal when the index really changes: the call with 99 adds nothing, the one with
        // 16 adds one.
        int changes = 0;
        QObject::connect(w.cboProtocol, &QComboBox::currentIndexChanged, [&] { ++changes; });
        SessionProperties().SelectProtocolListIndex(99); // no such code: left as it was
        EXPECT_EQ(w.cboProtocol->currentText(), "TELNET");
        SessionProperties().SelectProtocolListIndex(16);
        EXPECT_EQ(w.cboProtocol->currentText(), "RAW-TCP-Server");
        EXPECT_EQ(changes, 1);
    });
}

// EditSession: a file that is there fills a sheet the caller shows; a missing one answers
// false without a message and without loading the sheet.
TEST_F(SheetTest, EditSession)
{
    const QString file = dir.filePath(QStringLiteral("router.ztf"));
    {
        // The inner block ends this session before the sheet reads the file, so what the sheet
        // shows later has to come from disk.
        SessionRef s = SessionRef::create();
        s->sSessionFile = file;
        s->sSessionName = "Router";
        s->ComPort = 7;
        // ASSERT, because the rest of the test has no meaning without the file.
        ASSERT_TRUE(WriteSessionFile(*s));
    }
    frmSessionProperties &sheet = SessionProperties();
    // The missing file is tried before the good one. No window exists yet, so a null window
    // afterwards proves that the failed call did not load the sheet.
    EXPECT_FALSE(sheet.EditSession(dir.filePath(QStringLiteral("missing.ztf"))));
    EXPECT_EQ(sheet.window(), nullptr);

    ASSERT_TRUE(sheet.EditSession(file));
    ASSERT_NE(sheet.window(), nullptr);
    // EditSession works on a file without an open document window, and -1 is the parent index that
    // says so.
    EXPECT_EQ(sheet.parentIDX(), -1);
    EXPECT_EQ(sheet.window()->comboPort->currentText(), "COM7 (not present)");
    EXPECT_EQ(sheet.window()->windowTitle(), "Session Properties - Router");
    bool shown = false;
    // EditSession has only loaded the sheet; the hook runs once the caller shows it. Cancelling
    // inside the hook closes the sheet, so Show returns and the window is gone afterwards.
    frmSessionProperties::setShowHook([&](frmSessionProperties &f) {
        shown = f.window() != nullptr;
        f.cmdCancel_Click();
    });
    QWidget owner;
    sheet.Show(&owner);
    EXPECT_TRUE(shown);
    EXPECT_EQ(sheet.window(), nullptr);
}

// Settings tree: a click shows the panel and keeps the mark; a check changes the mark,
// selects the node and shows its panel; a double click reverses the selected node's mark.
TEST_F(SheetTest, SettingsTree)
{
    SessionRef s = SessionRef::create();
    onSheet(*s, [](SessionPropertiesWindow &w) {
        frmSessionProperties &sheet = SessionProperties();
        QTreeWidgetItem *third = w.settingsNode(3);
        // Calls the handler directly, as a click on the caption would. The panel changes to 2,
        // while the mark must stay off, since choosing a node is not the same as switching its
        // setting.
        sheet.tvSettings_NodeClick(third);
        EXPECT_EQ(w.settingsPanelOnTop(), 2);
        EXPECT_EQ(third->checkState(0), Qt::Unchecked);

        QTreeWidgetItem *fifth = w.settingsNode(5);
        // Changing the state makes QTreeWidget report a changed item, and that report is what
        // selects the node and brings up its panel.
        fifth->setCheckState(0, Qt::Checked); // as the tree does for a click on the box
        EXPECT_EQ(w.tvSettings->currentItem(), fifth);
        EXPECT_EQ(w.settingsPanelOnTop(), 4);

        // The signal is sent by hand in place of a mouse event. Node 5 is current since its box
        // was checked, so it is the one reversed; the second double click brings the mark back.
        emit w.tvSettings->itemDoubleClicked(fifth, 0);
        EXPECT_EQ(fifth->checkState(0), Qt::Unchecked);
        emit w.tvSettings->itemDoubleClicked(fifth, 0);
        EXPECT_EQ(fifth->checkState(0), Qt::Checked);
    });
}

// The sheet is loaded anew at each show; what outlives a close is kept.
TEST_F(SheetTest, OneSheetLoadedAtEachShow)
{
    SessionRef s = SessionRef::create();
    SessionPropertiesWindow *first = nullptr;
    onSheet(*s, [&](SessionPropertiesWindow &w) {
        first = &w;
        // Typed text that must reach neither the session, as Cancel follows, nor the next load,
        // which starts from the session again.
        w.txtTelnetHost->setText("typed");
        EXPECT_EQ(SessionProperties().objS(), s.get()); // the caller's object, not a copy
        EXPECT_EQ(SessionProperties().parentIDX(), 7);
    });
    EXPECT_EQ(s->sHost, QString()); // Cancel took nothing back
    onSheet(*s, [&](SessionPropertiesWindow &w) { EXPECT_EQ(w.txtTelnetHost->text(), QString()); });
    // The parent index survives the close although the window does not, so it can still be read
    // after the sheet has gone.
    EXPECT_EQ(SessionProperties().parentIDX(), 7);
}

} // namespace

namespace {

// The real modal show: Esc presses Cancel, which closes and unloads the sheet; OK writes
// the session and closes it too.
TEST_F(SheetTest, ModalShowClosesByEscAndOk)
{
    const QString file = dir.filePath(QStringLiteral("modal.ztf"));
    for (const bool ok : {false, true}) {
        SessionRef s = SessionRef::create();
        s->sSessionFile = file;
        // Removes what an earlier run left, so the file's presence at the end depends on this
        // round's button alone.
        QFile::remove(file);
        // Has to be queued before LoadSession, which does not return until the sheet closes. The
        // timer fires inside the modal loop, at a time when the window exists.
        QTimer::singleShot(0, [ok] {
            SessionPropertiesWindow *w = SessionProperties().window();
            ASSERT_NE(w, nullptr);
            // Keys and clicks are sent once the window is visible, with up to five seconds for a
            // slow display.
            ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, 5000));
            if (ok)
                w->cmdDone->click();
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        SessionProperties().LoadSession(*s, -1);
        EXPECT_EQ(SessionProperties().window(), nullptr);
        // OK must have written the file and Esc must not have, so existence has to equal ok in
        // both rounds.
        EXPECT_EQ(QFile::exists(file), ok);
    }
}

} // namespace

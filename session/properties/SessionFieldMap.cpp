/*
 * Holds the table that fills the session sheet from a stored session: each row pairs a control, or
 * a group of them, with a closure that copies or derives its state. The closures capture accessors
 * and member pointers, not objects, so the one static map works for whatever window and session
 * the context names. Row order matters, because some fills read controls or session values that
 * earlier rows have set. Where a list ends up showing something the session did not store, the
 * fill reports it through sheet.offered(). The helpers at the end serve the fills and outside
 * callers alike.
 */
#include "session/properties/SessionFieldMap.h"

#include "dvConverter2/Interpret.h"
#include "foundation/modGeneric.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmSessionProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using W = SessionPropertiesWindow;
using Ctx = SessionFieldContext;
using Kind = SessionFieldKind;

// Goes through the Variant conversion and counts nothing but the result 1 as checked.
bool checked(bool value)
{
    return BooleanToCheckValue(automation::Variant(value)) == 1;
}

// This is a plain function pointer, so a lambda fits only if it captures nothing; CTL makes such
// lambdas.
template <typename Control>
using Accessor = Control *(*)(W &);

// The closure copies the accessor and the member pointer and looks up both the box and the value
// when it runs. The same shape is used by the other row builders.
SessionField checkRow(int row, const char *control, const char *member, Accessor<QCheckBox> box,
                      bool clsSession::*m)
{
    return {row, control, member, Kind::Check, [box, m](Ctx &c) { box(c.w)->setChecked(checked(c.s.*m)); }};
}

// The text goes in unchanged, so an empty member empties the box and replaces the start text the
// window gave it.
SessionField textRow(int row, const char *control, const char *member, Accessor<QLineEdit> edit,
                     QString clsSession::*m)
{
    return {row, control, member, Kind::Text, [edit, m](Ctx &c) { edit(c.w)->setText(c.s.*m); }};
}

// T is deduced from the member pointer, so one builder serves number members of different types.
template <typename T>
SessionField numberRow(int row, const char *control, const char *member, Accessor<QLineEdit> edit, T clsSession::*m)
{
    return {row, control, member, Kind::Number,
            [edit, m](Ctx &c) { edit(c.w)->setText(QString::number(c.s.*m)); }};
}

// For editable boxes: setEditText shows a number the list has no entry for, and does nothing on a
// box without a text field. That is why comboData has a ListText row instead.
template <typename T>
SessionField editNumberRow(int row, const char *control, const char *member, Accessor<QComboBox> combo,
                           T clsSession::*m)
{
    return {row, control, member, Kind::Number,
            [combo, m](Ctx &c) { combo(c.w)->setEditText(QString::number(c.s.*m)); }};
}

template <typename T>
SessionField listIndexRow(int row, const char *control, const char *member, Accessor<QComboBox> combo,
                          T clsSession::*m)
{
    return {row, control, member, Kind::ListIndex, [combo, m](Ctx &c) {
                QComboBox *list = combo(c.w);
                // Widened to 64 bits so the range test sees the stored value before it is narrowed
                // to int.
                const qint64 code = c.s.*m;
                // A code outside the entries leaves the selection alone. With the six entries of
                // cboProxy, 0 to 5 are taken and 6 is ignored; a list still empty takes nothing.
                if (code >= 0 && code < list->count())
                    list->setCurrentIndex(int(code));
            }};
}

// Nodes count from 1, as in settingsNode(). A node the tree does not have yet is skipped, so the
// tree must hold its items before the map is run.
SessionField nodeRow(int row, int node, const char *member, bool clsSession::*m)
{
    return {row, QStringLiteral("tvSettings node %1").arg(node), member, Kind::Node, [node, m](Ctx &c) {
                if (QTreeWidgetItem *item = c.w.settingsNode(node))
                    item->setCheckState(0, checked(c.s.*m) ? Qt::Checked : Qt::Unchecked);
            }};
}

// For rows that a plain copy cannot express; the control and member texts may name several items
// or be empty.
SessionField ruleRow(int row, const char *control, const char *member, std::function<void(Ctx &)> fill)
{
    return {row, control, member, Kind::Rule, std::move(fill)};
}

// A stored number as a 32-bit whole number (CLng): nothing for a text that is no number.
std::optional<qint32> wholeNumber(const QString &text)
{
    const std::optional<double> value = automation::parseNumber(text);
    if (!value)
        return std::nullopt;
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(*value);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. It also
    // keeps the cast below in range, since converting a double that does not fit is undefined.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

// The expression is pasted after "w.", so an array element such as txtReconnect[0] works as well
// as a plain member.
#define CTL(expr) [](W &w) { return w.expr; }
// The # operator turns the control and the member into the row's names, so the names stay in step
// with the pointers used. The macros below do the same.
#define CHECK(row, ctl, member) checkRow(row, #ctl, #member, CTL(ctl), &clsSession::member)
#define TEXT(row, ctl, member) textRow(row, #ctl, #member, CTL(ctl), &clsSession::member)
#define NUMBER(row, ctl, member) numberRow(row, #ctl, #member, CTL(ctl), &clsSession::member)
#define EDITNUMBER(row, ctl, member) editNumberRow(row, #ctl, #member, CTL(ctl), &clsSession::member)
#define LISTINDEX(row, ctl, member) listIndexRow(row, #ctl, #member, CTL(ctl), &clsSession::member)
// The node number stands in for a control here, and nodeRow makes the control name from it.
#define NODE(row, node, member) nodeRow(row, node, #member, &clsSession::member)

// The port stored; one this computer lacks is shown as missing (and kept when the list is
// left as it is), among the others by its number.
void fillComPort(Ctx &c)
{
    QComboBox *list = c.w.comboPort;
    // A number below 1 names no port, so the list goes straight to the offer at the end.
    if (c.s.ComPort >= 1) {
        const QString port = QStringLiteral("COM%1").arg(c.s.ComPort);
        SelectListText(list, port);
        // A failed lookup leaves the earlier selection in place, so the current text is what tells
        // whether the port was found.
        if (list->currentText() != port) {
            int at = 0;
            // Compares by number, with "COM" cut off by mid(3). For stored port 7 and a list of
            // COM1, COM3, COM10 the loop stops at index 2, before COM10. An entry whose rest is
            // not a plain number reads as 0 and is passed over.
            while (at < list->count() && list->itemText(at).mid(3).toInt() < c.s.ComPort)
                ++at;
            list->insertItem(at, MissingEntry(port));
            list->setCurrentIndex(at);
        }
    }
    // With nothing selected the first entry is shown, and the sheet is told that it is an offer
    // and not the stored port.
    if (list->currentIndex() < 0 && list->count() > 0) {
        list->setCurrentIndex(0);
        c.sheet.offered(list);
    }
}

// The entry of text; a text the list lacks is added as missing and selected. With no text
// stored, the entry the list shows is an offer.
void selectOrShowMissing(Ctx &c, QComboBox *list, const QString &text)
{
    // No lookup is made for an empty text, so the list keeps its state and no missing entry with
    // an empty name appears.
    if (text.isEmpty()) {
        if (list->currentIndex() >= 0)
            c.sheet.offered(list);
        return;
    }
    SelectListText(list, text);
    // Tests the text and not just the index, because an unsuccessful lookup leaves whatever was
    // selected before. Case is ignored, as it is in the lookup.
    if (list->currentIndex() >= 0 && list->currentText().compare(text, Qt::CaseInsensitive) == 0)
        return;
    list->addItem(MissingEntry(text));
    list->setCurrentIndex(list->count() - 1);
}

// Commands are stored in one string with "||" between them. "a||||b" splits into "a", an empty
// piece and "b", and the box gets the two lines a and b.
void fillStartCommands(Ctx &c)
{
    QStringList lines;
    for (const QString &piece : c.s.sLocalStartCommands.split(QStringLiteral("||")))
        if (!piece.isEmpty())
            lines << piece;
    c.w.txtCustomCommands->setPlainText(lines.join(QLatin1Char('\n')));
}

// Picks the button from the bytes the stored text stands for, so a quoted and an unquoted form of
// the same sequence lead to the same button.
void fillTerminatingButtons(Ctx &c)
{
    QByteArray sequence = c.s.TerminatingCharacter.toLatin1();
    const QString &stored = c.s.TerminatingCharacter;
    // Quotes mark the advanced syntax. A quoted 13,10 loses its quotes and outer spaces and goes
    // to the interpreter with the comma as separator; if CR LF comes back, index 0 is chosen.
    // Unquoted text is compared as it stands.
    if (stored.startsWith(QLatin1Char('"')) && stored.endsWith(QLatin1Char('"'))) {
        QString bare = stored;
        bare.remove(QLatin1Char('"'));
        while (bare.startsWith(QLatin1Char(' ')))
            bare.remove(0, 1);
        while (bare.endsWith(QLatin1Char(' ')))
            bare.chop(1);
        sequence = c.sheet.interpreter().InterpretMultiFormat(bare.toLatin1(), ",");
        // The zero byte needs the explicit length of 1, since a string literal would end at it and
        // put in nothing.
        sequence.replace("%NULL%", QByteArray(1, '\0'));
    }
    // Index 3 is the custom sequence and catches whatever the tests below do not match, the empty
    // sequence included.
    int index = 3;
    if (sequence == "\r\n")
        index = 0;
    else if (sequence == "\r")
        index = 1;
    else if (sequence == "\n")
        index = 2;
    SetOption(c.w.optCommandTermination[index], true);
    // Checking a button from code sends no clicked() signal, so the handler is called by hand.
    c.sheet.optCommandTermination_Click(index);
}

void fillAutoComplete(Ctx &c)
{
    // The index follows the entry order of cboAutoComplete: 0 off, 1 on, 2 on with case. The case
    // flag counts for nothing while auto complete is off.
    int index = 0;
    if (c.s.bAutoCompleteEnabled)
        index = c.s.bAutoCompleteCaseSensitive ? 2 : 1;
    c.w.cboAutoComplete->setCurrentIndex(index);
}

void fillPreviewFont(Ctx &c)
{
    c.w.RT->setFontName(c.s.sFontName);
    c.w.RT->setFontBold(c.s.bFontBold);
    c.w.RT->setFontItalic(c.s.bFontItalic);
    // A size below 4, such as an unset 0, leaves the preview at the size it has.
    if (c.s.nFontSize >= 4)
        c.w.RT->setFontSize(c.s.nFontSize);
}

void fillRadix(Ctx &c)
{
    c.w.RT->setLineNumberStyle(c.s.nLineNumberFormat);
    // Reads the style back from the preview instead of using the stored number, so the list shows
    // what the control really holds. Any other style leaves the list as it was.
    switch (c.w.RT->lineNumberStyle()) {
    case 2: SelectListText(c.w.comboLineNumbering, QStringLiteral("BIN")); break;
    case 8: SelectListText(c.w.comboLineNumbering, QStringLiteral("OCT")); break;
    case 10: SelectListText(c.w.comboLineNumbering, QStringLiteral("DEC")); break;
    case 16: SelectListText(c.w.comboLineNumbering, QStringLiteral("HEX")); break;
    default: break;
    }
}

void fillFirstLineNumber(Ctx &c)
{
    c.w.RT->setLineNumberStyle(c.s.nLineNumberFormat);
    // A text that is no number, or one beyond 32 bits, leaves the preview's first line number
    // alone.
    if (const std::optional<qint32> first = wholeNumber(c.s.sLineNumberStart))
        c.w.RT->setFirstLineNumber(*first);
}

// A preview setting and the check box that mirrors it.
SessionField previewRow(int row, const char *control, const char *member, Accessor<QCheckBox> box,
                        bool clsSession::*m, void (*set)(LineViewControl &, bool))
{
    // The stored value goes to both places here, so the preview is right without relying on a
    // signal from the box.
    return {row, control, member, Kind::Check, [box, m, set](Ctx &c) {
                set(*c.w.RT, c.s.*m);
                box(c.w)->setChecked(checked(c.s.*m));
            }};
}
// The setter is given by name and called from a lambda without captures, which converts to the
// function pointer previewRow expects.
#define PREVIEW(row, ctl, member, setter) \
    previewRow(row, #ctl, #member, CTL(ctl), &clsSession::member, \
               [](LineViewControl &view, bool on) { view.setter(on); })

void fillUndo(Ctx &c)
{
    // When undo is limited only the button is set; the count reaches its text box through row 63.
    // The unlimited case also passes -1 to the preview.
    if (c.s.bUndoLimited) {
        SetOption(c.w.optUndoLimited, true);
    } else {
        c.w.RT->setUndoLimit(-1);
        SetOption(c.w.optUndoUnlimited, true);
    }
}

void fillLogonMethod(Ctx &c)
{
    // A method without a row in the logon table leaves the list's selection unchanged.
    if (const LogonMethodRow *row = logonMethod(c.s.SSHAuthenticationMethod))
        SelectListText(c.w.cboAuth, QString::fromLatin1(row->text));
}

// The codes 0, 1 and 2 match the button indexes, while -1 belongs to button 3. Any other code, 5
// for instance, clears all four, which works because SetOption can clear a button without checking
// another.
void fillTimestampDelimiter(Ctx &c)
{
    const qint32 code = c.s.TimestampLineDelimiter;
    SetOption(c.w.optTimestampLineDelimiter[0], code == 0);
    SetOption(c.w.optTimestampLineDelimiter[1], code == 1);
    SetOption(c.w.optTimestampLineDelimiter[2], code == 2);
    SetOption(c.w.optTimestampLineDelimiter[3], code == -1);
}

// The list is in fill order, and a row must stay behind those whose results it reads. A number
// repeats where one step fills several controls, as 45 does for the two reconnect times.
QList<SessionField> buildMap()
{
    return {
        ruleRow(1, "cboProtocol", "ConnectionMethod",
                [](Ctx &c) {
                    // The protocol comes first and its handler runs at once, so the rows after it
                    // have the last word on any field the handler touches.
                    c.sheet.SelectProtocolListIndex(c.s.ConnectionMethod);
                    c.sheet.cboProtocol_Click();
                }),
        CHECK(2, chkAutoConnect, bAutoConnect),
        TEXT(3, txtTelnetHost, sHost),
        NUMBER(4, txtIPPort, lPort),
        ruleRow(5, "comboPort", "ComPort", fillComPort),
        EDITNUMBER(6, comboBaud, ComBaud),
        LISTINDEX(7, comboParity, ComParity),
        {8, "comboData", "ComDataBits", Kind::ListText,
         [](Ctx &c) { SelectListText(c.w.comboData, QString::number(c.s.ComDataBits)); }},
        EDITNUMBER(9, comboStop, ComStopBits),
        LISTINDEX(10, comboFlowControl, ComFlowControl),
        CHECK(11, chkDTR, ComDTR),
        CHECK(12, chkRTS, ComRTS),
        TEXT(13, txtLogonUserName, sUsername),
        TEXT(14, txtLogonPassword, sPassword),
        CHECK(15, chkWaitforPrompt, bAutoLogonWaitForPrompt),
        TEXT(16, txtLogonPrompt, sAutoLogonPrompt),
        TEXT(17, txtLogonCommand, sLogonCommand),
        CHECK(18, chkCustomCommands, bUseLocalStartCmd),
        CHECK(19, chkGlobalCommands, bUseGlobalStartCmd),
        ruleRow(20, "txtCustomCommands", "sLocalStartCommands", fillStartCommands),
        NODE(21, 1, bMultiCommandEnabled),
        NODE(22, 2, bInternalCommandsEnabled),
        NODE(23, 3, bVariableReplacementEnabled),
        NODE(24, 4, bAdvancedSendCommandsEnabled),
        NODE(25, 5, bAlwaysStartThisSessionMaximized),
        NODE(26, 6, bBufferSendCommands),
        NODE(27, 7, bRebootEnabled),
        NODE(28, 8, TerminatingCharEnabled),
        NODE(29, 9, bAutoLineWrap),
        NODE(30, 10, bPostProcessing),
        NODE(31, 11, bKeepAlive),
        NODE(32, 12, TransmissionsDelayEnabled),
        NODE(33, 13, TimestampEnabled),
        NUMBER(34, txtAutoLineWrapLen, lAutoLineWrapLength),
        TEXT(35, txtTerminatingChar, TerminatingCharacter),
        ruleRow(36, "optCommandTermination", "TerminatingCharacter", fillTerminatingButtons),
        ruleRow(37, "txtTerminatingChar", "",
                [](Ctx &c) { c.w.txtTerminatingChar->setEnabled(c.w.optCommandTermination[3]->isChecked()); }),
        ruleRow(38, "cboAutoComplete", "bAutoCompleteEnabled, bAutoCompleteCaseSensitive", fillAutoComplete),
        CHECK(39, chkCommandBufferKeepHistory, bBufferSendCommandsKeepHistory),
        NUMBER(40, txtCommandBufferHistoryCount, nBufferSendCommandHistoryCount),
        TEXT(41, txtDelimeter, sCommandDelimiter),
        TEXT(42, txtReboot, sRebootSequence),
        CHECK(43, chkRebootDelay, bRebootDelay),
        CHECK(44, chkRebootClearScreen, ClearScreenOnReboot),
        NUMBER(45, txtReconnect[0], nRebootReconnectTimer1),
        NUMBER(45, txtReconnect[1], nRebootReconnectTimer2),
        ruleRow(46, "RT", "lBackgroundColor, lForegroundColor",
                [](Ctx &c) {
                    c.w.RT->setColor(LineViewControl::WindowColor, c.s.lBackgroundColor);
                    c.w.RT->setColor(LineViewControl::TextColor, c.s.lForegroundColor);
                }),
        ruleRow(47, "RT", "sFontName, bFontBold, bFontItalic, nFontSize", fillPreviewFont),
        TEXT(48, txtLineNumberingStart, sLineNumberStart),
        PREVIEW(49, chkLineNumbering, bLineNumbering, setLineNumbersShown),
        ruleRow(50, "comboLineNumbering", "nLineNumberFormat", fillRadix),
        CHECK(51, chkLineHighlighting, bLineHighlight),
        ruleRow(52, "RT", "nLineNumberFormat, sLineNumberStart", fillFirstLineNumber),
        PREVIEW(53, chkDisplayWhiteSpace, bDisplayWhiteSpace, setWhiteSpaceShown),
        PREVIEW(54, chkSmoothScrolling, bSmoothScrolling, setSmoothScrolling),
        PREVIEW(55, chkShowVScrollbar, bVScrollVisible, setVerticalScrollBarShown),
        PREVIEW(56, chkShowHScrollbar, bHScrollVisible, setHorizontalScrollBarShown),
        PREVIEW(57, chkAllowColorSyntax, bColorSyntax, setColorHighlighting),
        PREVIEW(58, chkAllowColSel, bEnableColumnSel, setColumnSelection),
        PREVIEW(59, chkAllowDragDrop, bEnableDragDrop, setDragDrop),
        CHECK(60, chkNewLineTracking, bForceNewLineTracking),
        CHECK(61, chkPolledMode, bPolledDataReceiveMode),
        ruleRow(62, "optUndoLimited, optUndoUnlimited", "bUndoLimited", fillUndo),
        NUMBER(63, txtUndoLimit, nUndoLimit),
        CHECK(64, chkDockToolbarTop, bAttachToolbartoTop),
        TEXT(65, txtDisconnectCMD, sDisconnectCommand),
        CHECK(66, chkDisconnectCMD, bSendDisconnectCMD),
        LISTINDEX(67, cboEmulation, TerminalEmulation),
        ruleRow(68, "cboTermType", "TerminalType",
                [](Ctx &c) {
                    // Changes the session as well as the sheet: an empty type is replaced by
                    // "none" in the member itself.
                    if (c.s.TerminalType.isEmpty())
                        c.s.TerminalType = QStringLiteral("none");
                    c.w.cboTermType->setEditText(c.s.TerminalType);
                }),
        ruleRow(69, "", "TerminalRows, TerminalColumns",
                [](Ctx &c) {
                    // The defaults go into the session, not the controls. This row must stay
                    // before row 70, which then shows 25 for a stored row count of 0.
                    if (c.s.TerminalRows <= 0)
                        c.s.TerminalRows = 25;
                    if (c.s.TerminalColumns <= 0)
                        c.s.TerminalColumns = 80;
                }),
        NUMBER(70, txtColumns, TerminalColumns),
        NUMBER(70, txtRows, TerminalRows),
        ruleRow(71, "optRows, optCols", "TerminalAutoRows, TerminalAutoCols",
                [](Ctx &c) {
                    // Index 0 is auto scaling and index 1 a fixed count; rows and columns are set
                    // independently.
                    SetOption(c.w.optRows[0], c.s.TerminalAutoRows);
                    SetOption(c.w.optCols[0], c.s.TerminalAutoCols);
                    SetOption(c.w.optRows[1], !c.s.TerminalAutoRows);
                    SetOption(c.w.optCols[1], !c.s.TerminalAutoCols);
                }),
        CHECK(72, chkIgnoreANSI, TerminalIgnoreANSI),
        NUMBER(73, txtBacklog, TerminalBackLog),
        CHECK(74, chkFixReversedCRLF, bFixReversedCRLF),
        LISTINDEX(75, cboProxy, ProxyType),
        TEXT(76, txtProxyUsername, ProxyUsername),
        TEXT(76, txtProxyPassword, ProxyPassword),
        TEXT(76, txtProxyHostName, ProxyHostname),
        NUMBER(76, txtProxyPort, ProxyPort),
        ruleRow(77, "cboAuth", "SSHAuthenticationMethod", fillLogonMethod),
        // bAutoLogon follows the logon method when the user chooses one (saving); the fill
        // leaves it as stored.
        ruleRow(78, "", "bAutoLogon", [](Ctx &) {}),
        {79, "cboScriptLanguage", "sPostProcessingLanguage", Kind::ListText,
         [](Ctx &c) {
             SelectListText(c.w.cboScriptLanguage, c.s.sPostProcessingLanguage);
             // An empty language matches no entry, so whatever the list shows is reported as an
             // offer.
             if (c.s.sPostProcessingLanguage.isEmpty())
                 c.sheet.offered(c.w.cboScriptLanguage);
         }},
        ruleRow(80, "cboScriptFile", "sPostProcessingScript",
                [](Ctx &c) {
                    // The list has to be filled before the lookup, or a script that does exist
                    // would be added as missing.
                    c.sheet.PopulatePostProcessingScripts();
                    selectOrShowMissing(c, c.w.cboScriptFile, c.s.sPostProcessingScript);
                    // The functions of the script, as when its file is chosen.
                    if (!c.s.sPostProcessingScript.isEmpty())
                        c.sheet.cboScriptFile_Click();
                }),
        ruleRow(81, "cboScriptFunction", "sPostProcessingFunction",
                [](Ctx &c) { c.w.cboScriptFunction->setEditText(c.s.sPostProcessingFunction); }),
        NUMBER(82, txtKeepAlive, nKeepAliveTimeout),
        CHECK(83, checkActiveTelnetNegotiation, bActiveTelnetNegotiation),
        CHECK(84, chkSendDELCmdonBSKeypress, bSendDELCmdOnBSKeypress),
        NUMBER(85, txtLineDelay, TransmissionsLineDelay),
        NUMBER(85, txtCharacterDelay, TransmissionsCharacterDelay),
        CHECK(86, chkAppendLineFeedToLineEnds, AppendLineFeedToLineEnds),
        CHECK(87, checkFilterNull, FilterNullBytes),
        ruleRow(88, "optTimestampLineDelimiter", "TimestampLineDelimiter", fillTimestampDelimiter),
        ruleRow(89, "optModemMode", "ModemListen",
                [](Ctx &c) {
                    SetOption(c.w.optModemMode[1], c.s.ModemListen);
                    // Derived from the other button and not from the session, so exactly one of
                    // the two modes ends up on.
                    SetOption(c.w.optModemMode[0], !c.w.optModemMode[1]->isChecked());
                }),
        TEXT(90, txtTelephone, ModemTelephoneNumber),
        {91, "cboModem", "ModemName", Kind::ListText,
         [](Ctx &c) { selectOrShowMissing(c, c.w.cboModem, c.s.ModemName); }},
        ruleRow(92, "txtTelephone", "",
                [](Ctx &c) { c.w.txtTelephone->setEnabled(c.w.optModemMode[0]->isChecked()); }),
        CHECK(93, chkModemHayes, ModemHayesDial),
        TEXT(94, txtModemHayesNumber, ModemTelephoneNumber),
        ruleRow(95, "txtModemHayesNumber, cmdHayesSettings, lbHayeslTelCaption", "",
                [](Ctx &c) {
                    // Follows the check box as row 93 has just set it, so this row must come after
                    // that one.
                    const bool on = c.w.chkModemHayes->isChecked();
                    c.w.txtModemHayesNumber->setEnabled(on);
                    c.w.cmdHayesSettings->setEnabled(on);
                    c.w.lbHayeslTelCaption->setEnabled(on);
                }),
        CHECK(96, chkShowTerminalEscapeCodes, TerminalRevealANSIEscapeCodes),
        CHECK(97, chkPreventKeyboardRedirection, TerminalPreventKeyboardRedirection),
        TEXT(98, txtPrivateKey, PrivateKeyFile),
        TEXT(98, txtPassphrase, PrivateKeyPassphrase),
        ruleRow(99, "chkCursorStyle", "TerminalCursorHeight",
                [](Ctx &c) { c.w.chkCursorStyle->setChecked(c.s.TerminalCursorHeight > 0); }),
        TEXT(100, txtUdp[0], UDPRemoteAddress),
        NUMBER(100, txtUdpPort[0], UDPRemotePort),
        TEXT(100, txtUdp[1], UDPLocalAddress),
        NUMBER(100, txtUdpPort[1], UDPLocalPort),
        CHECK(101, chkUdpSender, UDPIncludeSender),
        TEXT(102, txtTcpServer, TCPLocalAddress),
        NUMBER(102, txtTcpServerPort, TCPLocalPort),
        CHECK(103, chkTcpServerSender, TCPIncludeSender),
    };
}

} // namespace

// The map is built at the first call and kept until the program ends, so the reference stays
// valid.
const QList<SessionField> &SessionFieldMap()
{
    static const QList<SessionField> map = buildMap();
    return map;
}

// The suffix keeps the entry from matching a later lookup of the bare stored text.
QString MissingEntry(const QString &stored)
{
    return stored + QStringLiteral(" (not present)");
}

void SelectListText(QComboBox *list, const QString &text)
{
    // MatchFixedString compares the whole text and ignores case: "hex" finds "HEX", but "HE" finds
    // nothing.
    const int index = list->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        list->setCurrentIndex(index);
}

void SetOption(QRadioButton *option, bool value)
{
    if (value) {
        option->setChecked(true);
    } else if (option->isChecked()) {
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // for the change. It must be put back, or the button would no longer clear its neighbours.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

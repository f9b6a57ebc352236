/*
 * Runs the quick connect toolbar: it describes the bar's bands and tools, fills the lists and
 * shows the fields that fit the picked connection method. The bar itself is shared through g_bar,
 * so setQuickConnectBar must be called before InitializeQuickConnect, which fills the fields and
 * then selects Telnet. SelectQuickConnectMethod applies the kFields table to the tools and copies
 * the pop-up entry's look to the method button. Two helpers keep the toolbar's row and height the
 * same whichever method is shown. Failures are caught here and shown in a message box.
 */
#include "manager/modQuickConnect.h"
#include "manager/modQuickConnectPorts.h"

#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/modErrorText.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"

#include <QPointer>
#include <QToolBar>

#include <algorithm>

#include <exception>
#include <stdexcept>

// The method asked for last. A code outside 0..7 is stored as well, although the fields then stay
// as they were.
qint32 SelectedQuickConnectMethod = 0;

namespace {

// Turns null when the bar is destroyed, so the users of this pointer test it before they reach for
// a tool.
QPointer<CommandBar> g_bar;

// The method pop-up's tools and the method code each selects.
struct MethodEntry {
    const char *key;
    qint32 code;
};
const MethodEntry kMethods[] = {
    {"QCTelnetSel", qcTelnet}, {"QCSSHSel", qcSSH},     {"QC232Sel", qcRS232},  {"QC422Sel", qcRS422},
    {"QC485Sel", qcRS485},     {"QCModemSel", qcModem}, {"QCWebSel", qcWeb},    {"QCFTPSel", qcFTP},
};

// Field tools and, per method code 0..7, whether each is shown. The two cells the layout
// leaves open (FTP's SSH and URL fields) show nothing: FTP is never offered.
struct FieldRow {
    const char *key;
    // Indexed directly by the method code, so a code must be checked against 0..7 before it is
    // used here.
    bool shown[8];
};
// A column heading is the code followed by a short name: "4422" is code 4, RS-422. Reading down
// that column, the port, baud, parity, data and stop lists and the terminal emulation are shown
// and the rest hidden.
const FieldRow kFields[] = {
    //                      0Tel  1232   2Web   3FTP   4422   5485   6Mdm   7SSH
    {"QCTelnet",            {true, false, false, false, false, false, false, false}},
    {"QCSSH",               {false, false, false, false, false, false, false, true}},
    {"QCWeb",               {false, false, true, false, false, false, false, false}},
    {"QCComPort",           {false, true, false, false, true, true, false, false}},
    {"QCComBaud",           {false, true, false, false, true, true, false, false}},
    {"QCComParity",         {false, true, false, false, true, true, false, false}},
    {"QCComData",           {false, true, false, false, true, true, false, false}},
    {"QCComStop",           {false, true, false, false, true, true, false, false}},
    {"QCModemSelect",       {false, false, false, false, false, false, true, false}},
    {"QCModemDial",         {false, false, false, false, false, false, true, false}},
    {"QCTerminalEmulation", {true, true, false, false, true, true, true, true}},
};

// The width the quick-connect toolbar takes with the offered method that makes it widest:
// the method button with the longest caption and that method's fields, in the bar's font and
// style as they are now.
int widestMethodWidth(CommandBand &band)
{
    QToolBar *toolBar = band.toolBar();
    CommandBar *bar = band.bar();
    if (!toolBar || !bar)
        return 0;
    const auto widthOf = [&](const char *key) { return band.toolWidth(band.tool(QLatin1String(key))); };
    // The fields visible now are part of the toolbar's size hint. Their sum is taken off again at
    // the end, which leaves the parts that do not change with the method.
    int shown = 0;
    for (const FieldRow &row : kFields)
        if (band.tool(QLatin1String(row.key))->visible())
            shown += widthOf(row.key);
    // Kept as two separate maxima: the widest fields and the longest caption may belong to
    // different methods, so the result is wide enough for each of them.
    int widestFields = 0;
    int widestCaption = 0;
    CommandTool *method = band.tool(QStringLiteral("QuickConnect"));
    const QWidget *button = band.widgetFor(method);
    for (const MethodEntry &m : kMethods) {
        // Entries hidden in the pop-up, such as Web, are passed over and do not widen the row.
        const CommandTool *entry = bar->findTool(QStringLiteral("QCMethod"), QLatin1String(m.key));
        if (!entry || !entry->visible() || m.code < 0 || m.code > 7)
            continue;
        int fields = 0;
        for (const FieldRow &row : kFields)
            if (row.shown[m.code])
                fields += widthOf(row.key);
        widestFields = std::max(widestFields, fields);
        if (button)
            widestCaption = std::max(widestCaption, button->fontMetrics().horizontalAdvance(entry->caption()));
    }
    const int caption = button ? button->fontMetrics().horizontalAdvance(method->caption()) : 0;
    // Suppose the hint is 400 with Telnet's fields at 254 (198 + 56), the modem's fields are
    // widest at 355 (166 + 133 + 56) and the longest caption is 50 wider than the present one: 400
    // - 254 + 355 + 50 = 551. A present caption longer than all the offered ones takes nothing
    // off.
    return toolBar->sizeHint().width() - shown + widestFields + std::max(0, widestCaption - caption);
}

// Every method's fields stand as tall as the tallest of them (a box the user types into is
// taller than a list): the bar keeps its height whichever method is picked.
void evenFieldHeights(CommandBand &band)
{
    // Two passes, because the tallest height is known only after every field was measured, the
    // hidden ones included. Fields without a widget are left out.
    QList<QWidget *> fields;
    int tallest = 0;
    for (const FieldRow &row : kFields) {
        if (QWidget *field = band.widgetFor(band.tool(QLatin1String(row.key)))) {
            fields.append(field);
            tallest = std::max(tallest, field->sizeHint().height());
        }
    }
    for (QWidget *field : std::as_const(fields))
        if (field->minimumHeight() != tallest)
            field->setMinimumHeight(tallest);
}

} // namespace

// The toolbar band must already be built when this is called: without it only the pointer is kept
// and no width function is installed. A null bar detaches the module from its bar.
void setQuickConnectBar(CommandBar *bar)
{
    g_bar = bar;
    // The bar keeps its row among the toolbars whichever method is picked: its row is chosen
    // by its widest method.
    if (CommandBand *band = bar ? bar->findBand(QStringLiteral("tbQuickConnect")) : nullptr)
        band->setWidthForRows([band] { return widestMethodWidth(*band); });
}

CommandBar *quickConnectBar()
{
    return g_bar;
}

// The keys must agree with those in kMethods and kFields, which find the tools by name. A new
// field needs a row here and one in kFields, or switching methods will not show and hide it.
std::span<const BarDesignRow> QuickConnectBarDesign()
{
    constexpr int Popup = CommandBand::Popup;
    constexpr int Toolbar = CommandBand::Toolbar;
    constexpr int ComboBox = CommandTool::ComboBox;
    // Web and FTP are never offered.
    static const BarDesignRow rows[] = {
        {.band = "QCMethod", .kind = Popup, .caption = "Quick Connect"},
        {.band = "QCMethod", .key = "QCTelnetSel", .caption = "Telnet"},
        {.band = "QCMethod", .key = "QCSSHSel", .caption = "SSH (Auto)"},
        {.band = "QCMethod", .key = "QC232Sel", .caption = "Serial (RS-232)"},
        {.band = "QCMethod", .key = "QC422Sel", .caption = "Serial (RS-422)"},
        {.band = "QCMethod", .key = "QC485Sel", .caption = "Serial (RS-485)"},
        {.band = "QCMethod", .key = "QCModemSel", .caption = "Dial Up (Modem)"},
        {.band = "QCMethod", .key = "QCWebSel", .caption = "Web", .hidden = true},
        {.band = "QCMethod", .key = "QCFTPSel", .caption = "FTP", .hidden = true},

        {.band = "tbQuickConnect", .kind = Toolbar, .caption = "Quick Connect Toolbar"},
        {.band = "tbQuickConnect", .key = "QuickConnect", .caption = "Telnet", .hint = "Select connection method.",
         .subBand = "QCMethod", .menuOnly = true},
        {.band = "tbQuickConnect", .key = "QCTelnet", .type = ComboBox,
         .hint = "Select or Enter IP Address or Hotstname for telnet connection", .width = 198},
        {.band = "tbQuickConnect", .key = "QCSSH", .type = ComboBox,
         .hint = "Select or Enter IP Address or Hotstname for SSH connection", .width = 198},
        {.band = "tbQuickConnect", .key = "QCComPort", .type = ComboBox, .hint = "Select COM Port", .width = 56,
         .readOnly = true, .fitEntries = true},
        {.band = "tbQuickConnect", .key = "QCComBaud", .type = ComboBox, .hint = "Select Baud Rate", .width = 60,
         .readOnly = true, .fitEntries = true},
        {.band = "tbQuickConnect", .key = "QCComParity", .type = ComboBox, .hint = "Select Parity", .width = 30,
         .readOnly = true, .fitEntries = true},
        {.band = "tbQuickConnect", .key = "QCComData", .type = ComboBox, .hint = "Select Data Bits", .width = 30,
         .readOnly = true, .fitEntries = true},
        {.band = "tbQuickConnect", .key = "QCComStop", .type = ComboBox, .hint = "Select Stop Bits", .width = 30,
         .readOnly = true, .fitEntries = true},
        {.band = "tbQuickConnect", .key = "QCWeb", .type = ComboBox, .hint = "Select or Enter URL", .width = 198},
        {.band = "tbQuickConnect", .key = "QCModemSelect", .type = ComboBox, .hint = "Select modem to use.",
         .width = 166, .readOnly = true},
        // The dial number is a plain text box: an editable combo without a list.
        {.band = "tbQuickConnect", .key = "QCModemDial", .type = ComboBox, .hint = "Enter dial number here.",
         .width = 133},
        {.band = "tbQuickConnect", .key = "QCTerminalEmulation", .type = ComboBox,
         .hint = "Select Terminal Emulation Protocol", .width = 56, .readOnly = true, .fitEntries = true,
         .list = "None|VT100|Linux|ANSI"},
        {.band = "tbQuickConnect", .key = "QCConnect", .caption = "Connect", .hint = "Open Quick Connect Session"},
    };
    // The span only points at the rows; they are static so that it stays valid after the return.
    return rows;
}

void BuildQuickConnectBand(CommandBar &bar)
{
    buildBar(bar, QuickConnectBarDesign());
}

void SelectQuickConnectMethod(qint32 &method)
{
    try {
        // Thrown to the catch below, so a missing bar ends in the same message as other errors and
        // SelectedQuickConnectMethod keeps its value.
        if (!g_bar)
            throw std::runtime_error("The quick connect toolbar is not loaded");
        // Guards the index into shown. For other codes the fields and the method button are left
        // alone.
        if (method >= 0 && method <= 7) {
            CommandBand *band = g_bar->band(QStringLiteral("tbQuickConnect"));
            for (const FieldRow &row : kFields)
                band->tool(QString::fromLatin1(row.key))->setVisible(row.shown[method]);
            for (const MethodEntry &m : kMethods) {
                if (m.code != method)
                    continue;
                CommandTool *entry = g_bar->tool(QStringLiteral("QCMethod"), QString::fromLatin1(m.key));
                CommandTool *button = band->tool(QStringLiteral("QuickConnect"));
                button->setCaption(entry->caption());
                // The entry's picture goes into both slots, so neither keeps the picture of the
                // method before.
                button->setPicture(0, entry->picture(0));
                button->setPicture(2, entry->picture(0));
            }
        }
        SelectedQuickConnectMethod = method;
        // Follows the visibility and caption changes and precedes recalcLayout, so that the layout
        // is worked out once, with the final fields and heights.
        evenFieldHeights(*g_bar->band(QStringLiteral("tbQuickConnect")));
        g_bar->recalcLayout();
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("Select quick connect method encoundered an error: \r\n")
                                 + errorDescription(e),
                             ui::vbInformation, QStringLiteral("DEBUG"));
    }
}

namespace {

const QString kInitializePrefix = QStringLiteral("Initialize quick connect method encoundered an error: \r\n");

void showInitializeFailure(const std::exception &e)
{
    ui::prompts().msgBox(kInitializePrefix + errorDescription(e), ui::vbInformation, QStringLiteral("DEBUG"));
}

// Throws instead of answering null, so its callers can use the tool directly; they call it inside
// a try block that ends in showInitializeFailure.
CommandTool &barTool(const char *key)
{
    if (!g_bar)
        throw std::runtime_error("The quick connect toolbar is not loaded");
    return *g_bar->tool(QStringLiteral("tbQuickConnect"), QLatin1String(key));
}

// Replaces the tool's whole list. With firstCharacter only the first letter is listed, so an entry
// "Even" would appear as "E", which suits a narrow box. The selection is set last because selected
// counts from 0 in the new list.
void fillList(const char *key, const QStringList &entries, int selected, bool firstCharacter = false)
{
    CommandTool &tool = barTool(key);
    tool.clearList();
    for (const QString &entry : entries)
        tool.addItem(firstCharacter ? entry.left(1) : entry);
    tool.setListIndex(selected);
}

} // namespace

// Needs the bar in place. The modem step reports its own failure and the work goes on, while a
// failure in the port width or the fixed lists ends the function, leaving the steps after it
// undone, the Telnet selection included.
void InitializeQuickConnect()
{
    InstallQuickConnectSession();
    FillQuickConnectModems();
    try {
        // A twip is 1/1440 inch, so 15 of them make a pixel at 96 dpi. The integer division gives
        // 1000 / 15 = 66 pixels, which replaces the 56 of the bar design.
        constexpr int kPortBoxTwips = 1000;
        barTool("QCComPort").setWidth(kPortBoxTwips / 15);
    } catch (const std::exception &e) {
        showInitializeFailure(e);
        return;
    }
    FillQuickConnectComPorts();
    try {
        // The last numbers are positions counted from 0: the seventh baud rate, the first parity,
        // the fifth data bits entry and the first stop bits entry. Reordering one of those lists
        // changes the default picked here.
        fillList("QCComBaud", BaudRateList(), 6);
        fillList("QCComParity", ParityList(), 0, true);
        fillList("QCComData", DataBitsList(), 4);
        fillList("QCComStop", StopBitsList(), 0);
    } catch (const std::exception &e) {
        showInitializeFailure(e);
        return;
    }
    // A variable is needed because SelectQuickConnectMethod takes its argument by non-const
    // reference, although it only reads it.
    qint32 telnet = qcTelnet;
    SelectQuickConnectMethod(telnet);
}

// Can be called again when ModemNameList changes, as the old entries are cleared first. With no
// modem or several, the index -1 leaves none selected.
void FillQuickConnectModems()
{
    try {
        CommandTool &modems = barTool("QCModemSelect");
        modems.clearList();
        // i is the modem's number, counted from 1, and is kept as item data, while list rows count
        // from 0: the second modem stands in row 1 with data 2.
        for (int i = 1; i <= ModemNameList.size(); ++i) {
            modems.addItem(ModemNameList.at(i - 1));
            modems.setItemData(i - 1, i);
        }
        // The only modem there is is the one a quick connect dials with.
        modems.setListIndex(ModemNameList.size() == 1 ? 0 : -1);
    } catch (const std::exception &e) {
        showInitializeFailure(e);
    }
}

#include "manager/modQuickConnect.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/modErrorText.h"

#include <QPointer>

#include <exception>
#include <stdexcept>

qint32 SelectedQuickConnectMethod = 0;

namespace {

QPointer<CommandBar> g_bar;

struct MethodEntry {
    const char *key;
    const char *caption;
    qint32 code;
    bool shown;
};

// The method pop-up, in its order.
const MethodEntry kMethods[] = {
    {"QCTelnetSel", "Telnet", qcTelnet, true},
    {"QCSSHSel", "SSH (Auto)", qcSSH, true},
    {"QC232Sel", "Serial (RS-232)", qcRS232, true},
    {"QC422Sel", "Serial (RS-422)", qcRS422, true},
    {"QC485Sel", "Serial (RS-485)", qcRS485, true},
    {"QCModemSel", "Dial Up (Modem)", qcModem, true},
    {"QCWebSel", "Web", qcWeb, false},
    {"QCFTPSel", "FTP", qcFTP, false},
};

// Field tools and, per method code 0..7, whether each is shown. The two cells the layout
// leaves open (FTP's SSH and URL fields) show nothing: FTP is never offered.
struct FieldRow {
    const char *key;
    bool shown[8];
};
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

CommandTool *addCombo(CommandBand *band, const char *key, const char *tip, int width, bool editable)
{
    CommandTool *tool = band->tools().add(QString::fromLatin1(key), QString(), CommandTool::ComboBox);
    tool->setEditable(editable);
    tool->setToolTip(QString::fromLatin1(tip));
    tool->setWidth(width);
    return tool;
}

} // namespace

void setQuickConnectBar(CommandBar *bar)
{
    g_bar = bar;
}

CommandBar *quickConnectBar()
{
    return g_bar;
}

void BuildQuickConnectBand(CommandBar &bar)
{
    CommandBand *methods = bar.addBand(QStringLiteral("QCMethod"), CommandBand::Popup,
                                       QStringLiteral("Quick Connect"));
    for (const MethodEntry &m : kMethods) {
        CommandTool *tool = methods->tools().add(QString::fromLatin1(m.key), QString::fromLatin1(m.caption));
        tool->setVisible(m.shown);
    }

    CommandBand *band = bar.addBand(QStringLiteral("tbQuickConnect"), CommandBand::Toolbar,
                                    QStringLiteral("Quick Connect Toolbar"));
    CommandTool *method = band->tools().add(QStringLiteral("QuickConnect"), QStringLiteral("Telnet"));
    method->setToolTip(QStringLiteral("Select connection method."));
    method->setSubBand(QStringLiteral("QCMethod"));
    addCombo(band, "QCTelnet", "Select or Enter IP Address or Hotstname for telnet connection", 198, true);
    addCombo(band, "QCSSH", "Select or Enter IP Address or Hotstname for SSH connection", 198, true);
    addCombo(band, "QCComPort", "Select COM Port", 56, false);
    addCombo(band, "QCComBaud", "Select Baud Rate", 60, false);
    addCombo(band, "QCComParity", "Select Parity", 30, false);
    addCombo(band, "QCComData", "Select Data Bits", 30, false);
    addCombo(band, "QCComStop", "Select Stop Bits", 30, false);
    addCombo(band, "QCWeb", "Select or Enter URL", 198, true);
    addCombo(band, "QCModemSelect", "Select modem to use.", 166, false);
    // The dial number is a plain text box: an editable combo without a list.
    addCombo(band, "QCModemDial", "Enter dial number here.", 133, true);
    CommandTool *emulation = addCombo(band, "QCTerminalEmulation", "Select Terminal Emulation Protocol", 56, false);
    for (const char *name : {"None", "VT100", "Linux", "ANSI"})
        emulation->addItem(QString::fromLatin1(name));
    emulation->setListIndex(0);
    CommandTool *connectTool = band->tools().add(QStringLiteral("QCConnect"), QStringLiteral("Connect"));
    connectTool->setToolTip(QStringLiteral("Open Quick Connect Session"));
}

void SelectQuickConnectMethod(qint32 &method)
{
    try {
        if (!g_bar)
            throw std::runtime_error("The quick connect toolbar is not loaded");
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
                button->setPicture(0, entry->picture(0));
                button->setPicture(2, entry->picture(0));
            }
        }
        SelectedQuickConnectMethod = method;
        g_bar->recalcLayout();
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("Select quick connect method encoundered an error: \r\n")
                                 + errorDescription(e),
                             ui::vbInformation, QStringLiteral("DEBUG"));
    }
}

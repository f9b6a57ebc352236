/*
 * Builds the session sheet's widgets and layouts in code, tab by tab, and leaves them in members
 * for the fill and filter code to use. The constructor makes the pages, hands each to its builder,
 * adds the buttons and then sizes and places the window, so every control exists once it returns.
 * Text given to the fields is a starting value that a later fill can replace. Several button
 * arrays and lists are in a fixed order because stored codes are used as their indexes. Settings
 * nodes count from 1 and their panels from 0.
 */
#include "session/properties/SessionPropertiesWindow.h"

#include "model/TerminalTypes.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/UpDownControl.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowFit.h"

#include <QScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Used for fields that hold commands or character sequences, where characters of equal width are
// easier to tell apart.
QFont fixedFont()
{
    return QFont(QStringLiteral("Courier New"));
}

// Word wrap lets a long text take the width it is given and grow in height instead of forcing the
// sheet wider.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The text is the value shown until something else is set, and the parent owns the field.
QLineEdit *field(const QString &text, QWidget *parent, bool masked = false)
{
    auto *edit = new QLineEdit(text, parent);
    // Password mode hides the characters on screen only; text() still returns what was entered.
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QComboBox *list(const QStringList &items, QWidget *parent, bool editable = false)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(editable);
    combo->addItems(items);
    // Adding entries to an empty box selects the first one. Going back to -1 leaves nothing
    // selected, so a fill that finds no match does not show an entry as if it had been stored.
    combo->setCurrentIndex(-1);
    return combo;
}

// A row of widgets laid out left to right.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    // The layout has no parent yet; it gets one when the caller passes it to addLayout. The
    // widgets keep the parents they were made with, which must be the widget that layout belongs
    // to.
    auto *layout = new QHBoxLayout;
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return layout;
}

// The key is the node's internal name and the caption the text measured for the tree.
struct SettingsNode {
    const char *key;
    const char *caption;
};

// The order sets the numbering. Entry 6, "reboot", is node 7, which the field map ties to
// bRebootEnabled, and its panel is fSett[6]. Moving an entry means moving its panel and its map
// row too.
constexpr SettingsNode kNodes[13] = {
    {"multicommand", "Multi-Command"},
    {"internal", "Internal Commands"},
    {"variable", "Variable Replacement"},
    {"advancedsendcommand", "Advanced Send Commands"},
    {"forcemaximized", "Force Window Maximized"},
    {"commandbuffer", "Command Buffer"},
    {"reboot", "Reboot Sequence"},
    {"terminatingchar", "Terminating Character"},
    {"linewrap", "Auto Line Wrap"},
    {"postprocessing", "Post Processing Script"},
    {"keepalive", "Keep Alive"},
    {"transmissiondelay", "Character & Line Delay"},
    {"timestamp", "Timestamp"},
};

} // namespace

// Here n runs from 1 to 13. It is not checked, so callers must stay in that range: 1 reads entry
// 0, "multicommand".
QString SessionPropertiesWindow::settingsNodeKey(int n)
{
    return QString::fromLatin1(kNodes[n - 1].key);
}

// The same range holds as for the key: n = 13 reads entry 12, "Timestamp".
QString SessionPropertiesWindow::settingsNodeCaption(int n)
{
    return QString::fromLatin1(kNodes[n - 1].caption);
}

// CustomizeWindowHint drops the default title bar items, so the title and the close button are
// there only because they are asked for by name.
SessionPropertiesWindow::SessionPropertiesWindow(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Session Properties"));
    // Set before the pages are built, because children inherit it and buildSettingsTab measures
    // the node captions in the font the tree has at that moment.
    setFont(QFont(QStringLiteral("Arial")));

    TabOne1 = new QTabWidget(this);
    // The two arrays run side by side: index i gives the caption of a tab and the object name of
    // its page. Index 4 is the tab "Settings" with the page "Frame18".
    const char *tabs[] = {"Connection", "Proxy", "Terminal", "Formatting", "Settings", "Send Commands"};
    const char *frames[] = {"Frame1", "Frame2", "Frame3", "Frame4", "Frame18", "Frame19"};
    QWidget *pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget(TabOne1);
        pages[i]->setObjectName(QString::fromLatin1(frames[i]));
        TabOne1->addTab(pages[i], QString::fromLatin1(tabs[i]));
    }
    // The indexes follow the tab captions above, so a reordered caption needs its builder moved
    // with it.
    buildConnectionTab(pages[0]);
    buildProxyTab(pages[1]);
    buildTerminalTab(pages[2]);
    buildFormattingTab(pages[3]);
    buildSettingsTab(pages[4]);
    buildSendCommandsTab(pages[5]);

    cmdDone = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // Push buttons in a dialog are auto-default, so Enter in a field could press one. Both
    // settings are switched off to keep Enter from closing the sheet through OK or Cancel.
    for (QPushButton *b : {cmdDone, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the buttons to the right.
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    // The tabs scroll where the screen is too small for them; OK and Cancel stay in view.
    layout->addWidget(ui::scrollWhenTooLarge(TabOne1, this));
    layout->addLayout(buttons);
    // These calls come last, when the layout holds the tabs and the buttons. The fit goes ahead of
    // the centring, since a centred position depends on the size.
    ui::fitWindowToLayout(*this);
    ui::openCentredOnScreen(*this);
}

// Makes the up-down control for a field and returns it so the caller can place it in a row. It
// takes the field's parent as its own, so the field must already sit in its final frame.
ui::UpDownControl *SessionPropertiesWindow::spin(QLineEdit *buddy, int step, int minimum, int maximum)
{
    auto *up = new ui::UpDownControl(buddy->parentWidget());
    up->setMinimum(minimum);
    up->setMaximum(maximum);
    up->setSingleStep(step);
    up->setBuddy(buddy);
    // Stored as a plain QObject pointer because upDownOf reads it back as that type; a QLineEdit
    // pointer stored as such would need a matching read.
    up->setProperty("buddyField", QVariant::fromValue<QObject *>(buddy));
    up->setFixedWidth(16);
    // The list is for finding the control again; ownership stays with the parent widget.
    m_spins.append(up);
    return up;
}

// Searches the list by the field stored in spin(). A field that was given no up-down control, such
// as txtUndoLimit, yields null, so callers must check.
ui::UpDownControl *SessionPropertiesWindow::upDownOf(QLineEdit *buddy) const
{
    for (ui::UpDownControl *up : m_spins)
        if (up->property("buddyField").value<QObject *>() == buddy)
            return up;
    return nullptr;
}

// Stacks three parts on the page: the protocol choice, one shared place for the five connection
// frames, and the authentication group. The frames are first made as children of the page and
// moved into the shared place afterwards.
void SessionPropertiesWindow::buildConnectionTab(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);

    auto *protocol = new QGroupBox(QStringLiteral("Connection Protocol"), page);
    protocol->setObjectName(QStringLiteral("Frame8"));
    cboProtocol = list({}, protocol);
    chkAutoConnect = new QCheckBox(QStringLiteral(" AUTO CONNECT"), protocol);
    auto *pl = new QHBoxLayout(protocol);
    // The stretch of 1 gives the list the spare width, and the check box keeps its natural size.
    pl->addWidget(cboProtocol, 1);
    pl->addWidget(chkAutoConnect);
    layout->addWidget(protocol);

    frameTelnet = new QGroupBox(QStringLiteral("Telnet Settings"), page);
    lblHost = new QLabel(QStringLiteral("Telnet Host:"), frameTelnet);
    txtTelnetHost = field({}, frameTelnet);
    lblPort = new QLabel(QStringLiteral("Telnet Port:"), frameTelnet);
    // Starts at the usual Telnet port, the same number the label next to it names.
    txtIPPort = field(QStringLiteral("23"), frameTelnet);
    lblDefaultPort = new QLabel(QStringLiteral("(default is 23)"), frameTelnet);
    lblDefaultPort->setCursor(Qt::PointingHandCursor);
    lblCommand = new QLabel(QStringLiteral("Command To Execute:"), frameTelnet);
    txtLogonCommand = field({}, frameTelnet);
    checkActiveTelnetNegotiation = new QCheckBox(QStringLiteral("Active Telnet Negotiation"), frameTelnet);
    checkActiveTelnetNegotiation->setChecked(true);
    auto *tl = new QGridLayout(frameTelnet);
    tl->addWidget(lblHost, 0, 0);
    tl->addWidget(txtTelnetHost, 0, 1, 1, 3);
    tl->addWidget(lblPort, 1, 0);
    // The limits 0 and 65535 span the 16-bit port numbers. spin() is called inside the braces, so
    // the up-down control lands right next to its field.
    tl->addLayout(row({txtIPPort, spin(txtIPPort, 1, 0, 65535), lblDefaultPort}), 1, 1, 1, 3);
    tl->addWidget(lblCommand, 2, 0);
    tl->addWidget(txtLogonCommand, 2, 1, 1, 3);
    tl->addWidget(checkActiveTelnetNegotiation, 3, 1, 1, 3);

    frameSERIAL = new QGroupBox(QStringLiteral("Serial Settings"), page);
    comboPort = list({}, frameSERIAL);
    // This box and comboStop must stay editable: InstallFieldFilters uses their lineEdit(), and
    // the field map writes to them with setEditText. Either would fail to work on a plain list.
    comboBaud = list({}, frameSERIAL, true);
    comboParity = list({}, frameSERIAL);
    comboData = list({}, frameSERIAL);
    comboStop = list({}, frameSERIAL, true);
    comboFlowControl = list({}, frameSERIAL);
    chkRTS = new QCheckBox(QStringLiteral("RTS"), frameSERIAL);
    chkDTR = new QCheckBox(QStringLiteral("DTR"), frameSERIAL);
    auto *sl = new QGridLayout(frameSERIAL);
    // The order decides the place in the grid: the first three pairs fill the left half and the
    // last three the right.
    const std::pair<const char *, QComboBox *> serial[] = {{"Com Port:", comboPort},   {"Baud Rate:", comboBaud},
                                                           {"Parity:", comboParity},   {"Data Bits:", comboData},
                                                           {"Stop Bits:", comboStop}, {"Flow Ctl", comboFlowControl}};
    for (int i = 0; i < 6; ++i) {
        // i % 3 is the row and i / 3 the half. For "Stop Bits:", i = 4 gives row 1 with the label
        // in column 2 and its box in column 3.
        sl->addWidget(new QLabel(QString::fromLatin1(serial[i].first), frameSERIAL), i % 3, (i / 3) * 2);
        sl->addWidget(serial[i].second, i % 3, (i / 3) * 2 + 1);
    }
    sl->addLayout(row({chkRTS, chkDTR}), 3, 0, 1, 4);
    // Placed inside the serial frame, so it appears and disappears with it.
    frameModemHayes = new QGroupBox(frameSERIAL);
    chkModemHayes = new QCheckBox(QStringLiteral("Dial Hayes Compatible Modem"), frameModemHayes);
    lbHayeslTelCaption = new QLabel(QStringLiteral("Telephone Number:"), frameModemHayes);
    txtModemHayesNumber = field({}, frameModemHayes);
    cmdHayesSettings = new QPushButton(QStringLiteral("Hayes Settings"), frameModemHayes);
    auto *hl = new QGridLayout(frameModemHayes);
    hl->addWidget(chkModemHayes, 0, 0, 1, 2);
    hl->addWidget(cmdHayesSettings, 0, 2);
    hl->addWidget(lbHayeslTelCaption, 1, 0);
    hl->addWidget(txtModemHayesNumber, 1, 1, 1, 2);
    sl->addWidget(frameModemHayes, 4, 0, 1, 4);

    frameDialUp = new QGroupBox(QStringLiteral("Dial-Up Settings"), page);
    cboModem = list({}, frameDialUp);
    optModemMode[0] = new QRadioButton(QStringLiteral("Dial Number:"), frameDialUp);
    optModemMode[1] = new QRadioButton(QStringLiteral("Listen for incoming calls"), frameDialUp);
    // Buttons with the same parent exclude each other, so checking the listen button later clears
    // this one.
    optModemMode[0]->setChecked(true);
    txtTelephone = field({}, frameDialUp);
    auto *dl = new QGridLayout(frameDialUp);
    dl->addWidget(new QLabel(QStringLiteral("Modem / TAPI Device:"), frameDialUp), 0, 0);
    dl->addWidget(cboModem, 0, 1);
    dl->addWidget(optModemMode[0], 1, 0);
    dl->addWidget(txtTelephone, 1, 1);
    dl->addWidget(optModemMode[1], 2, 0, 1, 2);

    frameTCPServer = new QGroupBox(QStringLiteral("RAW-TCP-Server Connection Settings"), page);
    txtTcpServer = field(QStringLiteral("*"), frameTCPServer);
    txtTcpServerPort = field(QStringLiteral("1"), frameTCPServer);
    chkTcpServerSender =
        new QCheckBox(QStringLiteral("Display sender information for each TCP packet"), frameTCPServer);
    auto *cl = new QGridLayout(frameTCPServer);
    cl->addWidget(new QLabel(QStringLiteral("IP Address / Hostname:"), frameTCPServer), 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("TCP Port:"), frameTCPServer), 0, 2);
    cl->addWidget(new QLabel(QStringLiteral("Listener Address:"), frameTCPServer), 1, 0);
    cl->addWidget(txtTcpServer, 1, 1);
    // The up-down control goes in with the field through a nested row, so the two share one grid
    // cell under the port heading.
    cl->addLayout(row({txtTcpServerPort, spin(txtTcpServerPort, 1, 0, 65535)}), 1, 2);
    cl->addWidget(chkTcpServerSender, 2, 0, 1, 3);
    cl->addWidget(wrapped(QStringLiteral("(Enter the \"*\" character in the address field to use local computer's "
                                         "IP address.)"),
                          frameTCPServer),
                  3, 0, 1, 3);

    frameUDP = new QGroupBox(QStringLiteral("RAW-UDP Connection Settings"), page);
    // Index 0 is the remote end and index 1 the local listener, for the addresses and the ports
    // alike. The rows numbered 100 in the field map rely on this.
    txtUdp = {field(QStringLiteral("*"), frameUDP), field(QStringLiteral("*"), frameUDP)};
    txtUdpPort = {field(QStringLiteral("1"), frameUDP), field(QStringLiteral("2"), frameUDP)};
    chkUdpSender = new QCheckBox(QStringLiteral("Display sender information for each UDP packet"), frameUDP);
    auto *ul = new QGridLayout(frameUDP);
    ul->addWidget(new QLabel(QStringLiteral("IP Address / Hostname:"), frameUDP), 0, 1);
    ul->addWidget(new QLabel(QStringLiteral("UDP Port:"), frameUDP), 0, 2);
    ul->addWidget(new QLabel(QStringLiteral("Remote Host:"), frameUDP), 1, 0);
    ul->addWidget(new QLabel(QStringLiteral("Listener Address:"), frameUDP), 2, 0);
    for (int i = 0; i < 2; ++i) {
        // Row 0 holds the headings, so index 0 goes to row 1, "Remote Host:", and index 1 to row
        // 2, "Listener Address:".
        ul->addWidget(txtUdp[i], i + 1, 1);
        ul->addLayout(row({txtUdpPort[i], spin(txtUdpPort[i], 1, 0, 65535)}), i + 1, 2);
    }
    ul->addWidget(chkUdpSender, 3, 0, 1, 3);
    ul->addWidget(wrapped(QStringLiteral("(Enter the \"*\" character in the address field to use local computer's "
                                         "IP address.)"),
                          frameUDP),
                  4, 0, 1, 3);
    ul->addWidget(wrapped(QStringLiteral("(A listener port value of \"0\" will disable the listener socket.)"), frameUDP),
                  5, 0, 1, 3);

    // The five connection frames share one place; the connection page shows one of them.
    auto *methodFrames = new QWidget(page);
    auto *ml = new QGridLayout(methodFrames);
    ml->setContentsMargins(0, 0, 0, 0);
    // All five frames go into the same grid cell and would be drawn over each other if more than
    // one were visible.
    for (QGroupBox *frame : {frameTelnet, frameSERIAL, frameDialUp, frameTCPServer, frameUDP}) {
        // A change of parent hides a widget, so the visibility has to be set after this call.
        frame->setParent(methodFrames);
        ml->addWidget(frame, 0, 0);
        frame->setVisible(frame == frameTelnet);
        // The place keeps the size of the largest frame, whichever the method shows.
        QSizePolicy policy = frame->sizePolicy();
        // sizePolicy() returns a copy, so the change takes effect only when the policy is set
        // again below.
        policy.setRetainSizeWhenHidden(true);
        frame->setSizePolicy(policy);
    }
    // The connection frames take the spare height, while the protocol and authentication groups
    // keep theirs.
    layout->addWidget(methodFrames, 1);

    frameAuthentication = new QGroupBox(QStringLiteral("Authentication"), page);
    // The fill selects by text here, not by position. The texts must therefore match those in the
    // logon method table, while their order is free.
    cboAuth = list({QStringLiteral("Disabled"), QStringLiteral("Both"), QStringLiteral("Password"),
                    QStringLiteral("Certificate"), QStringLiteral("NTLM")},
                   frameAuthentication);
    lblUsername = new QLabel(QStringLiteral("UserName:"), frameAuthentication);
    txtLogonUserName = field({}, frameAuthentication);
    lblPassword = new QLabel(QStringLiteral("Password:"), frameAuthentication);
    // Masked on screen, as is the key passphrase below.
    txtLogonPassword = field({}, frameAuthentication, true);
    chkWaitforPrompt = new QCheckBox(QStringLiteral("Wait for Prompt:"), frameAuthentication);
    chkWaitforPrompt->setChecked(true);
    txtLogonPrompt = field({}, frameAuthentication);
    lblPrivateKey = new QLabel(QStringLiteral("Private Key: (OpenSSH, Putty)"), frameAuthentication);
    txtPrivateKey = field({}, frameAuthentication);
    cmdPrivateKey = new QPushButton(QStringLiteral("..."), frameAuthentication);
    lblPassphrase = new QLabel(QStringLiteral("Key Passphrase:"), frameAuthentication);
    txtPassphrase = field({}, frameAuthentication, true);
    auto *al = new QGridLayout(frameAuthentication);
    al->addWidget(new QLabel(QStringLiteral("Authentication Method:"), frameAuthentication), 0, 0);
    al->addWidget(cboAuth, 0, 1, 1, 2);
    al->addWidget(lblUsername, 1, 0);
    al->addWidget(txtLogonUserName, 1, 1, 1, 2);
    al->addWidget(lblPassword, 2, 0);
    al->addWidget(txtLogonPassword, 2, 1, 1, 2);
    // The check box doubles as the label of the prompt field in the same grid row.
    al->addWidget(chkWaitforPrompt, 3, 0);
    al->addWidget(txtLogonPrompt, 3, 1, 1, 2);
    al->addWidget(lblPrivateKey, 4, 0);
    al->addWidget(txtPrivateKey, 4, 1);
    al->addWidget(cmdPrivateKey, 4, 2);
    al->addWidget(lblPassphrase, 5, 0);
    al->addWidget(txtPassphrase, 5, 1, 1, 2);
    layout->addWidget(frameAuthentication);
}

void SessionPropertiesWindow::buildProxyTab(QWidget *page)
{
    auto *frame = new QGroupBox(QStringLiteral("Proxy Options"), page);
    // The position is the stored ProxyType code: "SOCKS 5" is 2 and "SOCKS 4a" is 5. A new entry
    // belongs at the end, since one in the middle would change the meaning of the codes after it.
    cboProxy = list({QStringLiteral("NONE"), QStringLiteral("SOCKS 4"), QStringLiteral("SOCKS 5"),
                     QStringLiteral("STANDARD"), QStringLiteral("RELAY"), QStringLiteral("SOCKS 4a")},
                    frame);
    txtProxyHostName = field({}, frame);
    txtProxyPort = field({}, frame);
    txtProxyUsername = field({}, frame);
    txtProxyPassword = field({}, frame, true);
    auto *fl = new QGridLayout(frame);
    fl->addWidget(new QLabel(QStringLiteral("Proxy Type:"), frame), 0, 0);
    fl->addWidget(cboProxy, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Hostname"), frame), 1, 0);
    fl->addWidget(txtProxyHostName, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("Port:"), frame), 2, 0);
    fl->addLayout(row({txtProxyPort, spin(txtProxyPort, 1, 0, 65535)}), 2, 1);
    fl->addWidget(new QLabel(QStringLiteral("Username:"), frame), 3, 0);
    fl->addWidget(txtProxyUsername, 3, 1);
    fl->addWidget(new QLabel(QStringLiteral("Password:"), frame), 4, 0);
    fl->addWidget(txtProxyPassword, 4, 1);
    // Row 5 is empty and takes the spare height, which keeps the fields together at the top.
    fl->setRowStretch(5, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
}

void SessionPropertiesWindow::buildTerminalTab(QWidget *page)
{
    auto *frame = new QGroupBox(QStringLiteral("Direct Terminal Emulation Options"), page);
    // The position is the stored TerminalEmulation code, so "VT100" is 1 and the order must not
    // change.
    cboEmulation = list({QStringLiteral("None"), QStringLiteral("VT100"), QStringLiteral("Linux"), QStringLiteral("ASNI")},
                        frame);
    // Editable, so a type that is not in the list can be typed and a stored one can be shown.
    cboTermType = list(reportedTerminalTypes(), frame, true);
    // Must follow list(), which leaves the box with nothing selected and so without a text.
    cboTermType->setEditText(QStringLiteral("vt100"));
    txtBacklog = field(QStringLiteral("0"), frame);
    chkPolledMode = new QCheckBox(QStringLiteral("Receive Data in Polled Mode (instead of Event mode)"), frame);
    chkSendDELCmdonBSKeypress = new QCheckBox(QStringLiteral("Send DEL on Backspace Key"), frame);
    chkIgnoreANSI = new QCheckBox(QStringLiteral("Ignore ANSI Formatting (Strip ANSI Escape Codes)"), frame);
    chkShowTerminalEscapeCodes =
        new QCheckBox(QStringLiteral("Reveal ASNI Escape Codes in raw terminal window and log files."), frame);
    chkPreventKeyboardRedirection =
        new QCheckBox(QStringLiteral("Prevent Keyboard Redirection in Direct Terminal Mode/Window"), frame);
    chkCursorStyle = new QCheckBox(QStringLiteral("Use underline cursor style instead of block cursor style"), frame);

    // Rows and columns have a group box each because radio buttons exclude their siblings: in a
    // single box, choosing a row mode would clear the column mode.
    auto *rows = new QGroupBox(QStringLiteral("Terminal Window Rows:"), frame);
    // Index 0 is auto scaling and index 1 a fixed count, the order the fill expects for optRows
    // and optCols.
    optRows = {new QRadioButton(QStringLiteral("Auto Scale Number of  Rows"), rows),
               new QRadioButton(QStringLiteral("Fixed Number of Rows"), rows)};
    txtRows = field(QStringLiteral("25"), rows);
    auto *rl = new QVBoxLayout(rows);
    rl->addWidget(optRows[0]);
    rl->addWidget(optRows[1]);
    // The up-down control runs from 5 to 150 in steps of 1; the columns below use the same limits.
    rl->addLayout(row({new QLabel(QStringLiteral("Rows:"), rows), txtRows, spin(txtRows, 1, 5, 150)}));
    auto *cols = new QGroupBox(QStringLiteral("Terminal Window Columns:"), frame);
    optCols = {new QRadioButton(QStringLiteral("Auto Scale Number of Columns"), cols),
               new QRadioButton(QStringLiteral("Fixed Number of Columns"), cols)};
    txtColumns = field(QStringLiteral("80"), cols);
    auto *cl = new QVBoxLayout(cols);
    cl->addWidget(optCols[0]);
    cl->addWidget(optCols[1]);
    cl->addLayout(row({new QLabel(QStringLiteral("Columns:"), cols), txtColumns, spin(txtColumns, 1, 5, 150)}));

    auto *fl = new QVBoxLayout(frame);
    fl->addLayout(row({new QLabel(QStringLiteral("Emulation Type:"), frame), cboEmulation}));
    fl->addLayout(row({new QLabel(QStringLiteral("Report Terminal Type to Host:"), frame), cboTermType}));
    fl->addLayout(row({new QLabel(QStringLiteral("Backlog:"), frame), txtBacklog, spin(txtBacklog, 1, 5, 20000)}));
    fl->addWidget(chkPolledMode);
    fl->addLayout(row({chkSendDELCmdonBSKeypress, new QLabel(QStringLiteral("Control-? (127)"), frame)}));
    for (QCheckBox *c : {chkIgnoreANSI, chkShowTerminalEscapeCodes, chkPreventKeyboardRedirection, chkCursorStyle})
        fl->addWidget(c);
    // The two group boxes stand side by side as one row beneath the check boxes.
    fl->addLayout(row({rows, cols}));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
}

// Puts the numbering and undo groups on the left, the display options on the right and the preview
// across the bottom. The preview is a real line view, so the fill can apply the stored fonts,
// colours and switches to it directly.
void SessionPropertiesWindow::buildFormattingTab(QWidget *page)
{
    auto *frame = new QGroupBox(page);
    cmdFont = new QPushButton(QStringLiteral("Font"), frame);
    cmdTextColor = new QPushButton(QStringLiteral("Text Color"), frame);
    cmdBackgroundColor = new QPushButton(QStringLiteral("Background Color"), frame);

    auto *numbering = new QGroupBox(QStringLiteral("Line Numbering"), frame);
    chkLineNumbering = new QCheckBox(QStringLiteral("Line Numbering"), numbering);
    // Selected by text when the radix is filled in, so the entries can be in any order but must
    // keep these spellings.
    comboLineNumbering =
        list({QStringLiteral("BIN"), QStringLiteral("DEC"), QStringLiteral("HEX"), QStringLiteral("OCT")}, numbering);
    txtLineNumberingStart = field(QStringLiteral("0"), numbering);
    auto *nl = new QGridLayout(numbering);
    nl->addWidget(chkLineNumbering, 0, 0, 1, 2);
    nl->addWidget(new QLabel(QStringLiteral("Style:"), numbering), 1, 0);
    nl->addWidget(comboLineNumbering, 1, 1);
    nl->addWidget(new QLabel(QStringLiteral("Start at:"), numbering), 2, 0);
    nl->addWidget(txtLineNumberingStart, 2, 1);

    auto *display = new QGroupBox(QStringLiteral("Display Options"), frame);
    // Holds the addresses of the members, so the loop below can create the boxes and store them in
    // one go. It runs parallel to the captions: index 3 is chkShowHScrollbar with "Show Horizontal
    // Scrollbar".
    QCheckBox **boxes[] = {&chkAllowColSel,     &chkAllowDragDrop,    &chkAllowColorSyntax,
                           &chkShowHScrollbar,  &chkShowVScrollbar,   &chkSmoothScrolling,
                           &chkLineHighlighting, &chkDisplayWhiteSpace, &chkDockToolbarTop,
                           &chkFixReversedCRLF, &chkNewLineTracking,  &chkAppendLineFeedToLineEnds,
                           &checkFilterNull};
    const char *captions[] = {"Allow Column Selection",   "Allow Drag and Drop",      "Enable Color Syntax Highlighting",
                              "Show Horizontal Scrollbar", "Show Vertical Scrollbar", "Smooth Scrolling",
                              "Highlight Line",           "Display Whitespace",       "Dock Toolbar to Top",
                              "Fix Reversed < LF><CR>",   "Force New Line Tracking",  "Append Line Feeds to Line Ends",
                              "Filter Out <Null> (0x00) bytes"};
    auto *dl = new QVBoxLayout(display);
    // The count must match both arrays; a box added to one needs a caption in the other and a
    // higher limit here.
    for (int i = 0; i < 13; ++i) {
        *boxes[i] = new QCheckBox(QString::fromLatin1(captions[i]), display);
        dl->addWidget(*boxes[i]);
    }

    auto *undo = new QGroupBox(QStringLiteral("Max Undo Actions"), frame);
    optUndoUnlimited = new QRadioButton(QStringLiteral(" Unlimited"), undo);
    // One of the two is checked from the start, so the group has a valid choice even before a
    // fill.
    optUndoUnlimited->setChecked(true);
    optUndoLimited = new QRadioButton(QStringLiteral(" Limited to:"), undo);
    txtUndoLimit = field(QStringLiteral("10"), undo);
    auto *ol = new QVBoxLayout(undo);
    ol->addWidget(optUndoUnlimited);
    ol->addLayout(row({optUndoLimited, txtUndoLimit}));

    // The preview gets a starting font and a sample sentence, so that font and colour settings
    // have text to show on.
    RT = new LineViewControl(frame);
    RT->setFontName(QStringLiteral("Fixedsys"));
    RT->setText(QByteArrayLiteral("The quick brown fox jumped over the lazy dog."));

    auto *left = new QVBoxLayout;
    left->addLayout(row({cmdFont, cmdTextColor, cmdBackgroundColor}));
    left->addWidget(numbering);
    left->addWidget(undo);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(display);
    auto *fl = new QVBoxLayout(frame);
    fl->addLayout(top);
    fl->addWidget(new QLabel(QStringLiteral("Preview"), frame));
    // The stretch of 1 lets the preview, and not the options above it, grow with the page.
    fl->addWidget(RT, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
}

// Builds the tree of optional features and a stack of fourteen panels. Panels 0 to 12 belong to
// nodes 1 to 13, and panel 13 is the hint to select an item. The tree gets no items here, so
// settingsNode() returns null until some are added.
void SessionPropertiesWindow::buildSettingsTab(QWidget *page)
{
    auto *frame = new QGroupBox(QStringLiteral("Session Settings"), page);
    tvSettings = new QTreeWidget(frame);
    tvSettings->setHeaderHidden(true);
    // The nodes form a flat list, so the expand marks and expanding by double-click are turned
    // off.
    tvSettings->setRootIsDecorated(false);
    tvSettings->setExpandsOnDoubleClick(false);
    settingsPanels = new QStackedWidget(frame);
    for (int i = 0; i < 14; ++i) {
        fSett[i] = new QWidget(settingsPanels);
        // Added in index order, so fSett[i] is also page i of the stack, which showSettingsPanel()
        // relies on.
        settingsPanels->addWidget(fSett[i]);
    }
    // Gives a panel its layout. Call it once for each panel, since Qt will not replace a layout
    // that a widget already has.
    auto panel = [this](int i) {
        auto *l = new QVBoxLayout(fSett[i]);
        return l;
    };
    auto text = [this](int i, const QString &t) { return wrapped(t, fSett[i]); };

    // p is used again for each panel in turn: every block starts by pointing it at the next
    // layout, and the widgets added after that land there.
    QVBoxLayout *p = panel(0);
    p->addWidget(text(0, QStringLiteral("Multi-Command support allows you to enter more than one command on a single "
                                        "command line, the commands are seperated by a user specified delimiter.")));
    // The key filter lets this field hold just the last character typed, in line with a delimiter
    // of one character.
    txtDelimeter = field(QStringLiteral("|"), fSett[0]);
    txtDelimeter->setFont(fixedFont());
    p->addLayout(row({new QLabel(QStringLiteral("Delimiter Character:"), fSett[0]), txtDelimeter}));

    p = panel(1);
    p->addWidget(text(1, QStringLiteral("Zelmor provides an extended set of command functions built into the command "
                                        "interpreter.  If this option is eanbled, you can include these commands in "
                                        "macros, command library entries, etc.  For a full list of internal commands, "
                                        "type \" :? \" at the session command line.")));

    p = panel(2);
    p->addWidget(text(2, QStringLiteral("If Variable Replacement is enabled and the Variable Manager is set to active, "
                                        "the session command interpreter will replace any variables in the command "
                                        "string with the actual value from Variable Manager.  Variables are enclosed "
                                        "in square braces to denote that it is a variable.   ( i.e.  [VAR] )")));
    p->addWidget(text(2, QStringLiteral("NOTE: The Variable Manager tool must be set to active for variable "
                                        "replacements to work !")));

    p = panel(3);
    p->addWidget(text(3, QStringLiteral("Advanced Send Command Formatting provides the capability to send commands to "
                                        "your session in multiple data formats.  The session command interpreter will "
                                        "convert the advanced command syntax into the proper data bytes before sending "
                                        "to the active session connection.  The Advanced Send Command format supports "
                                        "ASCII, HEXADECIMAL, DECIMAL, BINARY, OCTAL byte formats.")));
    p->addWidget(text(3, QStringLiteral("\" 'Ascii' , 3Fh , 32 , 11101110b , 32o \"")));
    p->addWidget(text(3, QStringLiteral("NOTE: Advanced Send Commands must be enclosed in double quotes for the command "
                                        "interpreter to recognize it as an advanced send command.")));

    p = panel(4);
    p->addWidget(text(4, QStringLiteral("If the \"Force Window Maximized\" option is enabled, this session will always "
                                        "open the session window in a maximized window state. ")));

    p = panel(5);
    p->addWidget(text(5, QStringLiteral("The command buffer will automatically store each command sent to the session "
                                        "from the session command entry bar.  You can use the up and down arrow keys to "
                                        "navigate through the listing of previous commands or click the drop-down "
                                        "arrow to display the listing of previous commands.")));
    chkCommandBufferKeepHistory = new QCheckBox(QStringLiteral(" Keep History"), fSett[5]);
    txtCommandBufferHistoryCount = field(QStringLiteral("10"), fSett[5]);
    // The up-down control keeps the history count between 1 and 100.
    p->addLayout(row({chkCommandBufferKeepHistory, txtCommandBufferHistoryCount,
                      spin(txtCommandBufferHistoryCount, 1, 1, 100)}));
    p->addWidget(text(5, QStringLiteral("Keep History will save/recall the commands in the command buffer each time "
                                        "the session is closed/opened.")));
    // fillAutoComplete sets this list by index, so the order off, on, on with case must stay.
    cboAutoComplete = list({QStringLiteral("Auto Complete Disabled"), QStringLiteral("Auto Complete Enabled"),
                            QStringLiteral("Case Sensitive Auto Complete Enabled")},
                           fSett[5]);
    p->addWidget(cboAutoComplete);
    p->addWidget(text(5, QStringLiteral("Auto complete will attempt to find and display the previous command as you "
                                        "type.")));

    p = panel(6);
    p->addWidget(text(6, QStringLiteral("This property will allow you to create a custom reboot sequence for this "
                                        "session.")));
    txtReboot = field(QStringLiteral("REBOOT"), fSett[6]);
    txtReboot->setFont(fixedFont());
    p->addLayout(row({new QLabel(QStringLiteral("Reboot Command:"), fSett[6]), txtReboot}));
    chkRebootDelay = new QCheckBox(QStringLiteral("Use Auto Re-Connect Timer"), fSett[6]);
    p->addWidget(chkRebootDelay);
    // Index 0 is the wait before disconnecting and index 1 the wait before connecting again,
    // starting at 3 and 20 seconds. The map fills them from nRebootReconnectTimer1 and
    // nRebootReconnectTimer2.
    txtReconnect = {field(QStringLiteral("3"), fSett[6]), field(QStringLiteral("20"), fSett[6])};
    p->addLayout(row({txtReconnect[0], spin(txtReconnect[0], 1, 1, 100),
                      new QLabel(QStringLiteral("second(s) to disconnect"), fSett[6])}));
    p->addLayout(row({txtReconnect[1], spin(txtReconnect[1], 1, 1, 100),
                      new QLabel(QStringLiteral("second(s) to re-connect"), fSett[6])}));
    chkRebootClearScreen = new QCheckBox(QStringLiteral("Clear Data on Screen with Reboot"), fSett[6]);
    p->addWidget(chkRebootClearScreen);

    p = panel(7);
    p->addWidget(text(7, QStringLiteral("The command terminating character sequence is always appended to the outbound "
                                        "command to be sent.")));
    auto *term = new QGroupBox(QStringLiteral("Terminating Character Sequence:"), fSett[7]);
    auto *tl = new QVBoxLayout(term);
    // The order is the one fillTerminatingButtons works out: 0 for CR LF, 1 for CR, 2 for LF and 3
    // for a custom sequence. Button 3 also decides whether the text field below is enabled.
    const char *terms[] = {"<CR> and <LF> (0x0D,0x0A)", "Carriage Return (0x0D)", "Line Feed (0x0A)",
                           "Custom Character Sequence"};
    for (int i = 0; i < 4; ++i) {
        optCommandTermination[i] = new QRadioButton(QString::fromLatin1(terms[i]), term);
        tl->addWidget(optCommandTermination[i]);
    }
    // The quotes are part of the text: they mark it as advanced syntax, in which 13,10 are the
    // decimal codes of CR and LF. Without them the fill would take the text as literal characters.
    txtTerminatingChar = field(QStringLiteral("\"13,10\""), term);
    txtTerminatingChar->setFont(fixedFont());
    tl->addWidget(txtTerminatingChar);
    tl->addWidget(wrapped(QStringLiteral("(The terminating command character sequence can be expressed using the "
                                         "advanced command syntax.)"),
                          term));
    p->addWidget(term);
    p->addWidget(text(7, QStringLiteral("(Advanced send commands do not automatically include this terminating "
                                        "command character sequence.)")));

    p = panel(8);
    p->addWidget(text(8, QStringLiteral("Some data connections do not provide formatted data output with carriage "
                                        "returns or line feeds.  You can enable this option to automatically enter a "
                                        "carriage return and line feed upon receiving a specified number of "
                                        "characters.")));
    // This field has no up-down control, so upDownOf() returns null for it; typed keys are still
    // limited to digits by the field filter.
    txtAutoLineWrapLen = field(QStringLiteral("0"), fSett[8]);
    p->addLayout(row({new QLabel(QStringLiteral("Auto line wrap on "), fSett[8]), txtAutoLineWrapLen,
                      new QLabel(QStringLiteral("characters."), fSett[8])}));

    p = panel(9);
    p->addWidget(text(9, QStringLiteral("Post-processing allows you to perform custom processing on the data recevied "
                                        "in a terminal session.  This post-processing feature enables customization "
                                        "via the use of a custom script file. (VBScript or JScript)")));
    // The language is looked up by its text, so these spellings must agree with what the session
    // stores.
    cboScriptLanguage = list({QStringLiteral("VBScript"), QStringLiteral("JScript")}, fSett[9]);
    cboScriptFile = list({}, fSett[9]);
    // Editable, unlike the file list, so that a stored function name can be shown whether or not
    // the list contains it.
    cboScriptFunction = list({}, fSett[9], true);
    cmdScriptTest = new QPushButton(QStringLiteral("&Test"), fSett[9]);
    p->addLayout(row({new QLabel(QStringLiteral("Script Language:"), fSett[9]), cboScriptLanguage}));
    p->addLayout(row({new QLabel(QStringLiteral("Script File:"), fSett[9]), cboScriptFile}));
    p->addLayout(row({new QLabel(QStringLiteral("Script Function:"), fSett[9]), cboScriptFunction}));
    p->addWidget(cmdScriptTest);

    p = panel(10);
    p->addWidget(text(10, QStringLiteral("If this option is enabled, Zelmor will send Keep Alive packets to the "
                                         "connected terminal session after the specificied number of seconds of "
                                         "inactivity.")));
    // Starts at 30 seconds, and the up-down control covers 0 to 120.
    txtKeepAlive = field(QStringLiteral("30"), fSett[10]);
    p->addLayout(row({new QLabel(QStringLiteral("Inactivity Timeout: (in seconds)"), fSett[10]), txtKeepAlive,
                      spin(txtKeepAlive, 1, 0, 120)}));

    p = panel(11);
    p->addWidget(text(11, QStringLiteral("Character and Line delays allow you to specify a small delay between the "
                                         "transmission of each character or each line.  Some hardware devices have "
                                         "limited data processing buffers that can easily be overrun without some "
                                         "delay between each character or line.  These delays give the connected "
                                         "device more processing time to accept and process the incoming data.")));
    txtCharacterDelay = field(QStringLiteral("0"), fSett[11]);
    txtLineDelay = field(QStringLiteral("0"), fSett[11]);
    // The delay moves in steps of 10 from 0 to 1000 milliseconds, so 100 steps cross the whole
    // range. The line delay uses the same values.
    p->addLayout(row({new QLabel(QStringLiteral("Character Delay:"), fSett[11]), txtCharacterDelay,
                      spin(txtCharacterDelay, 10, 0, 1000), new QLabel(QStringLiteral("(milliseconds)"), fSett[11])}));
    p->addLayout(row({new QLabel(QStringLiteral("Line Delay:"), fSett[11]), txtLineDelay,
                      spin(txtLineDelay, 10, 0, 1000), new QLabel(QStringLiteral("(milliseconds)"), fSett[11])}));
    p->addWidget(text(11, QStringLiteral("( '0' will disable each delay parameter. )")));

    p = panel(12);
    p->addWidget(text(12, QStringLiteral("This option displays a timestamp at the beginning of each line in the data "
                                         "receive window. ")));
    p->addWidget(text(12, QStringLiteral("(Note: this timestamp does not apply to the Direct Terminal data window.)")));
    auto *stamp = new QGroupBox(QStringLiteral("End of Line Delimiter"), fSett[12]);
    auto *sl = new QVBoxLayout(stamp);
    sl->addWidget(wrapped(QStringLiteral("This is used to determine where new lines begin and where to insert the "
                                         "timestamp data."),
                          stamp));
    // The first three positions equal the stored codes 0, 1 and 2. The last button, index 3, is
    // stored as -1, so its index must not be used as a code.
    const char *stamps[] = {"Line Feed (0x0A)", "Carriage Return (0x0D)", "<CR> and <LF> (0x0D,0x0A)",
                            "Ignore new line, add timestamp on each data packet."};
    for (int i = 0; i < 4; ++i) {
        optTimestampLineDelimiter[i] = new QRadioButton(QString::fromLatin1(stamps[i]), stamp);
        sl->addWidget(optTimestampLineDelimiter[i]);
    }
    p->addWidget(stamp);

    // No node belongs to this panel, as the tree's numbers end at 13 and lead to panel 12.
    p = panel(13);
    p->addWidget(text(13, QStringLiteral("Please select an item from the list. Upon selecting an item, a description "
                                         "will be displayed in this panel.")));
    // Runs after all the panels are filled, so the stretch comes last and holds the contents at
    // the top. The cast is valid because panel() has given each of the fourteen a QVBoxLayout.
    for (QWidget *w : fSett)
        static_cast<QVBoxLayout *>(w->layout())->addStretch();

    // The list shows every node's caption whole.
    int widest = 0;
    for (const SettingsNode &node : kNodes)
        widest = qMax(widest, tvSettings->fontMetrics().horizontalAdvance(QString::fromLatin1(node.caption)));
    // Adds to the widest caption the room around it: with 150 pixels of text, an indentation of
    // 20, a frame of 1, a scroll bar of 17 and the margin of 8, the minimum is 150 + 20 + 2 + 17 +
    // 8 = 197.
    tvSettings->setMinimumWidth(widest + tvSettings->indentation() + 2 * tvSettings->frameWidth()
                                + tvSettings->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    auto *fl = new QHBoxLayout(frame);
    // Tree and panels share the width 2 to 3, as far as the tree's minimum width allows: 500
    // pixels split into 200 and 300.
    fl->addWidget(tvSettings, 2);
    fl->addWidget(settingsPanels, 3);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
}

// Stacks the commands sent on connecting, the editor for the session's own commands and the
// command sent on disconnecting. Spare height goes to the editor.
void SessionPropertiesWindow::buildSendCommandsTab(QWidget *page)
{
    auto *connect = new QGroupBox(QStringLiteral("Auto Send Commands (on session connect)"), page);
    chkGlobalCommands = new QCheckBox(QStringLiteral("Global Commands"), connect);
    chkCustomCommands = new QCheckBox(QStringLiteral("Custom Command"), connect);
    cmdEditGlobalCommands = new QPushButton(QStringLiteral("Edit Global Commands"), connect);
    // Keeps Enter in a field of the sheet from pressing this button as the dialog's default.
    cmdEditGlobalCommands->setAutoDefault(false);
    auto *cl = new QHBoxLayout(connect);
    cl->addWidget(chkGlobalCommands);
    cl->addWidget(chkCustomCommands);
    cl->addWidget(cmdEditGlobalCommands);

    auto *custom = new QGroupBox(QStringLiteral("Custom Session Commands (one command per line)"), page);
    txtCustomCommands = new QPlainTextEdit(custom);
    txtCustomCommands->setFont(fixedFont());
    txtCustomCommands->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each line is one command, so a long one must not be wrapped and look like two. It scrolls
    // sideways instead.
    txtCustomCommands->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *ul = new QVBoxLayout(custom);
    ul->addWidget(txtCustomCommands);

    auto *disconnect = new QGroupBox(QStringLiteral("Auto Send Commands (on session disconnect)"), page);
    chkDisconnectCMD = new QCheckBox(QStringLiteral("Disconnect Command"), disconnect);
    txtDisconnectCMD = field({}, disconnect);
    txtDisconnectCMD->setFont(fixedFont());
    auto *dl = new QHBoxLayout(disconnect);
    dl->addWidget(chkDisconnectCMD);
    dl->addWidget(txtDisconnectCMD);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(connect);
    layout->addWidget(custom, 1);
    layout->addWidget(disconnect);
}

// Takes n from 1 and reads item n - 1. For a number outside the tree, or while the tree is still
// empty, it returns null, which the fill treats as nothing to do.
QTreeWidgetItem *SessionPropertiesWindow::settingsNode(int n) const
{
    return n >= 1 && n <= tvSettings->topLevelItemCount() ? tvSettings->topLevelItem(n - 1) : nullptr;
}

// Returns the index of the visible panel, counted from 0, so the panel of node n shows as n - 1.
int SessionPropertiesWindow::settingsPanelOnTop() const
{
    return settingsPanels->currentIndex();
}

// An index outside the stack is ignored and the current panel stays. The index counts from 0: pass
// n - 1 for node n, or 13 for the hint.
void SessionPropertiesWindow::showSettingsPanel(int index)
{
    if (index >= 0 && index < settingsPanels->count())
        settingsPanels->setCurrentIndex(index);
}

/*
 * Checks whether a document id suits document commands, writes and reads the status bar message,
 * and turns session settings into a one-line caption. The status functions reach the bar through
 * the document services and swallow standard exceptions, so a caller need not check that the bar
 * is there. The caption is built from the settings alone and is returned, not shown.
 */
#include "documents/modDocuments.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/IDocumentWindow.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "model/ConnectionMethods.h"
#include "model/clsSession.h"

#include <exception>

bool IsValidDocument(std::optional<qint32> docId)
{
    // Only an omitted id falls back to the current document; an explicit 0 stays 0 and is refused
    // below.
    const qint32 id = docId.value_or(DocumentRegistry.CurrentDocID);
    if (id <= 0)
        return false;
    const qint32 type = DocumentWindows.window(id).tType;
    return type != 1 && type != 2;
}

void SetStatusMessage(const QString &text, bool isError)
{
    // Each step has its own guard, so a failure on the message tool still lets the icon, the beep
    // and the layout run.
    const auto step = [](auto &&f) {
        try {
            f();
        } catch (const std::exception &) {
        }
    };
    CommandBar *bar = nullptr;
    // If this throws, bar stays null and the function returns before the beep, so an error without
    // a bar is silent.
    step([&] { bar = &documentServices().mainMenu.bar(); });
    if (!bar)
        return;
    step([&] { bar->tool(QStringLiteral("StatusBar"), QStringLiteral("msgbar"))->setCaption(text); });
    step([&] { bar->tool(QStringLiteral("StatusBar"), QStringLiteral("erroricon"))->setVisible(isError); });
    if (isError)
        step([] { ui::prompts().beep(); });
    step([&] { bar->recalcLayout(); });
}

QString statusMessage()
{
    if (!documentServices().mainMenu)
        return QString();
    try {
        return documentServices().mainMenu.tool(QStringLiteral("StatusBar"), QStringLiteral("msgbar"))->caption();
    } catch (const std::exception &) {
        return QString();
    }
}

namespace {

QString parityText(qint32 parity)
{
    static const char *const names[] = {"NONE", "EVEN", "ODD", "MARK", "SPACE"};
    return parity >= 0 && parity <= 4 ? QString::fromLatin1(names[parity]) : QString();
}

QString flowText(qint32 flow)
{
    // Each text brings its own leading space, so flow 0 adds nothing after the stop bits.
    static const char *const names[] = {"", " (XON/XOFF)", " (RTS/CTS)", " (RTS/CTS:XON/XOFF)", " (DTR/DSR)",
                                        " (DTR/DSR:XON/XOFF)"};
    return flow >= 0 && flow <= 5 ? QString::fromLatin1(names[flow]) : QString();
}

// The name a network session's caption starts with; empty for a code outside the table.
QString methodTag(qint32 method)
{
    const ConnectionMethodRow *row = connectionMethod(method);
    return row ? QString::fromLatin1(row->tag) + QLatin1Char(' ') : QString();
}

} // namespace

QString BuildSessionCaption(const clsSession &s)
{
    const qint32 method = s.ConnectionMethod;
    const QString sep = QStringLiteral(", ");
    switch (method) {
    case cmRS232:
    case cmRS422:
    case cmRS485: {
        // The lookup result is used unchecked, so the table must keep a row for each of these
        // three codes. Port 1, 9600 baud, parity 0, 8 data bits, 1 stop bit and flow 2 end the
        // caption with "COM 1, 9600, NONE, 8, 1 (RTS/CTS)".
        const QString kind = QString::fromLatin1(connectionMethod(method)->name);
        return s.sSessionName + QStringLiteral(" : <") + kind + QStringLiteral(">  COM ")
               + QString::number(s.ComPort) + sep + QString::number(s.ComBaud) + sep + parityText(s.ComParity) + sep
               + QString::number(s.ComDataBits) + sep + QString::number(s.ComStopBits) + flowText(s.ComFlowControl);
    }
    case cmModem:
        return QStringLiteral("(MODEM) ") + (s.ModemListen ? QStringLiteral("Listen") : s.ModemTelephoneNumber.trimmed());
    case cmRawUdp:
        return QStringLiteral("<RAW-UDP ") + s.UDPRemoteAddress + QLatin1Char(':') + QString::number(s.UDPRemotePort)
               + QStringLiteral(" >");
    case cmRawTcpServer:
        return QStringLiteral("<RAW-TCP-Server ") + s.TCPLocalAddress + QLatin1Char(':')
               + QString::number(s.TCPLocalPort) + QStringLiteral(" >");
    default: {
        QString text = QLatin1Char('<') + methodTag(method) + s.sHost;
        // Port 23 is left out: host "h1" ends as "h1 >" with port 23 and as "h1:22 >" with port
        // 22.
        if (s.lPort != 23)
            text += QLatin1Char(':') + QString::number(s.lPort);
        return text + QStringLiteral(" >");
    }
    }
}

#include "documents/modDocuments.h"

#include "documents/DocumentRegistry.h"
#include "documents/IDocumentWindow.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/MainWindowLinks.h"
#include "model/clsSession.h"

#include <exception>

bool IsValidDocument(std::optional<qint32> docId)
{
    const qint32 id = docId.value_or(DocumentRegistry.CurrentDocID);
    if (id <= 0)
        return false;
    const qint32 type = DocumentWindows.window(id).tType;
    return type != 1 && type != 2;
}

void SetStatusMessage(const QString &text, bool isError)
{
    CommandBar *bar = mainWindowLinks().menu;
    if (!bar)
        return;
    const auto step = [](auto &&f) {
        try {
            f();
        } catch (const std::exception &) {
        }
    };
    step([&] { bar->tool(QStringLiteral("StatusBar"), QStringLiteral("msgbar"))->setCaption(text); });
    step([&] { bar->tool(QStringLiteral("StatusBar"), QStringLiteral("erroricon"))->setVisible(isError); });
    if (isError)
        step([] { ui::prompts().beep(); });
    step([&] { bar->recalcLayout(); });
}

namespace {

QString parityText(qint32 parity)
{
    static const char *const names[] = {"NONE", "EVEN", "ODD", "MARK", "SPACE"};
    return parity >= 0 && parity <= 4 ? QString::fromLatin1(names[parity]) : QString();
}

QString flowText(qint32 flow)
{
    static const char *const names[] = {"", " (XON/XOFF)", " (RTS/CTS)", " (RTS/CTS:XON/XOFF)", " (DTR/DSR)",
                                        " (DTR/DSR:XON/XOFF)"};
    return flow >= 0 && flow <= 5 ? QString::fromLatin1(names[flow]) : QString();
}

QString methodTag(qint32 method)
{
    switch (method) {
    case 0: return QStringLiteral("TELNET ");
    case 2: return QStringLiteral("REXEC ");
    case 3: return QStringLiteral("RSH ");
    case 4: return QStringLiteral("RLOGIN ");
    case 5: return QStringLiteral("ECHO ");
    case 6: return QStringLiteral("DT ");
    case 7: return QStringLiteral("CG ");
    case 8: return QStringLiteral("RAW-TCP-Client ");
    case 9: return QStringLiteral("SSH1 ");
    case 10: return QStringLiteral("SSH2 ");
    case 11: return QStringLiteral("SSH ");
    default: return QString();
    }
}

} // namespace

QString BuildSessionCaption(const clsSession &s)
{
    const qint32 method = s.ConnectionMethod;
    const QString sep = QStringLiteral(", ");
    switch (method) {
    case 1:
    case 12:
    case 13: {
        const QString kind = method == 1 ? QStringLiteral("RS232") : method == 12 ? QStringLiteral("RS422")
                                                                                   : QStringLiteral("RS485");
        return s.sSessionName + QStringLiteral(" : <") + kind + QStringLiteral(">  COM ")
               + QString::number(s.ComPort) + sep + QString::number(s.ComBaud) + sep + parityText(s.ComParity) + sep
               + QString::number(s.ComDataBits) + sep + QString::number(s.ComStopBits) + flowText(s.ComFlowControl);
    }
    case 14:
        return QStringLiteral("(MODEM) ") + (s.ModemListen ? QStringLiteral("Listen") : s.ModemTelephoneNumber.trimmed());
    case 15:
        return QStringLiteral("<RAW-UDP ") + s.UDPRemoteAddress + QLatin1Char(':') + QString::number(s.UDPRemotePort)
               + QStringLiteral(" >");
    case 16:
        return QStringLiteral("<RAW-TCP-Server ") + s.TCPLocalAddress + QLatin1Char(':')
               + QString::number(s.TCPLocalPort) + QStringLiteral(" >");
    default: {
        QString text = QLatin1Char('<') + methodTag(method) + s.sHost;
        if (s.lPort != 23)
            text += QLatin1Char(':') + QString::number(s.lPort);
        return text + QStringLiteral(" >");
    }
    }
}

#include "session/window/SessionBinding.h"

#include "documents/DocumentServices.h"
#include "documents/DocumentSubWindow.h"
#include "foundation/clsFileIO.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/Prompts.h"
#include "model/modSessionFile.h"
#include "session/properties/frmSessionProperties.h"
#include "session/window/SessionWindowServices.h"
#include "session/window/SessionSteps.h"
#include "session/window/frmSession.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace {

CommandTool *findTool(CommandBar *bar, const char *band, const char *key)
{
    if (!bar)
        return nullptr;
    CommandBand *b = bar->findBand(QString::fromLatin1(band));
    return b ? b->tools().find(QString::fromLatin1(key)) : nullptr;
}

} // namespace

QStringList SessionBinding::historyFromText(const QString &text, int count)
{
    const QStringList pieces = text.split(QStringLiteral("||"));
    QStringList entries;
    for (int i = 0; i <= count && i < pieces.size(); ++i) {
        if (!pieces[i].isEmpty())
            entries.append(pieces[i]);
    }
    return entries;
}

QString SessionBinding::historyToText(const QStringList &entries, int count)
{
    QString text;
    for (int i = 0; i < count && i < entries.size(); ++i) {
        if (!entries[i].isEmpty())
            text += QStringLiteral("||") + entries[i];
    }
    return text;
}

QString SessionBinding::sessionNameFromPath(const QString &path)
{
    const QString name = QFileInfo(clsFileIO::toLinuxPath(path)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void SessionBinding::ApplySessionToWindow(bool bKeepLogging)
{
    m_w.ApplySessionToWindow(bKeepLogging);
}

void SessionBinding::bind(const QString &sFile, bool startLog)
{
    SessionWindowState &st = m_w.stateForWrite();
    const SessionRef session = m_w.objSession;
    SessionWidgets &ws = m_w.widgets();
    sessionStep(m_w, [&] {
        if (!session->bBufferSendCommands)
            return;
        const QStringList entries = historyFromText(session->sLastCommands, session->nBufferSendCommandHistoryCount);
        ws.cbCMD->addItems(entries);
    });
    sessionStep(m_w, [&] { ApplySessionToWindow(false); });
    sessionStep(m_w, [&] {
        if (CommandTool *tool = findTool(ws.abSession, "popProperties", "log"))
            tool->setChecked(false);
        if (CommandTool *tool = findTool(&documentServices().mainMenu.bar(), "popSession", "log"))
            tool->setChecked(false);
    });
    sessionStep(m_w, [&] {
        if (QMdiSubWindow *sub = m_w.subWindow()) {
            // Shown for the first time: at the size that shows its terminal, within the area.
            if (sub->isHidden())
                fitSubWindowToArea(*sub);
            sub->show();
            if (QMdiArea *area = m_w.mdiArea())
                area->setActiveSubWindow(sub);
        } else {
            m_w.show();
        }
    });
    sessionStep(m_w, [&] {
        if (startLog && session->LOGAutoStart && !session->sLogFile.isEmpty())
            m_w.LOG_DATA_TO_FILE(1, session->sLogFile);
    });
    sessionStep(m_w, [&] {
        if (st.cnConnectionState != 1 && session->bAutoConnect)
            m_w.timers().tmrAutoConnect.setEnabled(true);
    });
    m_w.sessionFile = sFile;
    m_w.SessionName = session->sSessionName;
    sessionStep(m_w, [&] {
        if (session->bAlwaysStartThisSessionMaximized) {
            if (QMdiSubWindow *sub = m_w.subWindow())
                sub->showMaximized();
            else
                m_w.showMaximized();
        }
    });
    sessionStep(m_w, [&] { documentServices().mainMenu.recalc(); });
    sessionStep(m_w, [&] { ws.cbCMD->setFocus(); });
}

bool SessionBinding::OpenSessionFile(const QString &sFile)
{
    if (!objFileIO.FileExists(sFile)) {
        m_w.CloseMe();
        return false;
    }
    // Read into an object of its own: a refused file never becomes the window's session,
    // so the close that follows has nothing to write over it.
    SessionRef session = SessionRef::create();
    if (!ReadSessionFile(*session, sFile)) {
        m_w.CloseMe();
        return false;
    }
    session->sSessionName = objFileIO.ExtractFileNameWOExtension(sFile);
    m_w.objSession = session;
    bind(sFile, true);
    return true;
}

bool SessionBinding::OpenSessionObject(const SessionRef &oSess)
{
    m_w.objSession = oSess;
    if (!oSess)
        return true;
    bind(oSess->sSessionFile);
    return true;
}

void SessionBinding::ApplySessionProperties(const SessionRef &objSess)
{
    m_w.objSession = objSess;
    sessionStep(m_w, [&] { ApplySessionToWindow(true); });
    sessionStep(m_w, [&] {
        if (sessionWindowServices().ApplySessionProperties)
            sessionWindowServices().ApplySessionProperties(objSess);
    });
}

void SessionBinding::OpenSessionProperties()
{
    const SessionRef session = m_w.objSession;
    if (!session)
        return;
    frmSessionProperties &sheet = SessionProperties();
    sheet.LoadSession(*session, m_w.DocumentID);
    if (!sheet.ReconnectRequired || m_w.state().cnConnectionState != 1)
        return;
    const int answer = ui::prompts().msgBox(
        QStringLiteral("One or more settings have been updated and a reconnect is required to apply the new "
                       "settings\r\n\r\nWould you like to reconnect now?"),
        ui::vbQuestion | ui::vbYesNo, QStringLiteral("Session Settings Updated"));
    if (answer == ui::vbYes)
        sessionStep(m_w, [&] { m_w.InitiateReconnect(); });
}

bool SessionBinding::SaveSessionFile(const QString &sFile)
{
    const SessionRef session = m_w.objSession;
    if (!session)
        return false;
    SessionWidgets &ws = m_w.widgets();
    LineViewControl &rt = *ws.RT;
    try {
        if (!sFile.isEmpty()) {
            session->sSessionFile = sFile;
            session->sSessionName = sessionNameFromPath(sFile);
            m_w.setCaption(session->sSessionName);
        }
        session->bFontBold = rt.fontBold();
        session->bFontItalic = rt.fontItalic();
        if (rt.fontSize() >= 4)
            session->nFontSize = std::int16_t(std::nearbyint(double(rt.fontSize())));
        session->sFontName = rt.fontName();
        session->bLineHighlight = m_w.state().bHighlight;
        session->bLineNumbering = rt.lineNumbersShown();
        session->sLineNumberStart = QString::number(rt.firstLineNumber());
        session->nLineNumberFormat = std::int16_t(rt.lineNumberStyle());
        session->nConversionFormat = std::int16_t(m_w.state().cmDataConversion);
        session->bDisplayWhiteSpace = rt.whiteSpaceShown();
        session->bSmoothScrolling = rt.smoothScrolling();
        session->bVScrollVisible = rt.verticalScrollBarShown();
        session->bHScrollVisible = rt.horizontalScrollBarShown();
        session->bColorSyntax = rt.colorHighlighting();
        session->bEnableColumnSel = rt.columnSelection();
        session->bEnableDragDrop = rt.dragDrop();
        if (session->bBufferSendCommands) {
            QStringList entries;
            for (int i = 0; i < ws.cbCMD->count(); ++i)
                entries.append(ws.cbCMD->itemText(i));
            session->sLastCommands = historyToText(entries, session->nBufferSendCommandHistoryCount);
        }
        session->bAttachToolbartoTop =
            ws.abSession->band(QStringLiteral("tbS"))->dockingArea() == CommandBand::DockTop;
        session->CommandPrefix = ws.commandWrapper[0]->text();
        session->CommandSuffix = ws.commandWrapper[1]->text();
    } catch (...) {
        return false;
    }
    if (!WriteSessionFile(*session))
        return false;
    if (!sFile.isEmpty()) {
        // The window follows its session to the new file, so that the shell finds it there
        // and a later save writes where the session now lives.
        m_w.sessionFile = session->sSessionFile;
        m_w.SessionName = session->sSessionName;
    }
    return true;
}

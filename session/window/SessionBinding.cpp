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
#include "session/core/SessionWindowServices.h"
#include "session/core/SessionSteps.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace {

CommandTool *findTool(const CommandBar *bar, const char *band, const char *key)
{
    return bar ? bar->findTool(QString::fromLatin1(band), QString::fromLatin1(key)) : nullptr;
}

} // namespace

QStringList SessionBinding::historyFromText(const QString &text, int count)
{
    QStringList entries;
    for (const QString &piece : text.split(QStringLiteral("||"))) {
        if (entries.size() >= count)
            break;
        if (!piece.isEmpty())
            entries.append(piece);
    }
    return entries;
}

QString SessionBinding::historyToText(const QStringList &entries, int count)
{
    QStringList kept;
    for (const QString &entry : entries) {
        if (kept.size() >= count)
            break;
        if (!entry.isEmpty())
            kept.append(entry);
    }
    return kept.join(QStringLiteral("||"));
}

QString SessionBinding::sessionNameFromPath(const QString &path)
{
    const QString name = QFileInfo(clsFileIO::toLinuxPath(path)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void SessionBinding::ApplySessionToWindow(bool bKeepLogging)
{
    m_windowPort.ApplySessionToWindow(bKeepLogging);
}

void SessionBinding::bind(const QString &sFile, bool startLog)
{
    SessionWindowState &st = m_core.stateForWrite();
    const SessionRef session = m_core.session();
    SessionWidgets &ws = m_core.widgets();
    sessionStep(m_core, [&] {
        if (!session->bBufferSendCommands)
            return;
        const QStringList entries = historyFromText(session->sLastCommands, session->nBufferSendCommandHistoryCount);
        // The history goes into the list only: an editable box given items while empty
        // would take the first one as its text, and the next command typed would follow it.
        QComboBox &box = *ws.cbCMD;
        const QString typed = box.currentText();
        const int index = box.currentIndex();
        box.addItems(entries);
        box.setCurrentIndex(index);
        box.setEditText(typed);
    });
    sessionStep(m_core, [&] { ApplySessionToWindow(false); });
    sessionStep(m_core, [&] {
        if (CommandTool *tool = findTool(ws.abSession, "popProperties", "log"))
            tool->setChecked(false);
        if (CommandTool *tool = findTool(&documentServices().mainMenu.bar(), "popSession", "log"))
            tool->setChecked(false);
    });
    sessionStep(m_core, [&] {
        if (QMdiSubWindow *sub = m_core.document().subWindow()) {
            // Shown for the first time: at the size that shows its terminal, within the area.
            if (sub->isHidden())
                fitSubWindowToArea(*sub);
            sub->show();
            if (QMdiArea *area = m_core.mdiArea())
                area->setActiveSubWindow(sub);
        } else {
            m_core.window().show();
        }
    });
    sessionStep(m_core, [&] {
        if (startLog && session->LOGAutoStart && !session->sLogFile.isEmpty())
            m_log.LOG_DATA_TO_FILE(1, session->sLogFile);
    });
    sessionStep(m_core, [&] {
        if (st.cnConnectionState != 1 && session->bAutoConnect)
            m_core.timers().tmrAutoConnect.setEnabled(true);
    });
    m_core.document().setSessionFile(sFile, session->sSessionName);
    sessionStep(m_core, [&] {
        if (session->bAlwaysStartThisSessionMaximized) {
            if (QMdiSubWindow *sub = m_core.document().subWindow())
                sub->showMaximized();
            else
                m_core.window().showMaximized();
        }
    });
    sessionStep(m_core, [&] { documentServices().mainMenu.recalc(); });
    sessionStep(m_core, [&] { ws.cbCMD->setFocus(); });
}

bool SessionBinding::OpenSessionFile(const QString &sFile)
{
    if (!objFileIO.FileExists(sFile)) {
        m_windowPort.ExitSession();
        return false;
    }
    // Read into an object of its own: a refused file never becomes the window's session,
    // so the close that follows has nothing to write over it.
    SessionRef session = SessionRef::create();
    if (!ReadSessionFile(*session, sFile)) {
        m_windowPort.ExitSession();
        return false;
    }
    session->sSessionName = objFileIO.ExtractFileNameWOExtension(sFile);
    m_core.session() = session;
    bind(sFile, true);
    return true;
}

bool SessionBinding::OpenSessionObject(const SessionRef &oSess)
{
    m_core.session() = oSess;
    if (!oSess)
        return true;
    bind(oSess->sSessionFile);
    return true;
}

void SessionBinding::ApplySessionProperties(const SessionRef &objSess)
{
    m_core.session() = objSess;
    sessionStep(m_core, [&] { ApplySessionToWindow(true); });
    sessionStep(m_core, [&] {
        if (sessionWindowServices().ApplySessionProperties)
            sessionWindowServices().ApplySessionProperties(objSess);
    });
}

void SessionBinding::OpenSessionProperties()
{
    const SessionRef session = m_core.session();
    if (!session)
        return;
    frmSessionProperties &sheet = SessionProperties();
    sheet.LoadSession(*session, m_core.document().number());
    if (!sheet.ReconnectRequired || m_core.state().cnConnectionState != 1)
        return;
    const int answer = ui::prompts().msgBox(
        QStringLiteral("One or more settings have been updated and a reconnect is required to apply the new "
                       "settings\r\n\r\nWould you like to reconnect now?"),
        ui::vbQuestion | ui::vbYesNo, QStringLiteral("Session Settings Updated"));
    if (answer == ui::vbYes)
        sessionStep(m_core, [&] { m_reconnect.InitiateReconnect(); });
}

bool SessionBinding::SaveSessionFile(const QString &sFile)
{
    const SessionRef session = m_core.session();
    if (!session)
        return false;
    SessionWidgets &ws = m_core.widgets();
    LineViewControl &rt = *ws.RT;
    try {
        if (!sFile.isEmpty()) {
            session->sSessionFile = sFile;
            session->sSessionName = sessionNameFromPath(sFile);
            m_core.document().setCaption(session->sSessionName);
        }
        session->bFontBold = rt.fontBold();
        session->bFontItalic = rt.fontItalic();
        if (rt.fontSize() >= 4)
            session->nFontSize = std::int16_t(std::nearbyint(double(rt.fontSize())));
        session->sFontName = rt.fontName();
        session->bLineHighlight = m_core.state().bHighlight;
        session->bLineNumbering = rt.lineNumbersShown();
        session->sLineNumberStart = QString::number(rt.firstLineNumber());
        session->nLineNumberFormat = std::int16_t(rt.lineNumberStyle());
        session->nConversionFormat = std::int16_t(m_core.state().cmDataConversion);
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
        m_core.document().setSessionFile(session->sSessionFile, session->sSessionName);
    }
    return true;
}

/*
 * Moves a session's settings between the session object, the window's controls and the session
 * file. Opening puts the session into m_core and runs bind, which fills the command history,
 * applies the settings, shows the window, then starts logging or connecting as the session asks. A
 * snapshot of the settings the user can change is taken once they have been applied; saving
 * compares the window with that snapshot, stores what differs and then writes the file. The work
 * is cut into sessionStep calls, so that a step that fails is skipped and the later ones still
 * run.
 */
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

// Gives null for a null bar, so callers test the tool before using it.
CommandTool *findTool(const CommandBar *bar, const char *band, const char *key)
{
    return bar ? bar->findTool(QString::fromLatin1(band), QString::fromLatin1(key)) : nullptr;
}

LineViewControl &view(const SessionCore &core)
{
    return *core.widgets().RT;
}

// The entries in the order of the list; text still being typed in the box is not among them.
QStringList commandHistory(const SessionCore &core)
{
    const QComboBox &box = *core.widgets().cbCMD;
    QStringList entries;
    for (int i = 0; i < box.count(); ++i)
        entries.append(box.itemText(i));
    return entries;
}

} // namespace

// The settings the user changes in the window itself, each as the window shows it and how
// it goes into the session.
#define SHOWN(read_, store_) \
    {[](const SessionCore &core) -> QVariant { return read_; }, [](clsSession &s, const QVariant &v) { store_; }}
const SessionBinding::ShownSetting SessionBinding::kShownSettings[] = {
    SHOWN(view(core).fontBold(), s.bFontBold = v.toBool()),
    SHOWN(view(core).fontItalic(), s.bFontItalic = v.toBool()),
    SHOWN(view(core).fontSize(), if (v.toInt() >= 4) s.nFontSize = std::int16_t(std::nearbyint(v.toDouble()))),
    SHOWN(view(core).fontName(), s.sFontName = v.toString()),
    SHOWN(core.state().bHighlight, s.bLineHighlight = v.toBool()),
    SHOWN(view(core).lineNumbersShown(), s.bLineNumbering = v.toBool()),
    SHOWN(view(core).firstLineNumber(), s.sLineNumberStart = QString::number(v.toInt())),
    SHOWN(view(core).lineNumberStyle(), s.nLineNumberFormat = std::int16_t(v.toInt())),
    SHOWN(core.state().cmDataConversion, s.nConversionFormat = std::int16_t(v.toInt())),
    SHOWN(view(core).whiteSpaceShown(), s.bDisplayWhiteSpace = v.toBool()),
    SHOWN(view(core).smoothScrolling(), s.bSmoothScrolling = v.toBool()),
    SHOWN(view(core).verticalScrollBarShown(), s.bVScrollVisible = v.toBool()),
    SHOWN(view(core).horizontalScrollBarShown(), s.bHScrollVisible = v.toBool()),
    SHOWN(view(core).colorHighlighting(), s.bColorSyntax = v.toBool()),
    SHOWN(view(core).columnSelection(), s.bEnableColumnSel = v.toBool()),
    SHOWN(view(core).dragDrop(), s.bEnableDragDrop = v.toBool()),
    SHOWN(commandHistory(core), if (s.bBufferSendCommands) s.sLastCommands =
                                    historyToText(v.toStringList(), s.nBufferSendCommandHistoryCount)),
    SHOWN(core.widgets().abSession->band(QStringLiteral("tbS"))->dockingArea() == CommandBand::DockTop,
          s.bAttachToolbartoTop = v.toBool()),
    SHOWN(core.widgets().commandWrapper[0]->text(), s.CommandPrefix = v.toString()),
    SHOWN(core.widgets().commandWrapper[1]->text(), s.CommandSuffix = v.toString()),
};
#undef SHOWN

// Empty pieces are skipped without using up the count: "||a||||b" with count 2 splits into "",
// "a", "", "b" and gives a and b. A count of 0 or less gives an empty list.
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

// Keeps entries from the front of the list, so with count 2 the entries a, "", b, c become "a||b"
// and c is dropped.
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

// Only the last dot cuts: "lab.core.ses" gives "lab.core", a name without a dot stays whole, and
// ".ses" gives an empty name.
QString SessionBinding::sessionNameFromPath(const QString &path)
{
    const QString name = QFileInfo(clsFileIO::toLinuxPath(path)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// The snapshot follows the port call, because it must hold what the controls made of the settings
// rather than what the session asked for. Taken earlier, it would make the applied settings look
// like changes by the user at the next save.
void SessionBinding::ApplySessionToWindow(bool bKeepLogging)
{
    m_windowPort.ApplySessionToWindow(bKeepLogging);
    sessionStep(m_core, [&] { m_shownAtApply = shownSettings(); });
}

// Needs a session in m_core.session(), since it is dereferenced without a test: OpenSessionFile
// sets a new one first, and OpenSessionObject returns before this call when it has none.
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
        // Setting the index also rewrites the edit text, so the typed text is put back after it,
        // not before.
        box.setCurrentIndex(index);
        box.setEditText(typed);
    });
    // Comes after the history has been filled in, so that the snapshot includes the loaded entries
    // and they don't count as a change. Comes before the log is started below, because false ends
    // logging.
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
    // A session handed over as an object arrives with startLog false, so its log is not started
    // here even when LOGAutoStart is set.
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
    // Last, because showing, activating and maximising the window can move the focus elsewhere.
    sessionStep(m_core, [&] { ws.cbCMD->setFocus(); });
}

// On false ExitSession has already been called, and m_core still holds the session it had before.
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
    // The name follows the file, whatever the reading put there, so a renamed file opens under its
    // new name.
    session->sSessionName = objFileIO.ExtractFileNameWOExtension(sFile);
    m_core.session() = session;
    bind(sFile, true);
    return true;
}

// A null object clears the window's session, skips bind and still counts as success.
bool SessionBinding::OpenSessionObject(const SessionRef &oSess)
{
    m_core.session() = oSess;
    if (!oSess)
        return true;
    bind(oSess->sSessionFile);
    return true;
}

// Passes true, so a running log goes on. The given session replaces the old one whole: nothing the
// user changed in the window since the last snapshot is merged into it here. The service is
// optional and is told after the window has been updated.
void SessionBinding::ApplySessionProperties(const SessionRef &objSess)
{
    m_core.session() = objSess;
    sessionStep(m_core, [&] { ApplySessionToWindow(true); });
    sessionStep(m_core, [&] {
        if (sessionWindowServices().ApplySessionProperties)
            sessionWindowServices().ApplySessionProperties(objSess);
    });
}

// Relies on LoadSession returning once the sheet is done with, as ReconnectRequired is read
// straight after it. The question is put only in connection state 1; otherwise there is nothing to
// reconnect.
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

// An empty sFile saves to the path the session already has. False means there is no session, a
// setting could not be read or stored, or the write failed; the document gets its new file only
// after a successful write.
bool SessionBinding::SaveSessionFile(const QString &sFile)
{
    const SessionRef session = m_core.session();
    if (!session)
        return false;
    try {
        if (!sFile.isEmpty()) {
            // WriteSessionFile is given the session alone, so the new path has to be in it before
            // the write.
            session->sSessionFile = sFile;
            session->sSessionName = sessionNameFromPath(sFile);
            m_core.document().setCaption(session->sSessionName);
        }
        // Only what the window now shows otherwise than when the session was applied to it
        // is the user's change: a setting the window could not show as stored (a font size
        // below 4, a first line number that is no number, colour highlighting while no
        // template colours anything) stays as the file holds it.
        const QVariantList now = shownSettings();
        for (std::size_t i = 0; i < std::size(kShownSettings); ++i) {
            // Before the first successful apply the snapshot is empty; the sizes then differ and
            // each row is stored. The size test also stands first to guard the index. With equal
            // sizes, a stored font size of 3 that the window showed as 10 is still 10 on both
            // sides, so the 3 stays.
            if (m_shownAtApply.size() != now.size() || now[qsizetype(i)] != m_shownAtApply[qsizetype(i)])
                kShownSettings[i].store(*session, now[qsizetype(i)]);
        }
        // The session now holds what the window shows.
        m_shownAtApply = now;
    } catch (...) {
        // Nothing has been written at this point, so the file on disk is as it was.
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

// One value per row, in table order. A read that throws yields no partial list: the apply step
// then keeps the older snapshot, and SaveSessionFile returns false.
QVariantList SessionBinding::shownSettings() const
{
    QVariantList shown;
    for (const ShownSetting &setting : kShownSettings)
        shown.append(setting.read(m_core));
    return shown;
}

/*
 * Opens, saves, arranges and closes the shell's document windows, and finds the window that shows
 * a given file. Opening runs through the session limit, then the search for a window already
 * showing the file, then the registry, which supplies the slot kept in LastDocumentID for the
 * steps that follow. Closing everything is a small state machine driven by timers, whose single
 * shared record holds the slot reached and the callbacks waiting for the end. The menu, the
 * session tree and the arranging of windows are reached through documentServices(), where several
 * hooks are optional and tested before use.
 */
#include "documents/modOpen.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSteps.h"
#include "documents/DocumentSubWindow.h"
#include "documents/DocumentWindowArray.h"
#include "documents/ISessionDocument.h"
#include "documents/cSessionID.h"
#include "documents/modInterface.h"
#include "foundation/clsFileIO.h"
#include "foundation/modINIFile.h"
#include "platform/automation/AutomationError.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <exception>
#include <optional>

namespace {

// How two paths of documents are compared.
QString documentPathKey(const QString &path)
{
    // An empty path stays empty; cleaning must not turn it into something that could match.
    if (path.isEmpty())
        return QString();
    // canonicalFilePath answers an empty text for a file that does not exist, so such a path is
    // compared in its cleaned form instead.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The first document window showing path, 0 for none.
qint32 documentOfFile(const QString &path)
{
    // The path is resolved only once there is a window to compare it with: the session
    // tree asks this of every node it shows.
    std::optional<QString> wanted;
    for (qint32 id = 1; id <= DocumentSlotCount(); ++id) {
        IDocumentWindow *window = DocumentWindows(id);
        if (!window)
            continue;
        if (!wanted)
            wanted = documentPathKey(path);
        // An empty path matches no window, not even one whose sessionFile is empty too.
        if (wanted->isEmpty())
            return 0;
        if (documentPathKey(window->sessionFile) == *wanted)
            return id;
    }
    return 0;
}

// True (after the "Warning:" box) while no further session window may open.
bool sessionLimitReached()
{
    // Counted afresh from the slots on each call, so there is no counter to keep in step when
    // windows close. With 19 session windows open another may open; with 20 the box appears.
    qint32 open = 0;
    for (qint32 id = 1; id <= DocumentSlotCount(); ++id) {
        IDocumentWindow *window = DocumentWindows(id);
        if (window && (window->tType == 4 || window->tType == 5))
            ++open;
    }
    if (open < MaxSessionWindows)
        return false;
    ui::prompts().msgBox(QStringLiteral("Maximum number of session open simultaneously is %1\r\n\r\n"
                                        "Please close other sessions before opening any additional.")
                             .arg(MaxSessionWindows),
                         ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Warning:"));
    return true;
}

void recalcMenuLayout()
{
    documentServices().mainMenu.recalc();
}

void refreshTreeviewFonts()
{
    if (const auto &refresh = documentServices().refreshTreeviewFonts)
        refresh();
}

void applyAutoResizeAfterOpen()
{
    if (objPreferences.AutoResize >= 1)
        ApplyAutoResize(LastDocumentID);
}

// The queued close of every document.
struct CloseAllRun {
    // Seek looks for the next occupied slot, Before lets queued events run ahead of its CloseMe,
    // and After lets them run behind it. Each call of closeAllStep does one piece and queues the
    // next.
    enum Phase { Seek, Before, After };
    bool running = false;
    Phase phase = Seek;
    qint32 slot = 0;
    int turns = 0;
    int waitedMs = 0; // for windows whose close is still under way
    QList<std::function<void()>> done;
};

// A window whose close goes on (a modem hanging up) is looked at again this often, for at
// most this long: past a modem's longest hang-up.
constexpr int kCloseRecheckMs = 100;
// At 100 ms a look this allows 300 looks. The sum counts the intervals asked for, not the time
// measured.
constexpr int kMostCloseWaitMs = 30000;

bool anyCloseInProgress()
{
    for (qint32 slot = 1; slot <= DocumentSlotCount(); ++slot) {
        if (IDocumentWindow *window = DocumentWindows(slot); window && window->closeInProgress())
            return true;
    }
    return false;
}

CloseAllRun &closeAllRun()
{
    // One record for the whole program, which is how a second CloseAllDocuments call finds the run
    // it joins.
    static CloseAllRun run;
    return run;
}

void closeAllStep();

void closeAllNextTurn()
{
    // A zero timer returns to the event loop first, so events already waiting, such as those of a
    // closing window, are handled between steps.
    QTimer::singleShot(0, QCoreApplication::instance(), closeAllStep);
}

void closeAllStep()
{
    CloseAllRun &run = closeAllRun();
    constexpr int yields = 4;
    if (run.phase == CloseAllRun::Before) {
        // turns goes 0, 1, 2, 3 while the step only queues itself again; the fifth call goes on to
        // close the window.
        if (run.turns++ < yields)
            return closeAllNextTurn();
        // The slot is read afresh: a window closed meanwhile is passed over.
        if (IDocumentWindow *window = DocumentWindows(run.slot))
            documentStep([window] { window->CloseMe(); });
        run.phase = CloseAllRun::After;
        run.turns = 0;
        return closeAllNextTurn();
    }
    if (run.phase == CloseAllRun::After) {
        if (run.turns++ < yields)
            return closeAllNextTurn();
        // The slot moves down whether or not the window closed, so a window that stays open is not
        // asked a second time in this run.
        --run.slot;
        run.phase = CloseAllRun::Seek;
    }
    // Empty slots cost no turns: with windows in slots 3 and 1, the search passes from 3 over 2
    // straight to 1.
    while (run.slot >= 1 && !DocumentWindows(run.slot))
        --run.slot;
    // An empty registry ends the search even when the slot found still holds a window.
    if (run.slot >= 1 && DocumentRegistry.Count() > 0) {
        run.phase = CloseAllRun::Before;
        run.turns = 0;
        return closeAllNextTurn();
    }
    // CloseMe may return before its window has finished closing. The phase stays Seek while
    // waiting, so each later look comes back to this test; after the longest wait the run finishes
    // regardless.
    if (run.waitedMs < kMostCloseWaitMs && anyCloseInProgress()) {
        run.waitedMs += kCloseRecheckMs;
        QTimer::singleShot(kCloseRecheckMs, QCoreApplication::instance(), closeAllStep);
        return;
    }
    documentStep([] { refreshTreeviewFonts(); });
    // The callbacks are moved out and the record is reset before any of them runs. A callback
    // therefore sees ClosingAllDocuments as false, and a CloseAllDocuments call made inside it
    // starts a new run instead of joining the finished one.
    const QList<std::function<void()>> done = std::move(run.done);
    run = CloseAllRun();
    for (const auto &callback : done) {
        if (callback)
            callback();
    }
}

} // namespace

qint32 SessionFileType(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".ztf"), Qt::CaseSensitive))
        return 4;
    if (fileName.endsWith(QLatin1String(".url"), Qt::CaseSensitive))
        return 2;
    return 0;
}

qint16 DocumentSlotCount()
{
    // Slots are numbered from 1, so this is also the highest id the loops here visit.
    return qint16(DocumentWindows.UBound());
}

bool IsSessionFileOpen(const QString &path)
{
    return documentOfFile(path) != 0;
}

void CloseSessionFile(const QString &path)
{
    documentStep([&] {
        if (const qint32 id = documentOfFile(path))
            DocumentWindows.window(id).CloseMe();
    });
}

qint32 SessionWindowOfFile(const QString &path)
{
    const qint32 id = documentOfFile(path);
    // Only the first window showing the path is considered; if that one is no session window the
    // answer is 0.
    return id && DocumentWindows(id)->asSession() ? id : 0;
}

void OpenDocumentFile(const QString &path)
{
    if (sessionLimitReached())
        return;
    // Tested before the file's kind, so a file already shown never gets a second window.
    if (const qint32 open = documentOfFile(path)) {
        documentStep([open] { DocumentWindows.window(open).SetFocus(); });
        return;
    }
    const qint32 kind = SessionFileType(path);
    if (kind == 2) {
        documentStep([&] { OpenWebLinkFile(path); });
    } else if (kind == 4) {
        // The new id goes into LastDocumentID because the later steps, the arranging included,
        // take the window from there.
        documentStep([] { LastDocumentID = qint16(DocumentRegistry.Add(4)); });
        documentStep([&] {
            if (const auto &update = documentServices().updateRecentSessionList)
                update(path);
        });
        documentStep([&] {
            // Without a positive id there is no window to load the file into.
            if (LastDocumentID > 0)
                DocumentWindows.session(LastDocumentID).OpenSessionFile(path);
        });
    }
    // Reached for every kind, 0 included, so a path that opened no window is recorded as well.
    objPreferences.LastSessionFile = path;
    documentStep([] { applyAutoResizeAfterOpen(); });
    documentStep([] { recalcMenuLayout(); });
    documentStep([] { refreshTreeviewFonts(); });
}

void OpenWebLinkFile(const QString &path)
{
    // A missing key reads as the text "Error", which is no address and is refused.
    const QString address = INIReadKey(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), path, QString());
    // Trimming serves this test only; the address is passed on as it was read.
    if (!address.trimmed().isEmpty())
        OpenWebAddress(address);
}

void OpenSessionWindow(SessionRef &session)
{
    if (sessionLimitReached())
        return;
    documentStep([] { LastDocumentID = qint16(DocumentRegistry.Add(4)); });
    documentStep([&] {
        if (LastDocumentID <= 0)
            return;
        ISessionDocument &window = DocumentWindows.session(LastDocumentID);
        window.OpenSessionObject(session);
        // Opening may have closed the window, so its slot is looked up again before the reference
        // is used. The caller's session changes only when the window still exists and holds one.
        if (DocumentWindows(LastDocumentID) && window.objSession)
            session = window.objSession;
    });
    documentStep([] { applyAutoResizeAfterOpen(); });
    documentStep([] { recalcMenuLayout(); });
}

void CloseAllDocuments(std::function<void()> done)
{
    CloseAllRun &run = closeAllRun();
    // Added before the running test, so a caller that joins a run is called back at its end too.
    // An empty function may be added; it is skipped there.
    run.done.append(std::move(done));
    if (run.running)
        return;
    run.running = true;
    run.phase = CloseAllRun::Seek;
    run.slot = DocumentSlotCount();
    closeAllNextTurn();
}

bool ClosingAllDocuments()
{
    return closeAllRun().running;
}

namespace {

// Activates the document step places after (or, negative, before) the active one, round
// the document windows of the area in the order they opened, the debug window among them
// (without an area, round the registry's documents).
void stepDocument(int step)
{
    documentStep([step] {
        QList<IDocumentWindow *> windows;
        IDocumentWindow *current = nullptr;
        // Hidden windows are left out, so the focus does not go to a window the user cannot see.
        if (QMdiArea *area = documentServices().mdiArea) {
            for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
                if (IDocumentWindow *d = documentOf(sub); d && !sub->isHidden())
                    windows << d;
            current = documentOf(area->activeSubWindow());
        } else {
            for (qint32 p = 1; p <= DocumentRegistry.Count(); ++p)
                if (IDocumentWindow *d = DocumentWindows(DocumentRegistry.Item(p).SessionID))
                    windows << d;
            current = DocumentWindows(DocumentRegistry.CurrentDocID);
        }
        if (windows.isEmpty())
            return;
        const qsizetype n = windows.size();
        const qsizetype at = windows.indexOf(current);
        // The remainder is made positive before use: with three windows, stepping back from index
        // 0 gives (-1 + 3) % 3 = 2, the last one. When the active window is not in the list, the
        // first is focused for either direction.
        windows[at < 0 ? 0 : ((at + step) % n + n) % n]->SetFocus();
    });
}

} // namespace

void ActivateNextDocument()
{
    stepDocument(1);
}

void ActivatePreviousDocument()
{
    stepDocument(-1);
}

void SaveDocument(qint32 docId, bool saveAs)
{
    ISessionDocument &window = DocumentWindows.session(docId);
    // DataFile is used only once IsFile is set, which SaveDocumentAs does after a file was chosen.
    if (saveAs || !window.IsFile)
        SaveDocumentAs(docId);
    else
        window.SaveSessionData(window.DataFile);
}

void SaveDocumentAs(qint32 docId)
{
    try {
        QString caption;
        if (IDocumentWindow *active = DocumentWindows(DocumentRegistry.CurrentDocID))
            caption = active->Caption();
        ui::FileDialogRequest request;
        request.title = QStringLiteral("Save document... ") + caption;
        request.filter = QStringLiteral("Text Files (*.txt)|*.txt|Log Files (*.log)|*.log|All Files (*.*)|*.*");
        // The dialog's own question is switched off because the Overwrite box below asks it;
        // otherwise the user would be asked twice.
        request.confirmOverwrite = false;
        QString path;
        if (!ui::prompts().saveFile(request, &path))
            return;
        if (objFileIO.FileExists(path)
            && ui::prompts().msgBox(path + QStringLiteral(" Already exists.\nDo you want to replace it?"),
                                    ui::vbYesNo | ui::vbQuestion, QStringLiteral("Overwrite"))
                   != ui::vbYes)
            return;
        ISessionDocument &window = DocumentWindows.session(docId);
        // Set only after both prompts, so cancelling keeps the earlier file as the target. From
        // here on SaveDocument without saveAs writes to this path.
        window.IsFile = true;
        window.DataFile = path;
        window.SaveSessionData(path);
    } catch (const automation::AutomationError &e) {
        // The number appears in both title and text: a docId that is no session window gives
        // "Error: 438". Exceptions of other types pass to the caller.
        const QString number = QString::number(e.number());
        ui::prompts().msgBox(QStringLiteral("Error: ") + number + QLatin1Char('\n') + e.description(),
                             ui::vbCritical, QStringLiteral("Error: ") + number);
    }
}

void ApplyAutoResize(qint32 docId)
{
    documentStep([docId] {
        qint32 arrangement = objPreferences.AutoResize;
        if (arrangement == 5) {
            // 5 stands for the arrangement used last; should that be 5 as well, there is nothing
            // to repeat.
            arrangement = objPreferences.LastKnownResize;
            if (arrangement == 5)
                return;
        }
        if (arrangement >= 1 && arrangement <= 3) {
            if (const auto &arrange = documentServices().arrange)
                arrange(arrangement);
        } else if (arrangement == 4 && docId > 0) {
            // Maximizing concerns one window and needs a positive docId, while 1 to 3 arrange them
            // all and ignore it.
            DocumentWindows.window(docId).setWindowState(2);
        }
    });
}

bool OpenCommandLineItem(QString &item)
{
    try {
        // A single quote character passes both tests. Removing it leaves an empty text, which is
        // why the end is tested again before the chop.
        if (item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"'))) {
            item.remove(0, 1);
            if (item.endsWith(QLatin1Char('"')))
                item.chop(1);
        }
        const QString lead = item.trimmed().toLower();
        // The file test comes first, so an existing file wins over an address or a connection
        // target of the same text.
        if (objFileIO.FileExists(item)) {
            OpenDocumentFile(item);
        } else if (lead.startsWith(QLatin1String("http:")) || lead.startsWith(QLatin1String("https:"))) {
            // lead serves only to recognise the scheme in any letter case; the item keeps its own
            // case when passed on.
            OpenWebAddress(item);
        } else if (const auto &quick = documentServices().openQuickConnectSession) {
            quick(0, item);
        }
        // True means that no exception arrived here, not that something opened: a refused address
        // also answers true.
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

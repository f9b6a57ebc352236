/*
 * These tests drive the functions that open, activate, arrange, save and close documents against a
 * real main window, and judge them by the registry's count, the active window, the scripted
 * prompts and the lists filled by hooks. The hooks, the registry, the preferences and
 * LastDocumentID are shared by the whole program, so the fixture sets them up and puts them back
 * around each test. Prompts must get their answers before the call that asks. A close may finish
 * later in the event loop, so tests wait for the window to leave the registry before they rely on
 * it.
 */
#include "tests/documents/FakeDocuments.h"
#include "tests/documents/UrlRecorder.h"

#include "documents/DocumentSubWindow.h"
#include "documents/ProgramInfo.h"
#include "documents/modOpen.h"
#include "foundation/DocumentFileHeader.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/frmASCIIChart.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// A session window that shows the file it opens and saves its displayed text as
// "shown text N"; a file that cannot be written raises as the session window does.
class FileSessionDocument : public FakeSessionDocument
{
public:
    using FakeSessionDocument::FakeSessionDocument;
    // Reads nothing and accepts every path, so a test needs no valid session contents. The file
    // name put in the title is what the save dialog's title is checked against.
    bool OpenSessionFile(const QString &path) override
    {
        sessionFile = path;
        setWindowTitle(QFileInfo(path).fileName());
        return true;
    }
    bool OpenSessionObject(const SessionRef &) override
    {
        objSession = SessionRef::create();
        return true;
    }
    void SaveSessionData(const QString &path) override
    {
        // QSaveFile writes to a temporary file beside the target and puts it in place on commit. A
        // missing folder therefore fails at open, and an existing file stays whole until the new
        // text is complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw automation::AutomationError(75, QStringLiteral("Path/File access error"));
        // The counter rises only after a successful open, so a refused path uses up no number, and
        // the text in a file tells which save wrote it.
        file.write("shown text " + QByteArray::number(++saves));
        // QSaveFile reports an earlier failed write here too, so the result of write needs no
        // check of its own.
        if (!file.commit())
            throw automation::AutomationError(75, QStringLiteral("Path/File access error"));
    }
    int saves = 0;
};

// Gives empty bytes for a file that cannot be opened, so a comparison with expected text fails
// cleanly instead of stopping the test.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real main window; session windows are FileSessionDocuments, the chart is the real one.
class ShellDocumentsTest : public ::testing::Test
{
protected:
    // The body runs after all members exist, the main window included, so these hooks are in place
    // before a test opens its first document. Documents of type 4 become FileSessionDocuments;
    // type 6, the chart, is left alone. The URL handlers send web addresses to the recorder, so no
    // browser starts.
    ShellDocumentsTest()
    {
        documentServices().factories[4] = [this] { return new FileSessionDocument(log); };
        documentServices().updateRecentSessionList = [this](const QString &path) { recent.append(path); };
        documentServices().openQuickConnectSession = [this](qint32 method, const QString &target) {
            quick.append(QStringLiteral("%1 %2").arg(method).arg(target));
        };
        documentServices().refreshTreeviewFonts = [this] { ++treeRefreshes; };
        window.show();
        QDesktopServices::setUrlHandler("http", &urls, "open");
        QDesktopServices::setUrlHandler("https", &urls, "open");
    }
    // Runs while the members still exist, so Qt lets go of the URL recorder before it is
    // destroyed. The preferences and the environment variable belong to the process and would
    // carry over into the next test.
    ~ShellDocumentsTest() override
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
        objPreferences = clsProgramPreferences();
        qunsetenv("ZELMOR_SHARE_DIR");
    }

    // Makes an empty file and the folders above it. Opening for writing truncates, so calling it
    // again for the same name empties the file.
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    qint32 openedCount() const { return DocumentRegistry.Count(); }
    // Opens a session file and shows its window.
    qint32 openSession(const QString &name)
    {
        // LastDocumentID is taken for the window just opened, so the name must be one that is not
        // open yet and the session limit must not be reached. Show and SetFocus then make it the
        // active window.
        OpenDocumentFile(file(name));
        DocumentWindows(LastDocumentID)->Show();
        DocumentWindows(LastDocumentID)->SetFocus();
        return LastDocumentID;
    }
    qint32 openChart()
    {
        // Goes straight to the registry and not through OpenDocumentFile, so the chart needs no
        // path.
        const qint32 id = DocumentRegistry.Add(6);
        DocumentWindows(id)->Show();
        DocumentWindows(id)->SetFocus();
        return id;
    }
    qint32 activeId() const
    {
        // Gives 0 both when no window is active and when the active one is no document.
        IDocumentWindow *doc = documentOf(window.mdiArea()->activeSubWindow());
        return doc ? doc->DocumentID : 0;
    }
    // Runs the event loop until the condition holds, for five seconds at most, and returns as soon
    // as it does. False means the time ran out.
    static bool settle(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }

    // Members are destroyed in reverse order: the main window goes before the lists its documents
    // and hooks write to, and the registry reset goes last. Keep this order when adding members.
    DocumentRegistryReset reset;
    QTemporaryDir dir;
    QStringList log, recent, quick;
    int treeRefreshes = 0;
    frmMain window;
    UrlRecorder urls;
    ui::ScriptedPrompts prompts;
};

TEST_F(ShellDocumentsTest, TwentySessionWindowsAtMost)
{
    for (int i = 1; i <= 20; ++i)
        openSession(QStringLiteral("s%1.ztf").arg(i));
    ASSERT_EQ(openedCount(), 20);
    EXPECT_TRUE(prompts.shown().isEmpty());

    SessionRef session = SessionRef::create();
    // The second attempt names a file that is already open. It is refused like the others, so at
    // the limit the check comes before the search for an existing window.
    const std::function<void()> attempts[] = {
        [&] { OpenDocumentFile(file("s21.ztf")); },
        [&] { OpenDocumentFile(dir.filePath("s1.ztf")); },
        [&] { OpenSessionWindow(session); },
    };
    for (const auto &attempt : attempts) {
        // Clears the box of the attempt before, so that exactly one box must come from this one.
        prompts.clear();
        attempt();
        EXPECT_EQ(openedCount(), 20);
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.lastMessage().title, "Warning:");
        EXPECT_EQ(prompts.lastMessage().style, ui::vbOKOnly | ui::vbExclamation);
        EXPECT_EQ(prompts.lastMessage().text, "Maximum number of session open simultaneously is 20\r\n\r\n"
                                              "Please close other sessions before opening any additional.");
    }

    // 19 sessions and the chart: the 20th session opens.
    DocumentWindows(3)->CloseMe();
    ASSERT_TRUE(settle([] { return DocumentWindows(3) == nullptr; }));
    openChart();
    prompts.clear();
    OpenSessionWindow(session);
    // Twenty sessions less one, plus the chart, plus the new session make 21 documents. The limit
    // counts session windows only, not all entries of the registry.
    EXPECT_EQ(openedCount(), 21);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(DocumentWindows.session(LastDocumentID).objSession, session);
}

TEST_F(ShellDocumentsTest, TheSamePathBringsItsWindowForward)
{
    // The folder has to exist for "sub/.." to lead anywhere in the file system; with it,
    // "sub/../lab.ztf" is a second spelling of the same file.
    QDir(dir.path()).mkdir("sub");
    objPreferences.AutoResize = 1;
    QList<qint32> arranged;
    // Records the request in place of moving windows. With AutoResize at 1, each of the two opens
    // below asks once with 1, which gives {1, 1}.
    documentServices().arrange = [&](qint32 a) { arranged.append(a); };

    const qint32 lab = openSession("lab.ztf");
    const qint32 other = openSession("other.ztf");
    EXPECT_EQ(recent, (QStringList{dir.filePath("lab.ztf"), dir.filePath("other.ztf")}));
    EXPECT_EQ(objPreferences.LastSessionFile, dir.filePath("other.ztf"));
    EXPECT_EQ(arranged, (QList<qint32>{1, 1}));
    EXPECT_EQ(activeId(), other);
    EXPECT_TRUE(IsSessionFileOpen(dir.filePath("sub/../lab.ztf")));

    // Emptied, and LastSessionFile set to a marker, so that any trace of a second opening would
    // show: bringing a window forward must touch none of the three.
    recent.clear();
    arranged.clear();
    objPreferences.LastSessionFile = "before";
    OpenDocumentFile(dir.filePath("sub/../lab.ztf"));
    EXPECT_EQ(activeId(), lab);
    EXPECT_EQ(openedCount(), 2);
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_EQ(objPreferences.LastSessionFile, "before");
    EXPECT_TRUE(arranged.isEmpty());

    // Another letter case is another file, and no session file by its ending.
    OpenDocumentFile(dir.filePath("LAB.ZTF"));
    EXPECT_EQ(openedCount(), 2);
    EXPECT_TRUE(recent.isEmpty());
    // The path is still remembered and the windows are still arranged although no window came of
    // it; only the recent list and the registry stay as they were.
    EXPECT_EQ(objPreferences.LastSessionFile, dir.filePath("LAB.ZTF"));
    EXPECT_EQ(arranged, QList<qint32>{1});
    EXPECT_FALSE(IsSessionFileOpen(dir.filePath("LAB.ZTF")));

    CloseSessionFile(dir.filePath("lab.ztf"));
    ASSERT_TRUE(settle([&] { return DocumentWindows(lab) == nullptr; }));
    EXPECT_NE(DocumentWindows(other), nullptr);
}

TEST_F(ShellDocumentsTest, NextAndPreviousGoRoundTheWindows)
{
    // The windows are opened in the order a, b, c, and the steps follow that order. Next from c
    // wraps to a and previous from a wraps to c; the whole walk is c, a, c, b, a, b.
    const qint32 a = openSession("a.ztf"), b = openSession("b.ztf"), c = openChart();
    ASSERT_EQ(activeId(), c);
    ActivateNextDocument();
    EXPECT_EQ(activeId(), a);
    ActivatePreviousDocument();
    EXPECT_EQ(activeId(), c);
    ActivatePreviousDocument();
    EXPECT_EQ(activeId(), b);
    ActivatePreviousDocument();
    EXPECT_EQ(activeId(), a);
    ActivateNextDocument();
    EXPECT_EQ(activeId(), b);

    // The steps start from CurrentDocID, not from the active subwindow: with 0 there is no
    // starting point, and b stays active through both calls.
    DocumentRegistry.CurrentDocID = 0;
    ActivateNextDocument();
    ActivatePreviousDocument();
    EXPECT_EQ(activeId(), b);
}

TEST_F(ShellDocumentsTest, CloseAllDocumentsPassesOverAWindowClosedMeanwhile)
{
    const qint32 a = openSession("a.ztf");
    openSession("b.ztf");
    openChart();
    int ended = 0;
    CloseAllDocuments([&] { ++ended; });
    // The call returns with all three windows still open and only the flag set; the closing itself
    // needs the event loop. That gap lets the test close one window by hand before its turn comes.
    EXPECT_TRUE(ClosingAllDocuments());
    EXPECT_EQ(openedCount(), 3);
    DocumentWindows(a)->subWindow()->close();
    ASSERT_TRUE(settle([&] { return ended > 0; }));
    EXPECT_EQ(openedCount(), 0);
    EXPECT_EQ(AsciiChartDocumentID, -1);
    // Only a lower bound, since how often the tree is refreshed during the closing is not fixed.
    EXPECT_GE(treeRefreshes, 1);
    EXPECT_FALSE(ClosingAllDocuments());
    // Leaves time for a second callback to arrive, so that the count of 1 below means once and not
    // merely once so far.
    QTest::qWait(50);
    EXPECT_EQ(ended, 1);

    // With nothing open it still reports its end.
    CloseAllDocuments([&] { ++ended; });
    ASSERT_TRUE(settle([&] { return ended == 2; }));
}

TEST_F(ShellDocumentsTest, Arrangements)
{
    const qint32 ids[] = {openSession("a.ztf"), openSession("b.ztf"), openSession("c.ztf")};
    const QRect area = window.mdiArea()->viewport()->rect();
    auto geometries = [&] {
        // Lists the windows in the order they were opened, whatever their stacking order, so g[i]
        // belongs to ids[i].
        QList<QRect> g;
        for (qint32 id : ids)
            g.append(DocumentWindows(id)->subWindow()->geometry());
        return g;
    };

    // Modes 1 to 4 stand for themselves, while 5 takes the last known one: {5, 2, 2} must give
    // columns as {2, 0, 2} does.
    struct Case {
        qint16 autoResize, lastKnown;
        int expected; // 1 rows, 2 columns, 3 cascade, 4 maximized
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 2, 2}, {5, 1, 1}, {5, 4, 4}};
    for (const Case &c : cases) {
        // Puts both inputs in one number for the failure message: AutoResize 5 with
        // LastKnownResize 2 reads 52.
        SCOPED_TRACE(c.autoResize * 10 + c.lastKnown);
        // Back to the normal state first, since a case that maximized a window would otherwise
        // pass its geometry on to the next.
        for (qint32 id : ids)
            DocumentWindows(id)->setWindowState(0);
        objPreferences.AutoResize = c.autoResize;
        objPreferences.LastKnownResize = c.lastKnown;
        const QList<QRect> before = geometries();
        ApplyAutoResize(ids[1]);
        const QList<QRect> g = geometries();
        if (c.expected == 1 || c.expected == 2) {
            for (int i = 0; i < 3; ++i) {
                if (c.expected == 1) {
                    EXPECT_EQ(g[i].left(), 0);
                    EXPECT_EQ(g[i].width(), area.width());
                    // QRect::bottom is top plus height minus one, hence the added 1: a window of
                    // height 100 at 0 has its bottom at 99, and the next starts at 100. The check
                    // of the last edge further down makes sure that the three fill the area even
                    // when its size does not divide by three.
                    EXPECT_EQ(g[i].top(), i == 0 ? 0 : g[i - 1].bottom() + 1);
                } else {
                    EXPECT_EQ(g[i].top(), 0);
                    EXPECT_EQ(g[i].height(), area.height());
                    EXPECT_EQ(g[i].left(), i == 0 ? 0 : g[i - 1].right() + 1);
                }
            }
            EXPECT_EQ(c.expected == 1 ? g[2].bottom() : g[2].right(),
                      (c.expected == 1 ? area.height() : area.width()) - 1);
        } else if (c.expected == 3) {
            // Cascaded: each window keeps its size where it lies inside the area from its
            // place (and is made smaller where it would leave it), a step down and right of the
            // one before.
            for (int i = 0; i < 3; ++i) {
                // The room from the window's corner to the far edges of the area: in an area 800
                // wide, right is 799, so a window at x 60 has 740 left and one 900 wide shrinks to
                // 740. The minimum size is applied last and wins even where it sticks out of the
                // area.
                const QSize room(area.right() + 1 - g[i].x(), area.bottom() + 1 - g[i].y());
                const QSize least = DocumentWindows(ids[i])->subWindow()->minimumSizeHint();
                EXPECT_EQ(g[i].size(), before[i].size().boundedTo(room).expandedTo(least));
            }
            for (int i = 1; i < 3; ++i) {
                EXPECT_GT(g[i].left(), g[i - 1].left());
                EXPECT_GT(g[i].top(), g[i - 1].top());
            }
        } else {
            // Only the window passed to ApplyAutoResize is checked, as the others lie behind it.
            EXPECT_EQ(DocumentWindows(ids[1])->WindowState(), 2);
        }
    }
    // Nothing for 0 or a repeated 5.
    for (const qint16 last : {qint16(0), qint16(5)}) {
        DocumentWindows(ids[1])->setWindowState(0);
        objPreferences.AutoResize = 5;
        objPreferences.LastKnownResize = last;
        const QList<QRect> before = geometries();
        ApplyAutoResize(ids[1]);
        EXPECT_EQ(geometries(), before);
    }
}

TEST_F(ShellDocumentsTest, SavingTheDisplayedText)
{
    const qint32 id = openSession("lab.ztf");
    // The cast holds because the fixture's factory makes every session window a
    // FileSessionDocument.
    auto &session = static_cast<FileSessionDocument &>(DocumentWindows.session(id));
    const QString target = dir.filePath("saved.txt");

    prompts.answerFile(target);
    SaveDocument(id, false);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].kind, "save");
    EXPECT_EQ(prompts.shown()[0].title, "Save document... lab.ztf");
    EXPECT_EQ(bytesOf(target), "shown text 1");
    // The first save ties the document to the chosen file. From then on a plain save writes there
    // without asking, which the next step shows by "shown text 2" in the same file.
    EXPECT_TRUE(session.IsFile);

    prompts.clear();
    SaveDocument(id, false);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(bytesOf(target), "shown text 2");

    // Save as over an existing file: No, then Cancel in the dialog, change nothing.
    const QString existing = dir.filePath("existing.txt");
    // The copy holds "shown text 2", so "shown text 3" later proves that the file was replaced.
    QFile::copy(target, existing);
    prompts.answerFile(existing);
    prompts.answerMessage(ui::vbNo);
    SaveDocument(id, true);
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.lastMessage().title, "Overwrite");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbYesNo | ui::vbQuestion);
    EXPECT_EQ(prompts.lastMessage().text, existing + " Already exists.\nDo you want to replace it?");
    // The one file answer was used up by the call before, so this dialog ends without a path.
    // Neither attempt may write or change DataFile.
    SaveDocument(id, true);
    EXPECT_EQ(session.DataFile, target);
    EXPECT_EQ(session.saves, 2);

    // Yes replaces it.
    prompts.answerFile(existing);
    prompts.answerMessage(ui::vbYes);
    SaveDocumentAs(id);
    EXPECT_EQ(bytesOf(existing), "shown text 3");
    EXPECT_EQ(session.DataFile, existing);

    // A folder that cannot be written.
    prompts.clear();
    prompts.answerFile(dir.filePath("no such folder/x.txt"));
    SaveDocumentAs(id);
    EXPECT_EQ(prompts.lastMessage().title, "Error: 75");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical);
    EXPECT_EQ(prompts.lastMessage().text, "Error: 75\nPath/File access error");

    // On a document that is no session window it raises to the caller.
    const qint32 chart = openChart();
    EXPECT_THROW(SaveDocument(chart, false), automation::AutomationError);
}

TEST_F(ShellDocumentsTest, CommandLineItems)
{
    const QString spaced = file("my sessions/lab 1.ztf");
    // The item is passed by reference and loses its quotes in place, so the caller sees the bare
    // path afterwards.
    QString item = "\"" + spaced + "\"";
    EXPECT_TRUE(OpenCommandLineItem(item));
    EXPECT_EQ(item, spaced);
    EXPECT_TRUE(IsSessionFileOpen(spaced));

    // Leading blanks and capitals must not hide a web address. QUrl keeps the scheme in lower
    // case, so the first one also reaches the handler registered for http.
    for (const QString &web : {QStringLiteral("  HTTP://x"), QStringLiteral("https://x")}) {
        QString text = web;
        EXPECT_TRUE(OpenCommandLineItem(text));
    }
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl("http://x"), QUrl("https://x")}));
    EXPECT_TRUE(prompts.shown().isEmpty());

    QString bad = "http:nothing";
    // Counts as handled although nothing opens: the scheme without the slashes brings a box
    // instead of falling through to the host name case.
    EXPECT_TRUE(OpenCommandLineItem(bad));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Zelmor");
    EXPECT_EQ(urls.opened.size(), 2);

    QString host = "router1";
    EXPECT_TRUE(OpenCommandLineItem(host));
    // A plain word is taken as a host and handed to the quick connect hook with method 0, which
    // the fixture writes as "0 router1". The hook opens nothing, so the only document is still the
    // session from the first item.
    EXPECT_EQ(quick, QStringList{"0 router1"});
    EXPECT_EQ(openedCount(), 1);
}

TEST_F(ShellDocumentsTest, ChartFiles)
{
    QTemporaryDir share;
    // Points the program to a folder the test fills itself. The fixture's destructor unsets the
    // variable too, in case an assertion ends the test early.
    qputenv("ZELMOR_SHARE_DIR", QFile::encodeName(share.path()));

    // Only the text chart.
    QFile text(share.filePath("ASCII.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("65 A\r\n");
    // Closed before the chart opens, so that the buffered text is on disk when the chart reads it.
    text.close();
    const qint32 first = openChart();
    auto *chart = dynamic_cast<frmASCIIChart *>(DocumentWindows(first));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->sessionFile, share.filePath("ASCII.txt"));
    EXPECT_EQ(chart->SessionName, "ASCII Chart");
    EXPECT_TRUE(chart->WB()->toPlainText().contains("65 A"));
    EXPECT_EQ(chart->Caption(), "ASCII Chart");
    EXPECT_TRUE(prompts.shown().isEmpty());
    chart->RT_FIND();
    EXPECT_EQ(chart->focusWidget(), chart->WB());

    // Activating it turns the session menus off; Escape unloads it. (The menus it turns off
    // are added here where the main bar does not carry them yet.)
    for (const auto &[band, kind, keys] :
         {std::tuple{"Menu", CommandBand::MenuBar, QStringList{"mnuSession"}},
          std::tuple{"popSession", CommandBand::Popup, QStringList{"connection"}},
          std::tuple{"popDataType", CommandBand::Popup, QStringList{"groupbytes"}},
          std::tuple{"popConnection", CommandBand::Popup, QStringList{"connect", "disconnect", "autoreconnect"}}}) {
        CommandBand *found = nullptr;
        // Looking up an unknown band raises an error, which here only means that the band has to
        // be added. Tools are added only where their key is missing, so bands the window already
        // has keep theirs.
        try {
            found = window.abMenu()->band(band);
        } catch (const automation::AutomationError &) {
            found = window.abMenu()->addBand(band, kind);
        }
        for (const QString &key : keys) {
            if (!found->tools().contains(key))
                found->tools().add(key, key);
        }
    }
    // The session window takes the activation away from the chart first, so that SetFocus on the
    // next line is a real change back to it.
    DocumentWindows(openSession("lab.ztf"))->CloseMe();
    chart->SetFocus();
    EXPECT_EQ(AsciiChartDocumentID, first);
    EXPECT_FALSE(window.abMenu()->tool("Menu", "mnuSession")->enabled());
    EXPECT_FALSE(window.abMenu()->tool("popSession", "connection")->visible());
    // The key goes to the text view inside the chart, since that is where the keyboard focus lies.
    QTest::keyClick(chart->WB(), Qt::Key_Escape);
    ASSERT_TRUE(settle([&] { return DocumentWindows(first) == nullptr; }));
    EXPECT_EQ(AsciiChartDocumentID, -1);

    // Neither file: the box, and an empty chart.
    QFile::remove(share.filePath("ASCII.txt"));
    const qint32 second = openChart();
    ASSERT_EQ(prompts.shown().size(), 1);
    // With neither file present the box names the page, not the text file that serves when the
    // page is missing.
    EXPECT_EQ(prompts.lastMessage().text, share.path() + "/ASCII.htm file not found.");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbOKOnly);
    EXPECT_EQ(prompts.lastMessage().title, "Zelmor");
    chart = dynamic_cast<frmASCIIChart *>(DocumentWindows(second));
    EXPECT_TRUE(chart->WB()->toPlainText().isEmpty());
    EXPECT_TRUE(chart->sessionFile.isEmpty());
    EXPECT_TRUE(chart->SessionName.isEmpty());
    chart->CloseMe();

    // The page the program ships.
    qunsetenv("ZELMOR_SHARE_DIR");
    prompts.clear();
    chart = dynamic_cast<frmASCIIChart *>(DocumentWindows(openChart()));
    EXPECT_TRUE(chart->sessionFile.endsWith("/ASCII.htm"));
    EXPECT_TRUE(prompts.shown().isEmpty());
    const QString page = chart->WB()->toPlainText();
    // Entries from different parts of the table show that the whole page was loaded; the last one
    // lies outside ASCII, so it also shows that the page's encoding was read correctly.
    for (const QString &entry : {QStringLiteral("Carriage Return"), QStringLiteral("Escape"), QStringLiteral("377"),
                                 QStringLiteral("\u00ff")})
        EXPECT_TRUE(page.contains(entry)) << entry.toStdString();
}

TEST_F(ShellDocumentsTest, AboutBox)
{
    // A fixed version makes the label predictable; it is reset near the end so that it does not
    // reach other tests.
    setProgramVersion({2, 5, 31});
    objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
    objRegistry->SettingSet(QString(), "HomepageAddress", automation::Variant(QStringLiteral("https://zelmor.example/")));
    {
        frmAbout box;
        EXPECT_EQ(box.windowTitle(), " About");
        EXPECT_EQ(box.lblName->text(), "Zelmor Terminal Emulator");
        EXPECT_EQ(box.lblVersion->text(), "Version 2.5.31");
        EXPECT_EQ(box.cmdOK->text(), "&OK");
        EXPECT_EQ(box.parentWidget(), nullptr);
        EXPECT_TRUE(box.isModal());
        box.show();
        // A widget counts as visible only while its window is shown, so the box is shown first.
        // Without that, the later check that the link is hidden would pass for the wrong reason.
        EXPECT_TRUE(box.linkHomepage->isVisible());
        QTest::mouseClick(box.linkHomepage, Qt::LeftButton);
        QTest::mouseClick(box.imageLogo, Qt::LeftButton);
        // The link and the logo each open the address once, hence two equal entries.
        EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl("https://zelmor.example/"), QUrl("https://zelmor.example/")}));
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
        box.show();
        QTest::mouseClick(box.cmdOK, Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
        // Escape left the result at rejected, so accepted can only come from the OK button.
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    // A refused address shows the error box; none set shows no link.
    objRegistry->SettingSet(QString(), "HomepageAddress", automation::Variant(QStringLiteral("file:///bin/sh")));
    {
        frmAbout box;
        box.show();
        QTest::mouseClick(box.linkHomepage, Qt::LeftButton);
        EXPECT_EQ(prompts.lastMessage().title, "Error!");
        EXPECT_TRUE(prompts.lastMessage().text.startsWith("Error Encountered !\r\r"));
    }
    objRegistry->SettingSet(QString(), "HomepageAddress", automation::Variant(QString()));
    {
        frmAbout box;
        box.show();
        EXPECT_FALSE(box.linkHomepage->isVisible());
    }
    prompts.clear();
    OpenHomepage();
    EXPECT_EQ(prompts.lastMessage().text, "No home page address is set.");
    // Still the two addresses from the first box: neither the refused address nor the empty one
    // reached the handler.
    EXPECT_EQ(urls.opened.size(), 2);
    // Without a test's version the box says the version the program writes into its files.
    resetProgramVersion();
    frmAbout box;
    EXPECT_EQ(box.lblVersion->text(), "Version " + DocumentFileHeader::versionText());
}

} // namespace

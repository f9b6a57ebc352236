/*
 * Checks that the document registry, the status bar and the View menu keep in step with the MDI
 * area as document windows are opened, activated, closed or deleted. Fake documents, made by
 * factories the fixture puts in, write the calls they get into one shared log, which a test
 * compares entry by entry. The registry, the document services and the preferences are global, so
 * the factories must be in place before the first document is opened.
 */
#include "tests/documents/FakeDocuments.h"

#include "documents/DocumentSubWindow.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The main window with two session documents and the ASCII chart open and shown.
class DocumentWindowsTest : public ::testing::Test
{
protected:
    DocumentWindowsTest()
    {
        documentServices().factories[4] = [this] { return new FakeSessionDocument(log); };
        documentServices().factories[6] = [this] { return new FakeChartDocument(log); };
        window.show();
        // Read before any document opens, because activating one replaces this caption.
        welcome = status();
        first = openShown(4);
        second = openShown(4);
        chart = openShown(6);
        DocumentWindows.session(first).objSession->sHost = QStringLiteral("alpha");
        DocumentWindows.session(first).objSession->lPort = 23;
    }
    // AutoResize lives in the global preferences; resetting it here also covers a test that ends
    // early on a failed ASSERT.
    ~DocumentWindowsTest() override { objPreferences.AutoResize = 0; }

    qint32 openShown(qint32 type)
    {
        const qint32 id = DocumentRegistry.Add(type);
        EXPECT_FALSE(sub(id)->isVisible());
        EXPECT_NE(DocumentRegistry.CurrentDocID, id);
        DocumentWindows(id)->Show();
        return id;
    }
    QMdiSubWindow *sub(qint32 id) { return DocumentWindows(id)->subWindow(); }
    QString status() { return window.abMenu()->tool("StatusBar", "msgbar")->caption(); }

    // Members are destroyed in reverse order: the window goes first, while the log the fakes write
    // to and the registry reset still exist.
    DocumentRegistryReset reset;
    QStringList log;
    frmMain window;
    QString welcome;
    qint32 first = 0, second = 0, chart = 0;
};

TEST_F(DocumentWindowsTest, ActivationFollowsTheActiveSubWindow)
{
    EXPECT_EQ(welcome, "Welcome to Zelmor Terminal Emulator");
    window.mdiArea()->setActiveSubWindow(sub(first));
    EXPECT_EQ(DocumentRegistry.CurrentDocID, first);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, first);
    EXPECT_EQ(status(), "<TELNET alpha >");
    EXPECT_TRUE(DocumentWindows.session(first).HasFocus);

    // Checked beforehand, so the unchecked state below must come from activating the chart.
    // Clearing the log drops the calls made while the windows opened.
    window.abMenu()->tool("popView", "highlight")->setChecked(true);
    log.clear();
    DocumentWindows(chart)->SetFocus();
    EXPECT_EQ(DocumentRegistry.CurrentDocID, chart);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, -1);
    EXPECT_EQ(AsciiChartDocumentID, chart);
    EXPECT_EQ(status(), "ASCII Chart");
    EXPECT_EQ(log, (QStringList{"chart: RT_HIGHLIGHT -1", "chart: RT_LINENUMBER -1", "chart: DC_SET_CONVERSION 11",
                                "chart: CONNECTION_STATE 3"}));
    EXPECT_FALSE(window.abMenu()->tool("popView", "highlight")->checked());

    // Its fixed answers, and no session members.
    IDocumentWindow &doc = *DocumentWindows(chart);
    EXPECT_EQ(doc.DC_SET_CONVERSION(3), 11);
    EXPECT_EQ(doc.CONNECTION_STATE(1), 4);
    EXPECT_FALSE(doc.RT_LINENUMBER(1));
    try {
        sessionOf(doc);
        ADD_FAILURE() << "a session member of the chart";
    } catch (const automation::AutomationError &e) {
        EXPECT_EQ(e.number(), 438);
    }
}

TEST_F(DocumentWindowsTest, ClosingTheActiveSessionLeavesTheNextActiveDocumentCurrent)
{
    objPreferences.AutoResize = 1;
    QList<qint32> arranged;
    documentServices().applyAutoResize = [&](qint32 id) { arranged.append(id); };
    // Each close should give one timer tick: second, first and chart make the 3 counted at the
    // end. Waiting after each close keeps their ticks apart.
    QSignalSpy ticks(window.tmrAutoResize(), &QTimer::timeout);

    window.mdiArea()->setActiveSubWindow(sub(second));
    ASSERT_EQ(DocumentRegistry.CurrentDocID, second);
    DocumentWindows(second)->subWindow()->close();
    const qint32 next = DocumentRegistry.CurrentDocID;
    // Which of the remaining windows becomes active is left open; the registry only has to name
    // the same one as the MDI area.
    EXPECT_TRUE(next == first || next == chart) << next;
    EXPECT_EQ(documentOf(window.mdiArea()->activeSubWindow())->DocumentID, next);
    EXPECT_EQ(DocumentWindows(second), nullptr);
    EXPECT_EQ(DocumentRegistry.GetCollectionIndex(second), -1);
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(arranged, QList<qint32>{next});

    // The chart's unload: its id goes to -1, ActiveTerminalSession stays.
    DocumentWindows(first)->subWindow()->close();
    ASSERT_TRUE(ticks.wait(2000));
    DocumentRegistry.ActiveTerminalSession = 7;
    DocumentWindows(chart)->CloseMe();
    EXPECT_EQ(AsciiChartDocumentID, -1);
    EXPECT_EQ(DocumentRegistry.CurrentDocID, 0);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, 7);
    EXPECT_EQ(DocumentRegistry.Count(), 0);
    EXPECT_EQ(status(), "");
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(ticks.size(), 3);
}

TEST_F(DocumentWindowsTest, AWindowDeletedBehindTheRegistryReadsAsEmpty)
{
    // Deleting the sub-window skips the close path used above, and the lookup still has to give
    // null. IsValidDocument reports the lost window by throwing, not by returning false.
    delete sub(second);
    EXPECT_EQ(DocumentWindows(second), nullptr);
    EXPECT_THROW(IsValidDocument(second), automation::AutomationError);
    EXPECT_TRUE(IsValidDocument(first));
    // Its slot is taken again by the next document.
    EXPECT_EQ(openShown(4), second);
}

} // namespace

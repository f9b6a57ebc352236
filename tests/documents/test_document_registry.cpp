/*
 * Drives the global document registry through opening, closing, activation and bad input. A
 * document's ID is its slot, and the lowest free slot is used again; its record sits in a separate
 * list, in opening order, with positions counted from 1. The fixture installs factories for types
 * 4 and 6, so that Add creates logging documents, and counts the refreshes the registry asks for.
 * The tests compare slots, records and counts after each change, the last one against a simple
 * model.
 */
#include "tests/documents/FakeDocuments.h"

#include "documents/DocumentSubWindow.h"
#include "documents/cSessionID.h"
#include "platform/automation/AutomationError.h"
#include "tests/platform/automation/AutomationTestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using automation::AutomationError;

namespace {

using automation::test::errorOf;

class DocumentRegistryTest : public ::testing::Test
{
protected:
    // The lambdas capture this fixture; the reset member replaces the services when the fixture
    // goes, so the lambdas do not stay behind in the global object.
    DocumentRegistryTest()
    {
        documentServices().factories[4] = [this] { return new FakeSessionDocument(log); };
        documentServices().factories[6] = [this] { return new FakeChartDocument(log); };
        documentServices().refreshTreeviewFonts = [this] { ++refreshes; };
    }

    qint32 open(qint32 type = 4) { return DocumentRegistry.Add(type); }
    // Goes through the sub-window, so the document's Form_Unload runs and takes its record out.
    void close(qint32 id) { DocumentWindows(id)->subWindow()->close(); }
    std::vector<qint32> recordIds() const
    {
        std::vector<qint32> ids;
        for (qint32 p = 1; p <= DocumentRegistry.Count(); ++p)
            ids.push_back(DocumentRegistry.Item(p).SessionID);
        return ids;
    }

    // Members are built before the constructor's body runs, so this reset happens first and does
    // not wipe the factories installed there.
    DocumentRegistryReset reset;
    QStringList log;
    int refreshes = 0;
};

TEST_F(DocumentRegistryTest, SlotsAreReusedLowestFirstAndRecordsKeepOpeningOrder)
{
    EXPECT_EQ(DocumentWindows.UBound(), 0);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(DocumentWindows.UBound(), 1);
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(open(), 3);

    close(2);
    EXPECT_EQ(DocumentWindows(2), nullptr);
    EXPECT_EQ(recordIds(), (std::vector<qint32>{1, 3}));
    // Three openings and one closing give a single refresh: it comes from the removal, not from
    // Add.
    EXPECT_EQ(refreshes, 1);

    EXPECT_EQ(open(), 2);
    // The new document takes free slot 2, but its record goes to the end, so ID 2 is found at
    // position 3.
    EXPECT_EQ(recordIds(), (std::vector<qint32>{1, 3, 2}));
    EXPECT_EQ(DocumentRegistry.GetCollectionIndex(2), 3);
    EXPECT_EQ(DocumentRegistry.Item(3).SessionIndex, 3);
    EXPECT_EQ(DocumentRegistry.Item(3).SessionType, 4);
    EXPECT_FALSE(DocumentRegistry.Item(3).SessionCreated.isEmpty());
    EXPECT_EQ(DocumentRegistry.GetCollectionIndex(9), -1);

    for (qint32 id : {1, 2, 3})
        close(id);
    EXPECT_EQ(DocumentRegistry.Count(), 0);
    EXPECT_EQ(DocumentRegistry.CurrentDocID, 0);
    EXPECT_EQ(open(), 1);
    // The upper bound does not shrink: three slots were in use at once, so it stays 3 although
    // only slot 1 is open now.
    EXPECT_EQ(DocumentWindows.UBound(), 3);
}

TEST_F(DocumentRegistryTest, AddLoadsTheWindowBeforeSettingItsTypeTagAndId)
{
    // The local area deletes its sub-windows at the end of the test body, before the fixture's
    // reset runs, which then finds those slots empty.
    QMdiArea area;
    documentServices().mdiArea = &area;
    const qint32 session = open(4);
    const qint32 chart = open(6);

    auto *fake = dynamic_cast<FakeSessionDocument *>(DocumentWindows(session));
    ASSERT_NE(fake, nullptr);
    // ID 0, type 0 and an empty tag show that the constructor ran before Add filled in these
    // fields.
    EXPECT_EQ(fake->loadSaw, "0/0/");
    EXPECT_EQ(fake->tType, 4);
    EXPECT_EQ(fake->Tag(), "1");
    EXPECT_EQ(fake->DocumentID, 1);
    EXPECT_EQ(fake->Caption(), "Terminal");
    EXPECT_EQ(DocumentWindows(chart)->Caption(), "ASCII Chart");
    EXPECT_EQ(DocumentWindows(chart)->tType, 6);

    // In the area, not shown until the caller shows it.
    ASSERT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(fake->subWindow()->mdiArea(), &area);
    // The area itself is never shown, so isVisible would be false before and after Show.
    // isVisibleTo asks whether the window would appear if the area did.
    EXPECT_FALSE(fake->subWindow()->isVisibleTo(&area));
    fake->Show();
    EXPECT_TRUE(fake->subWindow()->isVisibleTo(&area));
}

TEST_F(DocumentRegistryTest, ADocumentClosingItsOwnWidgetClosesItsSubWindowOnTheNextTurn)
{
    const qint32 id = open();
    // The spy has to be attached before the close, or it could miss the signal.
    QSignalSpy gone(DocumentWindows(id)->subWindow(), &QObject::destroyed);
    // The widget refuses its own close and leaves the closing of the sub-window to the event loop,
    // so the record is still there on the next line.
    EXPECT_FALSE(DocumentWindows(id)->documentWidget()->close());
    EXPECT_EQ(DocumentRegistry.Count(), 1);
    // Runs the event loop until the sub-window is destroyed; 2000 milliseconds is only the upper
    // limit.
    ASSERT_TRUE(gone.wait(2000));
    EXPECT_EQ(log, QStringList{"1: unload"});
    EXPECT_EQ(DocumentRegistry.Count(), 0);
}

TEST_F(DocumentRegistryTest, BadPositionsTypesAndEmptySlots)
{
    // A type without a window opens nothing.
    EXPECT_EQ(open(5), 0);
    EXPECT_EQ(DocumentRegistry.Count(), 0);
    EXPECT_EQ(open(), 1);

    // With one record open, position 1 is the only valid one; the checks try one above and one
    // below it.
    EXPECT_EQ(errorOf([] { DocumentRegistry.Item(2); }), automation::Errors::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([] { DocumentRegistry.Item(0); }), automation::Errors::SubscriptOutOfRange);

    // Removing where no record is changes nothing but still refreshes the manager.
    DocumentRegistry.Remove(5);
    DocumentRegistry.Remove(-1);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(DocumentRegistry.Count(), 1);
    EXPECT_NE(DocumentWindows(1), nullptr);

    // A session member asked of the chart or of an empty slot.
    const qint32 chart = open(6);
    // The chart is a window but no session, so asking for its session side raises, both directly
    // and through the slot.
    EXPECT_EQ(errorOf([&] { sessionOf(*DocumentWindows(chart)); }), automation::Errors::NotSupported);
    EXPECT_EQ(errorOf([&] { DocumentWindows.session(chart); }), automation::Errors::NotSupported);
    EXPECT_NO_THROW(DocumentWindows.session(1));

    // A window destroyed behind the registry's back reads as empty.
    delete DocumentWindows(1)->subWindow();
    EXPECT_EQ(DocumentWindows(1), nullptr);
    EXPECT_EQ(errorOf([] { DocumentWindows.session(1); }), automation::Errors::NotSupported);
    // An empty slot within the range raises NotSupported; slot 7, above the bound of 2, raises
    // SubscriptOutOfRange instead.
    EXPECT_EQ(errorOf([] { IsValidDocument(1); }), automation::Errors::NotSupported);
    EXPECT_EQ(errorOf([] { DocumentWindows.window(7); }), automation::Errors::SubscriptOutOfRange);
    // A slot whose window has gone counts as free, so Add uses it again.
    EXPECT_EQ(open(), 1);
}

TEST_F(DocumentRegistryTest, IsValidDocumentReadsNoWindowForIdsBelowOne)
{
    DocumentRegistry.CurrentDocID = 0;
    EXPECT_FALSE(IsValidDocument());
    EXPECT_FALSE(IsValidDocument(0));
    EXPECT_FALSE(IsValidDocument(-3));
    const qint32 id = open();
    DocumentRegistry.CurrentDocID = id;
    EXPECT_TRUE(IsValidDocument());
    EXPECT_TRUE(IsValidDocument(open(6)));
    // The window is still open; changing its type alone is enough to make the document invalid.
    DocumentWindows(id)->tType = 2;
    EXPECT_FALSE(IsValidDocument(id));
}

TEST_F(DocumentRegistryTest, TheDebugWindowIsNoDocumentCommandsActOn)
{
    const qint32 chart = open(6);
    AsciiChartDocumentID = chart;
    DocumentRegistry.CurrentDocID = chart;
    // A value other than the expected -1, so that the change made by the activation shows.
    DocumentRegistry.ActiveTerminalSession = 3;
    NonSessionDocument debug(QStringLiteral("Debug Window"), false);
    debug.Form_Activate();
    EXPECT_EQ(DocumentRegistry.CurrentDocID, 0);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, -1);
    EXPECT_EQ(AsciiChartDocumentID, chart);
    EXPECT_FALSE(IsValidDocument());
    // It was never registered: its unload leaves the registry alone.
    debug.Form_Unload();
    // The chart's record is the one left, and no refresh was asked for, so the unload did not
    // reach Remove.
    EXPECT_EQ(DocumentRegistry.Count(), 1);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(DocumentRegistryTest, RandomOpensAndClosesKeepTheInvariants)
{
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(20261214);
    std::vector<qint32> opened; // the model: open ids in opening order
    qint32 highest = 0;
    for (int stepNo = 0; stepNo < 1000; ++stepNo) {
        // Remainders 0, 1 and 2 of 5 open a document, so on average three steps open for two that
        // close; an empty model has nothing to close and opens.
        if (opened.empty() || random() % 5 < 3) {
            // Searches the model for the lowest ID not in use: with 1 and 3 open the next one must
            // be 2.
            qint32 expected = 1;
            while (std::find(opened.begin(), opened.end(), expected) != opened.end())
                ++expected;
            ASSERT_EQ(open(random() % 2 ? 4 : 6), expected) << stepNo;
            opened.push_back(expected);
            // Not lowered when a document closes, because the registry's upper bound is expected
            // to stay at the highest slot ever used.
            highest = std::max(highest, expected);
        } else {
            const auto it = opened.begin() + qsizetype(random() % opened.size());
            close(*it);
            opened.erase(it);
        }
        // Compares the order too: the records must follow the order of opening, not the IDs.
        ASSERT_EQ(recordIds(), opened) << stepNo;
        ASSERT_EQ(DocumentWindows.UBound(), highest) << stepNo;
        for (qint32 id = 1; id <= highest; ++id) {
            const bool isOpen = std::find(opened.begin(), opened.end(), id) != opened.end();
            ASSERT_EQ(DocumentWindows(id) != nullptr, isOpen) << stepNo << " " << id;
            if (isOpen) {
                ASSERT_EQ(DocumentWindows(id)->DocumentID, id) << stepNo;
            }
        }
    }
}

} // namespace

// The status part on its own: a session core with recording ports, no session window.
#include "tests/session/support/PartCore.h"

#include "foundation/clsTimer.h"
#include "session/core/SessionCore.h"
#include "session/display/SessionStatus.h"


#include <gtest/gtest.h>

namespace {

class StatusPartTest : public ::testing::Test, protected PartCore
{
protected:
    SessionStatus status{core, ports, ports, ports, ports, ports, ports};
};

// Only switching the pause off reads what waited meanwhile, once.
TEST_F(StatusPartTest, PauseOffReadsWhatWaited)
{
    status.PAUSE_INCOMING_DATA(0);
    status.PAUSE_INCOMING_DATA(1);
    status.PAUSE_INCOMING_DATA(1);
    EXPECT_FALSE(ports.calls.contains("readWaitingData"));
    EXPECT_TRUE(status.PAUSE_INCOMING_DATA(3)); // a refresh leaves it on
    EXPECT_FALSE(ports.calls.contains("readWaitingData"));
    EXPECT_FALSE(status.PAUSE_INCOMING_DATA(2));
    EXPECT_EQ(ports.calls.count("readWaitingData"), 1);
}

// The paced-text icon shows while the send path holds text and its timer runs; a click
// drops that text.
TEST_F(StatusPartTest, WaitingTextIconFollowsTheSendPath)
{
    auto &pacing = core.stateForWrite().TransmissionTimer;
    pacing = std::make_unique<clsTimer>();
    pacing->setInterval(1000);
    pacing->setEnabled(true);
    EXPECT_FALSE(status.visibleIcons()[6]);
    ports.waiting = true;
    EXPECT_TRUE(status.visibleIcons()[6]);
    pacing->setEnabled(false);
    EXPECT_FALSE(status.visibleIcons()[6]);

    pacing->setEnabled(true);
    status.pictStatus_MouseDown(6, Qt::LeftButton);
    EXPECT_TRUE(ports.calls.contains("dropBacklog"));
    EXPECT_FALSE(pacing->Enabled());
}

// A click on an icon asks the part that keeps what it shows.
TEST_F(StatusPartTest, IconClicksReachTheirParts)
{
    const struct {
        int icon;
        const char *call;
    } cases[] = {
        {1, "PROMPT_PASS_MODE"},      // pass-through mode: the serial part's settings
        {5, "ResumeNewLineTracking"}, // tracking off: the display step
        {8, "RemoveKeyHook"},         // keyboard hooked: the terminal mode
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        ports.calls.clear();
        status.pictStatus_MouseDown(c.icon, Qt::LeftButton);
        EXPECT_TRUE(ports.calls.contains(c.call)) << ports.calls.join(", ").toStdString();
    }
}

} // namespace

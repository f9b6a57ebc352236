// The receive part on its own: a session core with recording ports, no session window.
#include "tests/session/support/PartCore.h"

#include "model/clsSession.h"
#include "session/core/LinkOrigin.h"
#include "session/core/SessionCore.h"
#include "session/datapath/SessionReceive.h"


#include <gtest/gtest.h>

namespace {

class ReceivePartTest : public ::testing::Test, protected PartCore
{
protected:
    SessionReceive receive{core, ports, ports, ports};
};

// What arrives goes to the raw log, the pass-through port (never back where it came from)
// and the display step; a pause holds the log and the display, not the pass-through port.
TEST_F(ReceivePartTest, ReceivedTextTakesItsRoads)
{
    const struct {
        const char *name;
        LinkOrigin::Source from;
        bool paused;
        bool lineFeeds;
        QByteArray logged, passed, displayed;
    } cases[] = {
        {"from the line", LinkOrigin::Main, false, false, "a\rb", "a\rb", "a\rb"},
        {"from the pass-through port", LinkOrigin::PassThrough, false, false, "a\rb", "", "a\rb"},
        {"paused", LinkOrigin::Main, true, false, "", "a\rb", ""},
        {"line feeds added", LinkOrigin::Main, false, true, "a\rb", "a\r\nb", "a\r\nb"},
    };
    session().bLogEnabled = true;
    session().LOGRaw = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ports.logged.clear();
        ports.passed.clear();
        ports.displayed.clear();
        core.stateForWrite().bPauseIncomingData = c.paused;
        session().AppendLineFeedToLineEnds = c.lineFeeds;
        LinkOrigin origin;
        origin.source = c.from;
        receive.ReceiveData("a\rb", origin);
        EXPECT_EQ(ports.logged.join(), c.logged);
        EXPECT_EQ(ports.passed.join(), c.passed);
        EXPECT_EQ(ports.displayed.join(), c.displayed);
    }
}

// Text that arrives while a text is being shown (a script's or the display's own doing)
// waits for it and follows it, in order.
TEST_F(ReceivePartTest, TextArrivingDuringTheDisplayFollowsIt)
{
    bool nested = false;
    ports.onDisplayed = [&](const QByteArray &text) {
        if (text == "first") {
            receive.ReceiveData("second", {});
            receive.ReceiveData("third", {});
            nested = ports.displayed.size() > 1;
        }
    };
    receive.ReceiveData("first", {});
    EXPECT_FALSE(nested);
    EXPECT_EQ(ports.displayed, (QList<QByteArray>{"first", "second", "third"}));
}

// Without a bound session nothing goes anywhere.
TEST_F(ReceivePartTest, NothingWithoutASession)
{
    document.objSession = SessionRef();
    receive.ReceiveData("lost", {});
    EXPECT_TRUE(ports.displayed.isEmpty());
    EXPECT_TRUE(ports.passed.isEmpty());
}

} // namespace

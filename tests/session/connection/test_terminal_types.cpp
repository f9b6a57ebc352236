// The terminal type a session announces to its host, against the host's terminfo.
#include "LineEndsFixture.h"

#include "model/TerminalTypes.h"
#include "tests/peers/PeerProcess.h"

#include <QRegularExpression>

// Every type the property sheet's list offers goes to the host as a name its terminfo knows
// ("infocmp" answers it), in whatever case it is written; a typed name that is no type of the
// list goes as it stands (terminfo names are case-sensitive, some have capitals). "none",
// the type of a session without emulation, names no terminal and is announced as it stands.
TEST(TerminalTypes, ListedTypesAreKnownToTerminfo)
{
    ASSERT_TRUE(reportedTerminalTypes().contains("ANSI")) << "the list keeps its text";
    for (const QString &listed : reportedTerminalTypes()) {
        SCOPED_TRACE(listed.toStdString());
        const QString announced = announcedTerminalType(listed);
        EXPECT_EQ(announcedTerminalType(listed.toUpper()), announced);
        EXPECT_EQ(announcedTerminalType(listed.toLower()), announced);
        if (listed == "none")
            continue;
        QString error;
        EXPECT_TRUE(peers::runToCompletion("infocmp", {announced}, 10000, &error)) << error.toStdString();
    }
    EXPECT_EQ(announcedTerminalType("Eterm"), "Eterm");
}

class AnnouncedTypeTest : public LineEndsFixture
{
protected:
    static void SetUpTestSuite() { setupError = startServers(); }
    static void TearDownTestSuite() { stopServers(); }
    void SetUp() override
    {
        HostKeyFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }
    static inline QString setupError;
};

// An SSH session in the ANSI emulation, its type as the emulation list sets it ("ANSI"):
// the shell on the server gets a TERM its terminfo knows, and tput there answers.
TEST_F(AnnouncedTypeTest, AnsiOverSshIsKnownToTheServer)
{
    frmSession *w = sshWindow(*sshd);
    w->objSession->TerminalEmulation = 3;
    w->objSession->TerminalType = QStringLiteral("ANSI");
    w->objSession->TerminalActive = true;
    applied(w);
    ASSERT_EQ(connectThisTime(w), 0);
    setPrompt(w);
    w->SendData("echo \"[$TERM]\"; infocmp \"$TERM\" >/dev/null && echo known; tput cols");
    ASSERT_TRUE(waitUntil(w, ":P: "));
    const QString got = QString::fromLatin1(receivedJoined(w));
    EXPECT_TRUE(got.contains("[ansi]")) << got.toStdString();
    EXPECT_TRUE(QRegularExpression("known\r\n[1-9][0-9]*\r\n").match(got).hasMatch()) << got.toStdString();
}

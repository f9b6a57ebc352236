/*
 * Tests sending text to terminal sessions: to the active one, into its command box, or to every
 * open document. The fixture registers factories under which type 4 opens a session that logs its
 * sends and type 6 opens a chart, and installs a status bar where refusals appear. Tests open
 * documents through DocumentRegistry, call a send function and compare the whole log, which checks
 * arguments and order together. The log is shared by all documents and cleared after opening, so
 * it holds just what the calls under test wrote.
 */
#include "tests/documents/FakeDocuments.h"

#include "documents/modSessionSend.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "documents/DocumentServices.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A session window whose sends are written to the log and answered as the test says.
class SendingSession : public FakeSessionDocument
{
public:
    // The log and the box stay the fixture's; the session only refers to them.
    SendingSession(QStringList &log, QComboBox *box) : FakeSessionDocument(log), m_log(log), m_box(box) {}

    // Returned by all three sends; false plays a session that refuses.
    bool answer = true;
    // Runs inside SendData, after the line is logged and before the answer, so a test can close
    // windows in the middle of a broadcast. The other two sends do not call it.
    std::function<void()> duringSend;

    QComboBox *cbCMD() override { return m_box; }
    bool SendData(const QString &d, bool ignore, bool force) override
    {
        // The flags print as 0 or 1: document 1 sent "hi" with ignore set and force clear logs "1:
        // SendData hi 1 0".
        m_log.append(QStringLiteral("%1: SendData %2 %3 %4").arg(DocumentID).arg(d).arg(ignore).arg(force));
        if (duringSend)
            duringSend();
        return answer;
    }
    bool SendRawData(const QString &d, bool ignore) override
    {
        m_log.append(QStringLiteral("%1: SendRawData %2 %3").arg(DocumentID).arg(d).arg(ignore));
        return answer;
    }
    bool SendLine(const QString &d, bool ignore) override
    {
        // The brackets keep an empty line visible, as in "1: SendLine [] 1".
        m_log.append(QStringLiteral("%1: SendLine [%2] %3").arg(DocumentID).arg(d).arg(ignore));
        return answer;
    }

private:
    QStringList &m_log;
    QComboBox *m_box;
};

// The status bar of a main window stand-in, the registry with its factories, and prompts
// that count the beeps of error messages.
class SessionSendTest : public ::testing::Test
{
protected:
    SessionSendTest()
    {
        bar = new CommandBar(&window);
        bar->addBand(QStringLiteral("StatusBar"), 3);
        // These are the two tools that status() and errorShown() read back.
        for (const char *key : {"msgbar", "erroricon"})
            bar->band(QStringLiteral("StatusBar"))->tools().add(QLatin1String(key), QString());
        documentServices().mainMenu.install(bar);
        documentServices().factories[4] = [this] {
            auto *s = new SendingSession(log, &box);
            sessions.append(s);
            return s;
        };
        documentServices().factories[6] = [this] { return new FakeChartDocument(log); };
        // QComboBox ignores setEditText unless it is editable, and the posting test fills the box
        // that way.
        box.setEditable(true);
    }
    // The body of the destructor runs before the members are destroyed, so the shared service lets
    // go of the bar while it still exists.
    ~SessionSendTest() override { documentServices().mainMenu.install(nullptr); }

    // Opens a session and makes it both the active session and the current document, so after
    // several calls the newest one is active.
    qint32 openSession()
    {
        const qint32 id = DocumentRegistry.Add(4);
        DocumentRegistry.ActiveTerminalSession = id;
        DocumentRegistry.CurrentDocID = id;
        log.clear();
        return id;
    }
    QString status() const { return bar->tool(QStringLiteral("StatusBar"), QStringLiteral("msgbar"))->caption(); }
    bool errorShown() const { return bar->tool(QStringLiteral("StatusBar"), QStringLiteral("erroricon"))->visible(); }

    DocumentRegistryReset reset;
    ui::ScriptedPrompts prompts;
    QMainWindow window;
    CommandBar *bar = nullptr;
    QComboBox box;
    QStringList log;
    // Sessions in the order they were opened. An entry turns null when its window is destroyed but
    // keeps its place, so the indexes of the others still hold.
    QList<QPointer<SendingSession>> sessions;
};

TEST_F(SessionSendTest, RefusalsShowTheirMessageAsAnError)
{
    const QString notActive = QStringLiteral("A Terminal Session is Not Active !!");
    const QString none = QStringLiteral("No Terminal Sessions Available !!");
    const struct {
        const char *name;
        std::function<bool()> call;
        QString message;
    } cases[] = {
        {"active send", [] { return ActiveSessionSendData(QStringLiteral("x")); }, notActive},
        {"post", [] { return ActiveSessionPostData(QStringLiteral("x"), false); }, notActive},
        {"send to all", [] { return AllSessionSendData(QStringLiteral("x")); }, none},
        {"raw to all", [] { return AllSessionSendRawData(QStringLiteral("x")); }, none},
        {"line to all", [] { return AllSessionSendLine(QString()); }, none},
    };
    // No document open at all.
    for (const auto &c : cases) {
        // Cleared for each case, so the single beep expected below belongs to this call.
        prompts.clear();
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(status(), c.message) << c.name;
        EXPECT_TRUE(errorShown()) << c.name;
        ASSERT_EQ(prompts.shown().size(), 1) << c.name;
        EXPECT_EQ(prompts.shown().at(0).kind, "beep") << c.name;
    }
    // An empty text is refused even with a session open.
    openSession();
    // The loop left the broadcast message in the status bar, so the text checked next has to be
    // newly written.
    EXPECT_FALSE(ActiveSessionSendData(QString()));
    EXPECT_EQ(status(), notActive);
    EXPECT_FALSE(ActiveSessionPostData(QString(), true));
    EXPECT_FALSE(AllSessionSendData(QString()));
    EXPECT_EQ(status(), none);
    EXPECT_FALSE(AllSessionSendRawData(QString()));
    // None of the refused texts reached the open session.
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(SessionSendTest, OnlyTheChartOpen)
{
    DocumentRegistry.Add(6);
    // No session is active, although a document is open.
    DocumentRegistry.ActiveTerminalSession = -1;
    log.clear();
    EXPECT_FALSE(ActiveSessionSendData(QStringLiteral("x")));
    EXPECT_EQ(status(), "A Terminal Session is Not Active !!");
    // The chart has no SendData: the broadcast fails without a message of its own.
    prompts.clear();
    EXPECT_FALSE(AllSessionSendData(QStringLiteral("x")));
    // This text is left over from the ActiveSessionSendData call above: the broadcast wrote
    // nothing of its own.
    EXPECT_EQ(status(), "A Terminal Session is Not Active !!");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SessionSendTest, ActiveSessionSendAndPost)
{
    const qint32 id = openSession();
    // The session's own answer becomes the result, first false and then true.
    sessions.last()->answer = false;
    EXPECT_FALSE(ActiveSessionSendData(QStringLiteral("ls")));
    sessions.last()->answer = true;
    EXPECT_TRUE(ActiveSessionSendData(QStringLiteral("ls")));
    // The session's own broadcast setting applies: no second argument.
    EXPECT_EQ(log, QStringList({QStringLiteral("%1: SendData ls 0 0").arg(id), QStringLiteral("%1: SendData ls 0 0").arg(id)}));

    box.setEditText(QStringLiteral("abc"));
    // True appends to what the box holds, "abc" and "def" giving "abcdef"; false replaces it.
    EXPECT_TRUE(ActiveSessionPostData(QStringLiteral("def"), true));
    EXPECT_EQ(box.currentText(), "abcdef");
    EXPECT_TRUE(ActiveSessionPostData(QStringLiteral("xyz"), false));
    EXPECT_EQ(box.currentText(), "xyz");
    EXPECT_EQ(log.size(), 2); // posting sends nothing
}

TEST_F(SessionSendTest, BroadcastAsksEveryDocumentAndFailsWhenOneRefuses)
{
    const qint32 first = openSession();
    const qint32 second = openSession();
    DocumentRegistry.Add(6);
    log.clear();
    // The first session refuses, yet the second must still get the text: a refusal spoils the
    // result but does not end the broadcast.
    sessions.at(0)->answer = false;
    EXPECT_FALSE(AllSessionSendData(QStringLiteral("hi")));
    EXPECT_EQ(log, QStringList({QStringLiteral("%1: SendData hi 1 0").arg(first),
                                QStringLiteral("%1: SendData hi 1 0").arg(second)}));
    log.clear();
    // A broadcasting window's raw send reaches the others, told not to broadcast again.
    sessions.at(0)->answer = true;
    EXPECT_FALSE(AllSessionSendRawData(QStringLiteral("raw"))); // the chart fails
    EXPECT_EQ(log, QStringList({QStringLiteral("%1: SendRawData raw 1").arg(first),
                                QStringLiteral("%1: SendRawData raw 1").arg(second)}));
    // A line, the empty one (its line end alone) too, reaches each as a line.
    for (const QString &line : {QStringLiteral("ls"), QString()}) {
        log.clear();
        EXPECT_FALSE(AllSessionSendLine(line));
        EXPECT_EQ(log, QStringList({QStringLiteral("%1: SendLine [%2] 1").arg(first).arg(line),
                                    QStringLiteral("%1: SendLine [%2] 1").arg(second).arg(line)}));
    }
}

TEST_F(SessionSendTest, AWindowClosedWhileAnotherSendsIsPassedOver)
{
    const qint32 first = openSession();
    openSession();
    const qint32 third = openSession();
    // The first window's send runs events in which the second window goes away.
    sessions.at(0)->duringSend = [this] { sessions.at(1)->CloseMe(); };
    // The first and third windows both answer true, so the false result comes from the window that
    // went away before its turn.
    EXPECT_FALSE(AllSessionSendData(QStringLiteral("go")));
    // The unload of document 2 falls between the two sends, and no send to it follows.
    EXPECT_EQ(log, QStringList({QStringLiteral("%1: SendData go 1 0").arg(first), QStringLiteral("2: unload"),
                                QStringLiteral("%1: SendData go 1 0").arg(third)}));
    // Every window there answering True, the result is True.
    log.clear();
    // The hook would reach for the closed second window again, so it has to go before the next
    // broadcast.
    sessions.at(0)->duringSend = nullptr;
    EXPECT_TRUE(AllSessionSendData(QStringLiteral("go")));
    EXPECT_EQ(log.size(), 2);
}

} // namespace

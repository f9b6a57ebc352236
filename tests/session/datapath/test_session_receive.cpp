/*
 * Feeds bytes to a session window through ReceiveData and checks what comes out on the way: the
 * text a post-processing script sees, the line view, the terminal view, the repeater calls and the
 * auto-logon timer. A test binds a session to a new window, loads a script if it needs one and
 * sets the matching flag in the window state by hand, since loading alone does not set it. Results
 * are read back from the views or from the script's own globals. DocumentRegistry.CurrentDocID
 * outlives a window, so the tests that change it set it back to 0.
 */
#include "tests/session/window/SessionWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "foundation/clsTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "model/LogonMethods.h"

// A bound window whose post-processing script the test writes.
class SessionReceiveTest : public SessionWindowFixture
{
protected:
    frmSession *window(const std::function<void(clsSession &)> &edit = {})
    {
        frmSession *w = newWindow();
        SessionRef s = SessionRef::create();
        // The edit runs before the session is bound, so whatever the window reads at binding
        // already has the test's values.
        if (edit)
            edit(*s);
        w->objSession = s;
        return w;
    }
    // Replaces the window's engine, so a reference from an earlier call for the same window is
    // dead afterwards. The language is set before the code is added because the code is parsed in
    // that language. EXPECT is used because ASSERT cannot leave a function that returns a value.
    static script::ScriptControl &loadScript(frmSession *w, const QString &language, const QString &code)
    {
        SessionWindowState &st = w->stateForWrite();
        st.PostProcessingScriptHost = std::make_unique<script::ScriptControl>();
        EXPECT_TRUE(st.PostProcessingScriptHost->setLanguage(language));
        EXPECT_TRUE(st.PostProcessingScriptHost->addCode(code));
        return *st.PostProcessingScriptHost;
    }
    static QByteArray shown(frmSession *w) { return w->widgets().RT->text(); }
    // Evaluates in the loaded engine, which is how a test reads the script's globals; loadScript
    // must have run for this window first.
    static QString evalText(frmSession *w, const QString &expression)
    {
        return automation::CStr(w->state().PostProcessingScriptHost->eval(expression));
    }
};

// Every byte value passes unchanged; CR becomes CR LF before the script sees the text.
TEST_F(SessionReceiveTest, BytesAndLineFeeds)
{
    frmSession *w = window();
    // The script appends to got instead of assigning, so the comparison holds even if the bytes
    // come in several calls.
    loadScript(w, "JScript", "var got = ''; function Host_Receive(s) { got += s; return s; }");
    w->stateForWrite().bHasHostReceive = true;
    QByteArray all;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    w->ReceiveData(all);
    EXPECT_EQ(evalText(w, "got").toLatin1(), all);
    QByteArray withoutCr = all;
    // Each byte's value equals its index, so the CR is the one byte at position 13.
    withoutCr.remove(13, 1);
    EXPECT_EQ(shown(w), withoutCr) << "the display step drops CR";

    w->objSession->AppendLineFeedToLineEnds = true;
    w->stateForWrite().PostProcessingScriptHost->eval("got = ''");
    w->ReceiveData("a\r\nb\rc");
    // The CR of an existing CR LF gets its own LF too: "a\r\nb\rc" turns into a, CR, LF, LF, b,
    // CR, LF, c.
    EXPECT_EQ(evalText(w, "got"), "a\r\n\nb\r\nc");
}

// Host_Receive returning an empty text in both languages: the terminal view and the
// repeater still get the (empty) text, nothing new is shown; a failing call leaves the text.
TEST_F(SessionReceiveTest, HostReceiveRewritesTheText)
{
    struct Case {
        const char *language, *code;
        QByteArray in, shownAfter, terminalAfter;
    };
    // The two "kept" scripts load without error and fail only when called, one on an unknown name
    // and one on a division by zero, so they test a failing call and not a failing load.
    const Case cases[] = {
        {"VBScript", "Function Host_Receive(s)\nHost_Receive = \"\"\nEnd Function", "dropped", "", ""},
        {"JScript", "function Host_Receive(s) { return ''; }", "dropped", "", ""},
        {"VBScript", "Function Host_Receive(s)\nHost_Receive = UCase(s)\nEnd Function", "loud", "LOUD", "LOUD"},
        {"JScript", "function Host_Receive(s) { return noSuchName + s; }", "kept", "kept", "kept"},
        {"VBScript", "Function Host_Receive(s)\nHost_Receive = 1 / 0\nEnd Function", "kept", "kept", "kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.code);
        frmSession *w = window();
        // The window must be the current document, or the repeater would not be called and the
        // check on its text would fail.
        w->DocumentID = 3;
        DocumentRegistry.CurrentDocID = 3;
        QStringList repeated;
        sessionWindowServices().RepeaterState = [] { return 0; };
        sessionWindowServices().RepeaterSendCommandOn = [] { return 1; };
        sessionWindowServices().RepeaterReceiveData = [&](const QString &s) { repeated.append(s); };
        loadScript(w, c.language, c.code);
        w->stateForWrite().bHasHostReceive = true;
        w->ReceiveData(c.in);
        EXPECT_EQ(shown(w), c.shownAfter);
        EXPECT_EQ(w->widgets().TelnetDLX->rowText(0).trimmed().toLatin1(), c.terminalAfter);
        // Comparing whole lists also checks the number of calls: for a dropped text the list must
        // hold one empty string, not be empty.
        EXPECT_EQ(repeated, QStringList{QString::fromLatin1(c.shownAfter)});
        delete w->subWindow();
    }
    DocumentRegistry.CurrentDocID = 0;
}

// The user function before the display conversion or after it, with or without a value.
TEST_F(SessionReceiveTest, UserFunctionBeforeOrAfterTheConversion)
{
    struct Case {
        bool runLast, returnsValue;
        const char *function; // what the function makes of s
        bool afterConversion;
        bool shownRewritten;
    };
    const Case cases[] = {
        {false, true, "<s>", false, true},
        {true, true, "<s>", true, true},
        {false, false, "<s>", false, false},
        {true, false, "<s>", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.runLast) + std::to_string(c.returnsValue));
        frmSession *w = window([](clsSession &s) { s.sPostProcessingFunction = "Wrap"; });
        w->DC_SET_CONVERSION(3); // hex
        // Wrap returns a value in all four cases, so the flag bPPFunctionReturnsValue alone
        // decides whether the result is used. The argument is gathered in seen, which shows
        // whether the function got the raw or the converted text.
        loadScript(w, "VBScript", "Dim seen\nFunction Wrap(s)\nseen = seen & s\nWrap = \"<\" & s & \">\"\nEnd Function");
        SessionWindowState &st = w->stateForWrite();
        st.bHasPPFunction = true;
        st.bPPRunLast = c.runLast;
        st.bPPFunctionReturnsValue = c.returnsValue;
        w->ReceiveData("hi");

        // The expected bytes come from the window's own conversion, so the test fixes the order of
        // the steps and not the look of the hex text.
        QByteArray hex = "hi";
        w->ConvertForDisplay(hex);
        QByteArray wrappedHex = "<hi>";
        w->ConvertForDisplay(wrappedHex);
        EXPECT_EQ(evalText(w, "seen").toLatin1(), c.afterConversion ? hex : QByteArray("hi"));
        // With the conversion first, the brackets stay plain around the hex of "hi"; with the
        // function first, they are converted along with the text; without a return value, the hex
        // of "hi" is left alone.
        QByteArray expected = !c.shownRewritten ? hex : c.afterConversion ? "<" + hex + ">" : wrappedHex;
        EXPECT_EQ(shown(w), expected);
        delete w->subWindow();
    }
}

// The repeater is triggered only from the current document, while it runs on received data.
TEST_F(SessionReceiveTest, RepeaterOnlyFromTheCurrentDocument)
{
    struct Case {
        int current, state, sendOn;
        bool triggered;
    };
    // The first case triggers; each of the others differs from it in one value, so every condition
    // is shown to block by itself.
    const Case cases[] = {{5, 0, 1, true}, {6, 0, 1, false}, {5, 1, 1, false}, {5, 2, 1, false}, {5, 0, 0, false}};
    frmSession *w = window();
    w->DocumentID = 5;
    for (const Case &c : cases) {
        int calls = 0;
        DocumentRegistry.CurrentDocID = c.current;
        sessionWindowServices().RepeaterState = [&] { return c.state; };
        sessionWindowServices().RepeaterSendCommandOn = [&] { return c.sendOn; };
        sessionWindowServices().RepeaterReceiveData = [&](const QString &) { ++calls; };
        w->ReceiveData("data");
        EXPECT_EQ(calls, c.triggered ? 1 : 0) << c.current << c.state << c.sendOn;
    }
    DocumentRegistry.CurrentDocID = 0;
}

// The logon prompt split over two texts is seen through the tail of the line view.
TEST_F(SessionReceiveTest, LogonPromptAcrossTwoTexts)
{
    frmSession *w = window([](clsSession &s) {
        s.SSHAuthenticationMethod = lmPasswordAsText;
        s.bAutoLogonWaitForPrompt = true;
        s.sAutoLogonPrompt = "Login:";
    });
    clsTimer &logon = w->timers().tmrAutoLogon;
    w->ReceiveData("welcome\r\nlog");
    EXPECT_FALSE(logon.Enabled());
    // The view now ends in "logIN: ", which matches "Login:" without regard to case and with a
    // space after the prompt.
    w->ReceiveData("IN: ");
    EXPECT_TRUE(logon.Enabled());
    EXPECT_EQ(automation::CStr(logon.Tag()), "username");
    // The timer is switched off by hand so that the next check sees whether the new prompt starts
    // it again.
    logon.setEnabled(false);
    w->stateForWrite().bAutoLogonDone = true;
    w->ReceiveData("login: ");
    EXPECT_FALSE(logon.Enabled()) << "not once the logon has started";
}

// The wrap at W = 10, and a paused window whose last line is already longer.
TEST_F(SessionReceiveTest, WrapAtTen)
{
    struct Case {
        const char *before;
        QByteArray text;
        bool paused;
        QByteArray after;
    };
    // 25 letters break into 10, 10 and 5. "1234" plus "abc" makes 7 and fits, and the count starts
    // again after the line end, so the 9 letters fit too. A line already at 12 is not broken up;
    // the new text starts on a line of its own. While paused, nothing is added.
    const Case cases[] = {
        {"", "abcdefghijklmnopqrstuvwxy", false, "abcdefghij\nklmnopqrst\nuvwxy"},
        {"1234", "abc\r\ndefghijkl", false, "1234abc\ndefghijkl"},
        {"123456789012", "abc", false, "123456789012\nabc"},
        {"12345678901234567890", "abc", true, "12345678901234567890"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        frmSession *w = window([](clsSession &s) {
            s.bAutoLineWrap = true;
            s.lAutoLineWrapLength = 10;
        });
        // Set directly on the view, past the wrap step, so that the last line can be longer than
        // the limit.
        w->widgets().RT->setText(c.before);
        w->stateForWrite().bPauseIncomingData = c.paused;
        w->ReceiveData(c.text);
        EXPECT_EQ(shown(w), c.after);
        delete w->subWindow();
    }
}

// Prompts that hand the window more data while a box of the script is open.
class ArrivingPrompts : public ui::ScriptedPrompts
{
public:
    std::function<void()> whileOpen;
    int messageBox(const ui::MessageBoxRequest &request) override
    {
        // The exchange empties whileOpen before the call, so a box opened by the arriving data
        // would not run it again.
        if (whileOpen)
            std::exchange(whileOpen, nullptr)();
        return ScriptedPrompts::messageBox(request);
    }
};

// A box opened in Host_Receive while more data arrives: every text is shown once, in order.
TEST_F(SessionReceiveTest, DataArrivingWhileAScriptWaits)
{
    frmSession *w = window();
    ArrivingPrompts boxes;
    boxes.whileOpen = [&] {
        w->ReceiveData("second ");
        w->ReceiveData("third");
    };
    loadScript(w, "VBScript", "Function Host_Receive(s)\nIf s = \"first \" Then MsgBox \"wait\"\nHost_Receive = s\nEnd Function");
    w->stateForWrite().bHasHostReceive = true;
    w->ReceiveData("first ");
    // The second and third texts arrive before Host_Receive has returned for the first, so showing
    // them at once would put them ahead of it.
    EXPECT_EQ(shown(w), "first second third");
    EXPECT_EQ(boxes.shown().size(), 1);
}

/*
 * Drives a session window through its display path and compares what the views hold, byte for
 * byte, with expected text. Most tests set options on the session or the window state, push bytes
 * in with receive() or PostData() and read the result back with shown(). The clock is replaced by
 * one that counts its readings, so stamps are predictable. Two tests take a real datagram and a
 * real TCP client from socat to get true sender addresses and ports. The last test makes the same
 * calls by name, as a script would.
 */
#include "tests/session/display/DisplayFixture.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "tests/peers/PeerProcess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

using Texts = std::vector<QByteArray>;

// The stamp at the n-th clock reading of the fixture.
QByteArray T(int n)
{
    // T(0) is 12:00:01.005 and T(10) is 12:00:01.015; the padding keeps three digits. The numbers
    // match only if ticks was set to 0 before the first stamped text.
    return "12:00:01." + QByteArray::number(5 + n).rightJustified(3, '0');
}

// The delimiter decides where a stamp goes. With -1 each appended text gets one, with a leading
// blank; with 0 each line ended by LF, with 1 each ended by CR, with 2 each ended by CRLF. With 7
// only the first text is stamped. A carriage return is never shown, even where it ends a line.
TEST_F(DisplayFixture, StampsAndCarriageReturns)
{
    // Lines that arrive in one text share one clock reading: "a\r\nb\r\n" followed by "c" gives
    // T(0) twice and then T(1). A line split over two reads keeps its first stamp, so "par" and
    // "tial\n" show a single T(0).
    const struct {
        bool stamps;
        qint32 delimiter;
        Texts texts;
        QByteArray view;
        bool atLineStart;
    } cases[] = {
        {false, 0, {"a\r\nb\rc", "\r\n"}, "a\nbc\n", false},
        {true, -1, {"abc\r\ndef"}, " [" + T(0) + "] abc\ndef", false},
        {true, -1, {"x", "\r\n"}, " [" + T(0) + "] x [" + T(1) + "] \n", false},
        {true, 0, {"a\r\nb\r\n", "c"}, "[" + T(0) + "] a\n[" + T(0) + "] b\n[" + T(1) + "] c", false},
        {true, 0, {"par", "tial\n"}, "[" + T(0) + "] partial\n", true},
        {true, 0, {"\r\n", "x"}, "[" + T(0) + "] \n[" + T(1) + "] x", false},
        {true, 1, {"a\rb\r", "c"}, "[" + T(0) + "] a[" + T(0) + "] b[" + T(1) + "] c", false},
        {true, 2, {"x\n", "y\r\nz"}, "[" + T(0) + "] x\ny\n[" + T(1) + "] z", false},
        {true, 2, {"a\r\n", "b\r\n"}, "[" + T(0) + "] a\n[" + T(1) + "] b\n", true},
        {true, 7, {"a\r\nb", "c\n"}, "[" + T(0) + "] a\nbc\n", false},
    };
    // View, line-start flag and tick count all carry over from one text to the next, so each case
    // has to reset all three. The first text is stamped although the flag starts as false.
    for (const auto &c : cases) {
        w->CLEAR_DATA();
        w->stateForWrite().bStampAtLineStart = false;
        ticks = 0;
        session->TimestampEnabled = c.stamps;
        session->TimestampLineDelimiter = c.delimiter;
        for (QByteArray t : c.texts)
            receive(t);
        EXPECT_EQ(shown(), c.view) << c.delimiter << " " << c.texts.front().constData();
        EXPECT_EQ(w->state().bStampAtLineStart, c.atLineStart) << c.delimiter;
    }

    // What was appended comes back to the caller.
    w->CLEAR_DATA();
    // Stamps are still on from the last case. The tick count was not reset, so the stamp expected
    // below is the latest reading, ticks - 1.
    session->TimestampLineDelimiter = -1;
    QByteArray text = "ok\r\n";
    // RTAddText changes its argument in place: the caller gets the stamp added and the carriage
    // return removed.
    w->RTAddText(text);
    EXPECT_EQ(text, " [" + T(ticks - 1) + "] ok\n");
    EXPECT_EQ(shown(), text);
}

TEST_F(DisplayFixture, ClockTexts)
{
    ticks = 0;
    // A fixed time with one-digit minutes aside, seconds of 9 and 37 milliseconds shows that each
    // part is padded and that the hour runs to 24.
    w->clock().setSource([] { return QDateTime(QDate(2026, 1, 2), QTime(14, 5, 9, 37)); });
    EXPECT_EQ(w->TimeToMillisecond(), "14:05:09.037");

    // Ties go to the even digit: 250 ms at one place gives 0.2 but 350 ms gives 0.4, and 500 ms at
    // no places gives 0 while 501 ms gives 1. The tie is judged on the decimal value, so 995 ms at
    // two places becomes 1 although 0.995 has no exact double. More than three places change
    // nothing.
    const struct {
        int ms;
        qint16 places;
        double value;
    } cases[] = {
        {437, 2, 0.44}, {500, 0, 0}, {501, 0, 1}, {999, 3, 0.999}, {999, 0, 1}, {250, 1, 0.2},
        {350, 1, 0.4},  {125, 2, 0.12}, {135, 2, 0.14}, {995, 2, 1}, {0, 0, 0}, {7, 5, 0.007},
    };
    for (const auto &c : cases) {
        w->clock().setSource([&] { return QDateTime(QDate(2026, 1, 2), QTime(1, 2, 3, c.ms)); });
        // The doubles are compared exactly, so the result has to be the very double that the
        // literal stands for.
        EXPECT_EQ(w->GetMillisecond(c.places), c.value) << c.ms << " ms, " << c.places;
    }
    // A negative number of places has to raise the automation error that scripts can catch.
    // Without ADD_FAILURE a call that returned normally would pass unnoticed.
    try {
        w->GetMillisecond(-1);
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError &e) {
        EXPECT_EQ(e.number(), automation::Errors::InvalidProcedureCall);
    }
}

// Escape and carriage return are left out because the first opens a sequence and the second is
// dropped. The other 254 values, NUL and line feed among them, must come through with emulation
// on.
TEST_F(DisplayFixture, EveryByteButEscapeAndCarriageReturnIsShownAsReceived)
{
    session->TerminalEmulation = 1;
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != 0x1b && b != '\r')
            bytes += char(b);
    }
    receive(bytes);
    EXPECT_EQ(shown(), bytes);
}

// The text mixes colour, window title, character set, keypad and two-character sequences with a
// doubled escape. Only x, red, y, z, w, q, the line end and "end" may remain.
TEST_F(DisplayFixture, EscapeSequencesAcrossReads)
{
    session->TerminalEmulation = 1;
    // The literal is broken before 7q because a hexadecimal escape takes all hex digits that
    // follow, and \x1b7 would be read as one number too large for a char.
    const QByteArray text = "x\x1b[1;31mred\x1b]0;title\x07y\x1b(Bz\x1bOMw\x1b" "7q\x1b\x1b[0m\r\nend";
    receive(text);
    const QByteArray whole = shown();
    EXPECT_EQ(whole, "xredyzwq\nend");
    // Each cut from 1 to size - 1 is tried, so both reads hold at least one byte and every
    // sequence, as well as the CRLF, is split at each place. The result must equal that of the
    // single read.
    for (qsizetype i = 1; i < text.size(); ++i) {
        w->CLEAR_DATA();
        receive(text.left(i));
        receive(text.mid(i));
        ASSERT_EQ(shown(), whole) << "split at " << i;
    }

    // Revealed or without emulation, the sequences stay; bytes held meanwhile come first.
    w->CLEAR_DATA();
    // This read ends inside a sequence, so its last three bytes are held back. When the rest
    // arrives in reveal mode they go out ahead of it and give the complete ESC[31m.
    receive("a\x1b[3");
    session->TerminalRevealANSIEscapeCodes = true;
    receive("1mb\x1b[0m");
    EXPECT_EQ(shown(), "a\x1b[31mb\x1b[0m");
    session->TerminalRevealANSIEscapeCodes = false;
    // Here a lone escape is held while emulation is switched off. It still appears before "[0m",
    // and as the view was not cleared the text adds to the earlier result.
    receive("\x1b");
    session->TerminalEmulation = 0;
    receive("[0m");
    EXPECT_EQ(shown(), "a\x1b[31mb\x1b[0m\x1b[0m");
}

// A title sequence that never ends may be held only up to a limit; then its bytes are shown as
// text. The checks look only at the end of the view and leave open what becomes of the opening
// bytes.
TEST_F(DisplayFixture, AnEndlessSequenceDoesNotHideTheSession)
{
    session->TerminalEmulation = 3;
    const QByteArray rest(5000, 'a');
    receive("\x1b]0;" + rest);
    EXPECT_TRUE(shown().endsWith(rest));
    // After this opening and 100 more bytes, 104 in all, the view still ends with the old text, so
    // these are being held. Another 4000 bytes make 4104 and pass the limit.
    receive("\x1b]0;");
    receive(QByteArray(100, 'b'));
    EXPECT_TRUE(shown().endsWith(rest));
    receive(QByteArray(4000, 'c'));
    EXPECT_TRUE(shown().endsWith(QByteArray(4000, 'c')));
    // Giving up on one sequence must leave the filter working: the next complete one is removed
    // again, so "ok" follows directly on the last c.
    receive("\x1b[1mok");
    EXPECT_TRUE(shown().endsWith("cok"));
}

// Text that arrives during a pause is lost for good, not queued, whether received or posted. The
// terminal row stays blank to the end because receive() writes only to the line view here.
TEST_F(DisplayFixture, PausedTextIsDropped)
{
    w->stateForWrite().bPauseIncomingData = true;
    receive("lost");
    w->PostData("lost too");
    w->stateForWrite().bPauseIncomingData = false;
    receive("kept");
    EXPECT_EQ(shown(), "kept");
    EXPECT_EQ(w->widgets().TelnetDLX->rowText(0).trimmed(), "");
}

TEST_F(DisplayFixture, PostedTextIsConvertedInBothViews)
{
    // Conversion 3 writes each byte as two hex digits, an h and a comma, so "AB", the bytes 0x41
    // and 0x42, becomes "41h,42h,". The rest depends on this setting, hence the ASSERT.
    ASSERT_EQ(w->DC_SET_CONVERSION(3), 3);
    const QByteArray sent = "AB";
    w->PostData(sent);
    // Conversion must work on a copy: the caller's bytes stay "AB" while both views show the
    // converted text.
    EXPECT_EQ(sent, "AB");
    EXPECT_EQ(shown(), "41h,42h,");
    EXPECT_EQ(w->widgets().TelnetDLX->rowText(0).trimmed(), "41h,42h,");
    // Received text keeps what the receive path converted; the view does not convert again.
    QByteArray received = "C";
    w->ConvertForDisplay(received);
    EXPECT_EQ(received, "43h,");
    // Switching back affects only new text. What is already in the view stays converted and D is
    // added as it is.
    ASSERT_EQ(w->DC_SET_CONVERSION(0), 0);
    receive("D");
    EXPECT_EQ(shown(), "41h,42h,D");
}

TEST_F(DisplayFixture, ClearBlanksBothViews)
{
    TerminalViewControl &tv = *w->widgets().TelnetDLX;
    // 600 lines overfill a back-log of 500, so its oldest row, -500, holds text before the
    // clearing. Negative rows are back-log, rows from 0 up are the screen.
    tv.setBackLogSize(500);
    QByteArray lines;
    for (int i = 0; i < 600; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    tv.feed(lines);
    ASSERT_EQ(tv.backLogLines(), 500);
    ASSERT_FALSE(tv.rowText(-500).trimmed().isEmpty());
    receive("some\r\ntext");
    // Tracking is switched off beforehand so that the last check proves CLEAR_DATA turns it on
    // again.
    w->stateForWrite().bNewLineTracking = false;

    w->CLEAR_DATA();
    EXPECT_EQ(shown(), "");
    for (int row = -500; row < tv.rows(); ++row)
        ASSERT_EQ(tv.rowText(row).trimmed(), "") << row;
    EXPECT_TRUE(w->state().bNewLineTracking);
}

TEST_F(DisplayFixture, FollowsTheNewestTextWhileTracking)
{
    LineViewControl &rt = *w->RT();
    receive("one\r\ntwo");
    EXPECT_EQ(rt.selection().endLine, 1);
    // With tracking off new text must not move the caret from where the user put it, so endLine
    // stays 0 until tracking resumes.
    w->stateForWrite().bNewLineTracking = false;
    rt.setCaret(0, 0);
    receive("\r\nthree");
    EXPECT_EQ(rt.selection().endLine, 0);
    w->ResumeNewLineTracking();
    EXPECT_EQ(rt.selection().endLine, 2);
    EXPECT_EQ(rt.selection().endColumn, 5);
    EXPECT_EQ(w->state().nOutputStartLine, 1);
    EXPECT_EQ(w->state().nOutputStartColumn, 3);
}

// The label needs pass mode as well as the session's option, so the first OK has none. In pass
// mode each text gets its label, " : " and an added line end; "back\r\n" therefore ends in two
// line feeds. The second argument of receive() selects the output label.
TEST_F(DisplayFixture, PassThroughLabel)
{
    session->bEnablePassIdentify = true;
    session->sPassInput = "INP:";
    session->sPassOutput = "OUT:";
    receive("OK");
    EXPECT_EQ(shown(), "OK");
    w->stateForWrite().bPassMode = true;
    receive("OK");
    receive("back\r\n", true);
    EXPECT_EQ(shown(), "OKINP: : OK\nOUT: : back\n\n");
}

TEST_F(DisplayFixture, UserFunctionRunLast)
{
    SessionWindowState &st = w->stateForWrite();
    st.PostProcessingScriptHost = std::make_unique<script::ScriptControl>();
    ASSERT_TRUE(st.PostProcessingScriptHost->setLanguage("VBScript"));
    // The three procedures cover a returned value, a Sub without one and a run-time error. Only
    // the first may change the shown text; after the other two the original goes to the view.
    ASSERT_TRUE(st.PostProcessingScriptHost->addCode("Function Shout(s)\n Shout = UCase(s) & \"!\"\nEnd Function\n"
                                                     "Sub Watch(s)\n seen = s\nEnd Sub\n"
                                                     "Function Broken(s)\n Broken = 1 / 0\nEnd Function\n"));
    st.bHasPPFunction = true;
    st.bPPRunLast = true;
    const struct {
        const char *function;
        bool returnsValue;
        QByteArray in, out;
    } cases[] = {
        {"Shout", true, "ab\xd7", "AB\xd7!"},
        {"Watch", false, "ab", "ab"},
        {"Broken", true, "ab", "ab"},
    };
    for (const auto &c : cases) {
        w->CLEAR_DATA();
        session->sPostProcessingFunction = c.function;
        st.bPPFunctionReturnsValue = c.returnsValue;
        receive(c.in);
        EXPECT_EQ(shown(), c.out) << c.function;
    }
    // Shout is still marked as returning a value, so if it ran at this point the view would show
    // "AB!".
    st.bPPRunLast = false;
    w->CLEAR_DATA();
    session->sPostProcessingFunction = "Shout";
    receive("ab");
    EXPECT_EQ(shown(), "ab");
}

// A loopback port the system hands out (above 32767 on Linux), free again on return.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    // A failed bind gives 0, which the caller's check for a port above 32767 also catches.
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

// Gives the sender tests a temporary directory for socat's input and log, and the socat process
// itself.
class SenderTagTest : public DisplayFixture
{
protected:
    // The file object closes at return, so the bytes are on disk before socat opens the path. The
    // name is fixed: a second call in one test overwrites the first file.
    QString file(const QByteArray &bytes)
    {
        const QString path = dir.path() + "/datagram";
        QFile f(path);
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the directory still exists when the process
    // object goes.
    peers::PeerProcess socat;
};

TEST_F(SenderTagTest, UdpDatagramFromSocat)
{
    transports::UdpSocket socket;
    socket.setLocalAddress("*");
    ASSERT_TRUE(socket.open()) << socket.errorText().toStdString();
    const quint16 source = freeUdpPort();
    // A port above 32767 does not fit a signed 16-bit number, so the tag would show a wrong port
    // if the value were narrowed on the way.
    ASSERT_GT(source, 32767);
    // The spy has to exist before socat starts, or the only datagram could be signalled unseen.
    QSignalSpy received(&socket, &transports::UdpSocket::received);
    QString error;
    ASSERT_TRUE(socat.start("socat",
                            {"-u", "OPEN:" + file("hello") + ",rdonly",
                             QString("UDP-SENDTO:127.0.0.1:%1,sourceport=%2").arg(socket.boundPort()).arg(source)},
                            dir.path() + "/socat.log", &error))
        << error.toStdString();
    ASSERT_TRUE(received.wait(10000)) << socat.logText().toStdString();
    QByteArray text = socket.read();
    ASSERT_EQ(text, "hello");
    // The datagram's sender, as the datagram link hands it over.
    const LinkOrigin from{.hasSender = true, .senderAddress = socket.senderAddress(), .senderPort = socket.senderPort()};

    session->ConnectionMethod = 15;
    // The sender is known here but the option is still off, so this first "hello" appears without
    // a tag.
    receiveFrom(text, from);
    session->UDPIncludeSender = true;
    receiveFrom(text, from);
    receiveFrom("line\r\n", from);
    receiveFrom("lf\n", from);
    receiveFrom("\n", from);
    const QByteArray tag = "[127.0.0.1:" + QByteArray::number(source) + "] ";
    // A tagged text gets a line end unless it already ends in CRLF: "hello" gains one and "line"
    // does not. "lf\n" gains a second one, while a lone line feed stays single.
    EXPECT_EQ(shown(), "hello" + tag + "hello\n" + tag + "line\n" + tag + "lf\n\n" + tag + "\n");
}

TEST_F(SenderTagTest, TcpServerClientFromSocat)
{
    transports::TcpListener listener;
    listener.setLocalAddress("*");
    ASSERT_TRUE(listener.listen()) << listener.errorText().toStdString();
    const quint16 source = peers::freeLoopbackPort();
    ASSERT_GT(source, 32767);
    QSignalSpy received(&listener, &transports::TcpListener::received);
    QString error;
    // The client stays connected after sending: socat waits for more of its file.
    ASSERT_TRUE(socat.start("socat",
                            {"-u", "OPEN:" + file("hi") + ",rdonly,ignoreeof",
                             QString("TCP:127.0.0.1:%1,sourceport=%2")
                                 .arg(listener.listeningPort())
                                 .arg(source)},
                            dir.path() + "/socat.log", &error))
        << error.toStdString();
    ASSERT_TRUE(received.wait(10000)) << socat.logText().toStdString();
    const QByteArray text = listener.read();
    ASSERT_EQ(text, "hi");
    // The connected client, as the listening link hands its bytes over.
    ASSERT_TRUE(listener.isClientConnected());
    const LinkOrigin from{.hasSender = true, .senderAddress = listener.clientAddress(), .senderPort = listener.clientPort()};

    session->ConnectionMethod = 16;
    session->TCPIncludeSender = true;
    receiveFrom(text, from);
    EXPECT_EQ(shown(), "[127.0.0.1:" + QByteArray::number(source) + "] hi\n");
    // With ignoreeof the client does not end by itself at the end of its file, so it is stopped
    // here.
    socat.stop();
}

} // namespace

namespace {

// What scripts and calls by name see: texts cross as Latin-1, by-reference texts come back.
TEST_F(DisplayFixture, MembersByName)
{
    automation::ObjectRef object = w->automationObject();
    automation::DispatchObject &d = *object;
    session->TerminalEmulation = 1;

    // The array lets the call write its result back into the Variant. The same element then goes
    // on to RTAddText: the first call removes the escape sequence, the second the carriage return.
    std::array<automation::Variant, 1> text{automation::Variant(QString::fromLatin1("a\x1b[1mb\xe9\r\n"))};
    d.call(u"RemoveTerminalEmulationSpecialCharacters", text);
    EXPECT_EQ(automation::CStr(text[0]), QString::fromLatin1("ab\xe9\r\n"));
    d.call(u"RTAddText", text);
    EXPECT_EQ(automation::CStr(text[0]), QString::fromLatin1("ab\xe9\n"));
    d.call(u"PostData", {automation::Variant(QString::fromLatin1("\xff!"))});
    EXPECT_EQ(shown(), "ab\xe9\n\xff!");

    // Positions count from 1. The search starts at 2, behind the bracket, and finds the H as the
    // fifth character of "[1;2H".
    EXPECT_EQ(automation::CLng(d.call(u"ScanForTerminalEmulationCodeEndCharacter",
                                      {automation::Variant(std::int32_t(2)), automation::Variant(QStringLiteral("[1;2H"))})),
              5);
    // Parameters without a final letter give an Empty value, not 0, so a script can tell that the
    // sequence is unfinished.
    EXPECT_TRUE(d.call(u"ScanForTerminalEmulationCodeEndCharacter",
                       {automation::Variant(std::int32_t(1)), automation::Variant(QStringLiteral("12;"))})
                    .isEmpty());

    EXPECT_EQ(automation::CLng(d.call(u"DC_SET_CONVERSION", {automation::Variant(std::int32_t(6))})), 6);
    EXPECT_EQ(automation::CLng(d.get(u"cmDataConversion")), 6);
    d.call(u"CLEAR_DATA");
    EXPECT_EQ(shown(), "");
}

} // namespace

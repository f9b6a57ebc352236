/*
 * Runs the raw and the text file sender against a session window with timers that the test fires
 * by hand. A dialog gets its file and its window, and showing it starts the send; tick(ms) then
 * fires the timer of that interval and tells whether there was one. The raw sender works on 100 ms
 * ticks, the first being a start delay, while one 500 ms tick starts the text sender, which goes
 * on by itself as events are processed. Checks compare the bytes sent, the counters, the buttons
 * and banners, and what remains after an abort.
 */
#include "SendFixture.h"

#include "session/datapath/frmSendRawFile2.h"
#include "session/datapath/frmSendTextFile.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

class FileSendersTest : public SendFixture
{
protected:
    // 7 and 256 have no common factor, so the pattern runs through all 256 byte values before it
    // repeats. Pieces of 1000 bytes therefore start differently, byte 0 being 0 and byte 1000
    // being 7000 % 256 = 88, and a piece sent twice or left out shows up.
    static QByteArray binary(int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 256);
        return bytes;
    }
    // Set the dialog's file and options before calling this: the window handle goes in and show()
    // starts the send.
    template<typename D>
    void openOn(D &dialog, frmSession *window)
    {
        dialog.frm = window ? SessionPortHandle<SendPort>(window->core(), *window) : SessionPortHandle<SendPort>();
        dialog.show();
    }
    static QString text(QLabel *label) { return label->text(); }
    // The counters as the labels show them: sent, remaining, percentage.
    static QStringList counters(FileSenderDialog &d)
    {
        return {text(d.info(2)), text(d.info(3)), text(d.info(4))};
    }
};

// The 2500 bytes go out as 1000, 1000 and 500 after the start delay, so completion takes four
// ticks. The first piece leaves 1500 to send and shows 1000 / 2500 = 40%.
TEST_F(FileSendersTest, RawSenderPiecesAbortAndResend)
{
    const QByteArray bytes = binary(2500);
    frmSendRawFile2 dialog;
    dialog.RAWFile = writeFile("data.bin", bytes);
    openOn(dialog, w);
    EXPECT_EQ(text(dialog.info(0)), "data.bin");
    EXPECT_EQ(text(dialog.info(1)), "2500");
    EXPECT_FALSE(dialog.closeButton()->isEnabled());
    ASSERT_TRUE(timers->tick(100)); // the start delay
    EXPECT_TRUE(dialog.abortButton()->isEnabled());
    ASSERT_TRUE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.left(1000));
    EXPECT_EQ(counters(dialog), QStringList({"1000", "1500", "40%"}));
    ASSERT_TRUE(timers->tick(100));
    ASSERT_TRUE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.mid(1000));
    EXPECT_EQ(counters(dialog), QStringList({"2500", "0", "100%"}));
    EXPECT_TRUE(dialog.completeBanner()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.resendButton()->isEnabled());
    // A false tick means that no timer is left running once the send is complete.
    EXPECT_FALSE(timers->tick(100));

    // Resend from the first byte; Abort keeps the counters where they stood.
    dialog.resendButton()->click();
    EXPECT_EQ(counters(dialog), QStringList({"0", "2500", "0%"}));
    // A resend goes through the start delay again, so its first piece leaves on the second tick.
    ASSERT_TRUE(timers->tick(100));
    ASSERT_TRUE(timers->tick(100));
    dialog.abortButton()->click();
    EXPECT_EQ(counters(dialog), QStringList({"1000", "1500", "40%"}));
    EXPECT_TRUE(dialog.abortBanner()->isVisibleTo(&dialog));
    EXPECT_FALSE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.left(1000));
    dialog.resendButton()->click();
    ASSERT_TRUE(timers->tick(100));
    ASSERT_TRUE(timers->tick(100));
    // A resend after an abort starts at byte 0 again and does not carry on at byte 1000.
    EXPECT_EQ(sent(), bytes.left(1000));
    dialog.closeButton()->click();

    // An empty file completes at the first tick.
    frmSendRawFile2 empty;
    empty.RAWFile = writeFile("empty.bin", {});
    openOn(empty, w);
    ASSERT_TRUE(timers->tick(100));
    ASSERT_TRUE(timers->tick(100));
    // Zero bytes of zero count as finished, so the percentage is 100.
    EXPECT_EQ(counters(empty), QStringList({"0", "0", "100%"}));
    EXPECT_TRUE(empty.completeBanner()->isVisibleTo(&empty));
}

// The file's line breaks are replaced by the window's terminator, a last line without a break gets
// one too, and an empty terminator falls back to CR.
TEST_F(FileSendersTest, TextSenderLines)
{
    const struct {
        const char *name;
        // The binary case gives its length explicitly, since a plain literal would end at its
        // leading NUL.
        QByteArray file;
        QString terminator;
        QByteArray wire;
        // The count after one line is in bytes as sent, not as stored: "AT" with CR is 3, with CR
        // LF 4.
        QString firstCount;
    } cases[] = {
        {"CR LF lines, CR", "AT\r\nATZ\r\n", "\r", "AT\rATZ\r", "3"},
        {"CR LF lines, CR LF", "AT\r\nATZ\r\n", "\r\n", "AT\r\nATZ\r\n", "4"},
        {"LF lines", "a\nb\nc\n", "\r", "a\rb\rc\r", "2"},
        {"lone CR lines", "a\rb\rc", "\r", "a\rb\rc\r", "2"},
        {"an empty line", "a\n\nb", "\r\n", "a\r\n\r\nb\r\n", "3"},
        {"no terminator", "x\ny\n", "", "x\ry\r", "2"},
        {"binary bytes", QByteArray("\0\xff\n", 3), "\r", QByteArray("\0\xff\r", 3), "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w->stateForWrite().TerminatingCharacter = c.terminator;
        frmSendTextFile dialog;
        dialog.TextFile = writeFile("lines.txt", c.file);
        openOn(dialog, w);
        ASSERT_TRUE(timers->tick(500));
        // Read before sent(), which lets the remaining lines go out and the counter move on.
        EXPECT_EQ(text(dialog.info(2)), c.firstCount) << "one line per turn";
        EXPECT_EQ(sent(), c.wire);
        // On completion the counter shows the file's size, even where fewer bytes were sent: in
        // the first case 9, though 7 went out.
        const QString size = QString::number(c.file.size());
        EXPECT_EQ(counters(dialog), QStringList({size, "0", "100%"}));
        EXPECT_TRUE(dialog.completeBanner()->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(FileSendersTest, TextSenderAbort)
{
    for (bool autoClose : {false, true}) {
        SCOPED_TRACE(autoClose);
        frmSendTextFile dialog;
        dialog.TextFile = writeFile("lines.txt", "one\ntwo\nthree\n");
        dialog.AutoClose = autoClose;
        openOn(dialog, w);
        ASSERT_TRUE(timers->tick(500));
        // Abort comes before any further events are processed, so "two" and "three" have not gone
        // yet.
        dialog.abortButton()->click();
        EXPECT_EQ(sent(), "one\r\n") << "the line in hand, then the end";
        EXPECT_EQ(dialog.isVisible(), !autoClose);
        EXPECT_TRUE(dialog.abortBanner()->isVisibleTo(&dialog));
        // Unlike the raw sender, the text sender goes to the full size on an abort: 14 bytes,
        // though 5 were sent.
        EXPECT_EQ(counters(dialog), QStringList({"14", "0", "100%"}));
    }
}

// Esc, and a close box the window system shows all the same, stop a send under way (Abort)
// and close the dialog once nothing is sent (Close).
TEST_F(FileSendersTest, EscAndTheCloseBoxAbortThenClose)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        frmSendTextFile dialog;
        dialog.TextFile = writeFile("lines.txt", "one\ntwo\nthree\n");
        // With AutoClose on, the abort would close the dialog, and there would be nothing left for
        // the second press.
        dialog.AutoClose = false;
        openOn(dialog, w);
        ASSERT_TRUE(timers->tick(500));
        // The same gesture is made twice: the first must stop the send and leave the dialog open,
        // the second must close it.
        auto press = [&] {
            if (closeBox) {
                dialog.close();
            } else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &esc);
            }
        };
        ASSERT_TRUE(dialog.abortButton()->isEnabled());
        press();
        EXPECT_EQ(sent(), "one\r\n");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.abortBanner()->isVisibleTo(&dialog));
        ASSERT_TRUE(dialog.closeButton()->isEnabled());
        press();
        EXPECT_FALSE(dialog.isVisible());
    }
}

// From the window's members: each returns once the whole file has gone and its dialog
// closed; a name that is missing or blank shows nothing and is not remembered.
TEST_F(FileSendersTest, WindowMembersReturnWhenDone)
{
    // The window's members block until the send is done, so the test cannot tick in between. A
    // real timer does it from inside their event loop, for both intervals, as the raw and the text
    // sender use different ones.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        timers->tick(100);
        timers->tick(500);
    });
    ticker.start(1);
    const QByteArray bytes = binary(2100);
    // A marker value, so that the path found afterwards must have been written by the call.
    objPreferences.TransmitRawFilePath = "before";
    w->TransmitRawFile(writeFile("r.bin", bytes));
    EXPECT_EQ(sent(), bytes);
    EXPECT_EQ(objPreferences.TransmitRawFilePath, dir.path() + "/r.bin");
    w->TransmitTextFile(writeFile("t.txt", "l1\nl2\n"));
    EXPECT_EQ(sent(), "l1\r\nl2\r\n");
    ticker.stop();
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<FileSenderDialog *>(widget) && widget->isVisible()) << "no dialog stays";

    prompts.clear();
    w->TransmitRawFile(dir.path() + "/missing.bin");
    w->TransmitTextFile("  ");
    EXPECT_EQ(objPreferences.TransmitRawFilePath, dir.path() + "/r.bin");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// A file that shrinks during the send: no space stands in for the missing bytes; the send
// stops as aborted with a "File Error" box. A window that goes ends the send.
TEST_F(FileSendersTest, ShortReadsAndAGoneWindowStopTheSend)
{
    const QByteArray bytes = binary(2500);
    const QString path = writeFile("shrinks.bin", bytes);
    frmSendRawFile2 raw;
    raw.RAWFile = path;
    openOn(raw, w);
    ASSERT_TRUE(timers->tick(100));
    ASSERT_TRUE(timers->tick(100));
    // The next piece would be bytes 1000 to 1999, of which 500 are left. Not even those go out:
    // the sent bytes end at 1000.
    QFile::resize(path, 1500);
    ASSERT_TRUE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.left(1000));
    EXPECT_TRUE(raw.abortBanner()->isVisibleTo(&raw));
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_TRUE(prompts.lastMessage().text.contains(path));
    EXPECT_FALSE(timers->tick(100));

    prompts.clear();
    // This name hides the fixture's text() helper for the rest of the test.
    frmSendTextFile text;
    text.TextFile = writeFile("gone.txt", "a\nb\n");
    // A second window is used, because the fixture's own must outlive the test body.
    frmSession *other = openWindow([](clsSession &) {});
    openOn(text, other);
    delete other->subWindow();
    // The sender finds its window gone at the next tick and ends as aborted, but without the error
    // box that a short read brings.
    ASSERT_TRUE(timers->tick(500));
    EXPECT_TRUE(text.abortBanner()->isVisibleTo(&text));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// The pieces are raw sends of the window: echoed and paced as any.
TEST_F(FileSendersTest, PiecesAreRawSends)
{
    session().bLocalEcho = true;
    pace(10, 0);
    frmSendRawFile2 dialog;
    dialog.RAWFile = writeFile("echo.bin", "shown");
    openOn(dialog, w);
    ASSERT_TRUE(timers->tick(100));
    ASSERT_TRUE(timers->tick(100));
    EXPECT_TRUE(w->RT()->text().contains("shown"));
    // With pacing on, the five bytes of "shown" still wait in the backlog although the echo is
    // already on the screen, so the echo does not wait for the line.
    EXPECT_EQ(transmission().backlogSize(), 5);
}

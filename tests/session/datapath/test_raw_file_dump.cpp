/*
 * Drives the raw file dump dialog through its widgets against a recording peer and a hand-turned
 * timer, so each chunk goes out only when a test asks for a tick. The helper `open` gives the
 * dialog its file and port before showing it, and the tests then compare its labels with the bytes
 * that arrived. Boxes and stored preferences feed each other, so state can pass from one dialog to
 * the next.
 */
#include "SendFixture.h"

#include "session/datapath/frmSendRawFile.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class RawFileDumpTest : public SendFixture
{
protected:
    void TearDown() override
    {
        // Cancel stores the boxes in the global preferences. Left there, they would replace the 10
        // and 100 that other tests get from a stored 0.
        objPreferences.RawDataBytes = 0;
        objPreferences.RawDataRate = 0;
        SendFixture::TearDown();
    }
    void open(frmSendRawFile &dump, const QByteArray &bytes)
    {
        dump.RAWFile = writeFile("dump.bin", bytes);
        dump.frm = SessionPortHandle<SendPort>(w->core(), *w);
        dump.show();
    }
    static QString info(frmSendRawFile &d, int i) { return d.lblInfo[size_t(i)]->text(); }
};

TEST_F(RawFileDumpTest, BoxesRateAndEstimate)
{
    // A stored 0 shows the default, and fractions are dropped: 10 bytes every 250 ms is 40 a
    // second, and 1234 / 40 = 30.85 shows as 30.
    const struct {
        qint32 bytes, rate;
        const char *bytesBox, *rateBox;
        QString shownRate, estimate;
    } cases[] = {
        {0, 0, "10", "100", "100", "12"},
        {0, 250, "10", "250", "40", "30"},
        {7, 30, "7", "30", "233", "5"},
    };
    for (const auto &c : cases) {
        objPreferences.RawDataBytes = c.bytes;
        objPreferences.RawDataRate = c.rate;
        frmSendRawFile dump;
        open(dump, QByteArray(1234, 'x'));
        EXPECT_EQ(dump.txtBytes->text(), c.bytesBox);
        EXPECT_EQ(dump.txtThrottle->text(), c.rateBox);
        EXPECT_EQ(info(dump, 5), c.shownRate);
        EXPECT_EQ(info(dump, 6), c.estimate);
        dump.cmdCancel->click();
    }
}

TEST_F(RawFileDumpTest, ChunksPauseAndReset)
{
    QByteArray bytes;
    for (int i = 1; i <= 25; ++i)
        bytes.append(char('A' + i % 26));
    // A zero byte and one above ASCII show that the data is neither cut off nor re-encoded.
    bytes[3] = '\0';
    bytes[4] = '\xff';
    frmSendRawFile dump;
    open(dump, bytes);
    dump.cmdStart->click();
    EXPECT_FALSE(dump.cmdReset->isEnabled());
    ASSERT_TRUE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.left(10));
    ASSERT_TRUE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.mid(10, 10));
    // 20 of the 25 bytes are out, so the last chunk has only 5.
    EXPECT_EQ(info(dump, 4), "80%");
    // Pause, then Start: the rest, and Done.
    dump.cmdStop->click();
    EXPECT_FALSE(timers->tick(100));
    dump.cmdStart->click();
    ASSERT_TRUE(timers->tick(100));
    EXPECT_EQ(sent(), bytes.mid(20));
    EXPECT_EQ(info(dump, 4), "100%");
    EXPECT_EQ(info(dump, 6), "0");
    EXPECT_EQ(info(dump, 3), "0");
    EXPECT_TRUE(dump.cmdReset->isEnabled());
    EXPECT_FALSE(timers->tick(100));

    // Pause, Reset, Start: from the first byte, the counters from 0.
    dump.Reset();
    dump.cmdStart->click();
    ASSERT_TRUE(timers->tick(100));
    dump.cmdStop->click();
    dump.cmdReset->click();
    EXPECT_EQ(info(dump, 2), "0");
    dump.cmdStart->click();
    ASSERT_TRUE(timers->tick(100));
    // Nothing read the peer between the two runs, so both first chunks are here; a Reset that kept
    // the position would give bytes 10 to 19 second.
    EXPECT_EQ(sent(), bytes.left(10) + bytes.left(10));
    dump.cmdStop->click();
    dump.cmdCancel->click();
}

TEST_F(RawFileDumpTest, BoxesTakeDigitsOnly)
{
    frmSendRawFile dump;
    open(dump, QByteArray(100, 'x'));
    dump.txtBytes->setFocus();
    QTest::keyClick(dump.txtBytes, Qt::Key_End);
    QTest::keyClick(dump.txtBytes, Qt::Key_Q);
    QTest::keyClick(dump.txtBytes, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(dump.txtBytes, Qt::Key_5);
    EXPECT_EQ(dump.txtBytes->text(), "105");

    // An empty interval: no new rate, Running without ticks, 0 stored.
    dump.txtThrottle->clear();
    EXPECT_EQ(info(dump, 5), "1050") << "the rate of 105 every 100 stays";
    dump.cmdStart->click();
    EXPECT_TRUE(dump.cmdStop->isEnabled());
    EXPECT_FALSE(dump.tmrProcess.Enabled());
    dump.cmdStop->click();
    dump.cmdCancel->click();
    EXPECT_EQ(objPreferences.RawDataRate, 0);
    EXPECT_EQ(objPreferences.RawDataBytes, 105);

    // A file that shrinks: nothing in place of the missing bytes, and a File Error box.
    objPreferences.RawDataBytes = 10;
    // The dialog before stored 105, which would send all 30 bytes in one tick; 10 leaves a second
    // chunk to fail.
    frmSendRawFile shrinking;
    open(shrinking, QByteArray(30, 'y'));
    shrinking.cmdStart->click();
    ASSERT_TRUE(timers->tick(100));
    QFile::resize(shrinking.RAWFile, 15);
    ASSERT_TRUE(timers->tick(100));
    // The second chunk needs bytes 10 to 19 but the file ends at 15, so even the 5 that exist are
    // held back.
    EXPECT_EQ(sent(), QByteArray(10, 'y'));
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_TRUE(shrinking.cmdStart->isEnabled());
    EXPECT_FALSE(timers->tick(100));
    shrinking.cmdCancel->click();
}

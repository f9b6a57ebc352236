// A YMODEM-G receive through the real receive-file dialog whose sender never closes its
// batch: sb sends its file, pauses, and its empty closing header is lost on the way (as sb's
// own flush at its exit loses it on a pseudo-terminal); then the line stays open and silent.
// A file that arrived whole is received, and the box says that the batch was never closed;
// a sender that stalls in the middle of its file is still an interrupted run.
#include "tests/session/datapath/TransferSessionFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

using namespace transfer_session_tests;

namespace {

constexpr int kSize = 256 * 1024;

struct Case {
    const char *name;
    bool stalls; // the sender stops in the middle of its file, else its closing header is lost
};

} // namespace

TEST_F(TransferSessionTest, AYmodemGBatchNeverClosed)
{
    const QByteArray data = randomBytes(kSize);
    writeFile(farDir() + "/data.bin", data);
    const QString got = in() + "/got";
    ASSERT_TRUE(QDir().mkpath(got));
    const QString file = got + "/data.bin";
    frmSession *w = serialWindow(true);
    peers::Ending closeLost = peers::lastWords::ymodemSender;
    closeLost.lost = true;
    const Case cases[] = {{"closing header lost", false}, {"sender stalls", true}};

    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.name);
            QFile::remove(file);
            prompts.clear();
            d.cboProtocol->setCurrentText("YMODEM-G");
            d.txtFolder->setText(got);
            d.cmdReceive->click();
            if (k.stalls)
                startFar("sb -b -k data.bin", nullptr, true);
            else
                startFar("sb -b -k data.bin", &closeLost);
            ASSERT_TRUE(finished(d)) << far.logText().toStdString();
            if (k.stalls) {
                EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|16|File [" + file
                                                              + "] was interrupted or canceled.\r\n\r\n"
                                                                "No answer from the far end"});
                EXPECT_GT(QFileInfo(file).size(), 0);
                EXPECT_LT(QFileInfo(file).size(), kSize);
            } else {
                const peers::FarEnd end = peers::readFarEnd(marks());
                EXPECT_GE(end.lost, 1) << "the sender's closing header was lost";
                EXPECT_EQ(shownMessages(prompts),
                          QStringList{"File Transfer|64|The following files were received successfully.\r\n"
                                      "The sender never closed the batch.\r\n\r\n" + file});
                EXPECT_TRUE(readFile(file) == data);
                EXPECT_EQ(countOf(logged(d.lstActions), "[RXFIN]"), 1);
                EXPECT_TRUE(logged(d.lstActions).last().startsWith("[QUEUEFIN]"));
                EXPECT_TRUE(d.cmdOpenFile->isEnabled());
            }
            far.stop();
            d.cmdRetry->click();
        }
        d.cmdCancel->click();
    });
}

// A receive with a protocol that carries no file name needs a file to write: a folder is not
// one. The Receive dialog says so before anything starts, as for an empty box; and a file
// that arrived but cannot be put where it was asked for (the path became a folder during the
// run) is kept under a name of its own beside it and named in the box, never lost.
#include "tests/session/datapath/TransferSessionFixture.h"

#include <QFileInfo>
#include <QLabel>

using namespace transfer_session_tests;

namespace {

const QString kMissingPath = QStringLiteral(
    "Missing File Path|48|Missing file path to receive file to.  Please enter a file path before starting the file "
    "transfer!");
const QString kAscii = QStringLiteral("ASCII (Send Raw Text File, No Protocol)");

} // namespace

// A far end already sending gets no answer: nothing starts, the selection stays as typed.
TEST_F(TransferSessionTest, AFolderIsRefusedBeforeTheReceiveStarts)
{
    writeFile(farDir() + "/data.bin", randomBytes(4096));
    frmSession *w = serialWindow(true);
    const struct {
        QString protocol;
        QString path;
    } cases[] = {
        {"XMODEM 1K", in()},                  // an existing folder
        {"XMODEM", in() + "/"},               // the same, with its separator
        {"XMODEM/CRC", in() + "/not-yet/"},   // a folder that does not exist yet
        {"EXTENDED XMODEM 1K", in()},
        {kAscii, in()},
        {"XMODEM", "  "},                     // the empty box, as before
    };
    startFar("sx -b -k data.bin");
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        for (const auto &c : cases) {
            SCOPED_TRACE((c.protocol + " into \"" + c.path + "\"").toStdString());
            prompts.clear();
            d.cboProtocol->setCurrentText(c.protocol);
            d.txtFile->setText(c.path);
            d.cmdReceive->click();
            EXPECT_EQ(shownMessages(prompts), QStringList{kMissingPath});
            EXPECT_EQ(d.pageInFront(), d.frameSelect);
            EXPECT_EQ(d.txtFile->text(), c.path);
            EXPECT_FALSE(com(w).transferBusy());
            EXPECT_EQ(d.lstActions->count(), 0);
        }
        d.cmdCancel->click();
    });
    EXPECT_FALSE(QFileInfo::exists(in() + "/not-yet"));
    EXPECT_TRUE(QDir(in()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "nothing was received";
}

// The typed file becomes a folder while the file arrives: the file is kept as "x.bin.1" (the
// next free name after the asked one), reported received and named in the box (XMODEM through
// rx, and our own extended XMODEM); an ASCII capture ended by Abort keeps its bytes the same way.
TEST_F(TransferSessionTest, AFileThatCannotBePutWhereAskedIsKeptBesideIt)
{
    const QByteArray data = randomBytes(20 * 1024); // whole blocks: XMODEM pads the last one
    writeFile(farDir() + "/data.bin", data);
    const QString asked = in() + "/x.bin";
    const QString kept = asked + ".1";
    for (const char *protocol : {"XMODEM", "EXTENDED XMODEM 1K"}) {
        SCOPED_TRACE(protocol);
        QDir(asked).removeRecursively();
        QFile::remove(kept);
        prompts.clear();
        frmSession *w = serialWindow(true);
        drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
            d.cboProtocol->setCurrentText(protocol);
            d.txtFile->setText(asked);
            d.cmdReceive->click();
            ASSERT_TRUE(QDir().mkpath(asked));
            startFar(QString(protocol) == "XMODEM" ? "sx -b data.bin" : "sx -b -k data.bin");
            ASSERT_TRUE(finished(d)) << far.logText().toStdString();
            EXPECT_EQ(shownMessages(prompts),
                      QStringList{"File Transfer|64|The following files were received successfully.\r\nThe file could "
                                  "not be written to " + asked + ": it was kept as " + kept + ".\r\n\r\n" + kept});
            d.cmdClose->click();
        });
        EXPECT_TRUE(readFile(kept) == data);
        ASSERT_TRUE(waitFarEnd());
        delete w->subWindow();
    }

    QDir(asked).removeRecursively();
    QFile::remove(kept);
    prompts.clear();
    frmSession *w = serialWindow(true);
    const int farEnd = peers::openRawTty(pair.endB());
    ASSERT_GE(farEnd, 0);
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText(kAscii);
        d.txtFile->setText(asked);
        d.cmdReceive->click();
        ASSERT_TRUE(QDir().mkpath(asked));
        ASSERT_EQ(::write(farEnd, "captured", 8), 8);
        ASSERT_TRUE(waitUntil([&] { return d.lblBytesTransfered->text() == "8 Bytes"; }, 5000));
        d.cmdAbort->click();
        ASSERT_TRUE(finished(d, 5000));
        d.cmdClose->click();
    });
    ::close(farEnd);
    EXPECT_EQ(readFile(kept), "captured");
}

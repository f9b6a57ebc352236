// The send-file and receive-file dialogs of serial session windows, against lrzsz at the
// far end of a socat pty pair (the tool on pipes through socat's EXEC), files compared
// byte for byte.
#include "tests/session/datapath/TransferSessionFixture.h"

#include "platform/automation/DispatchObject.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "session/datapath/frmReceiveFile.h"
#include "session/datapath/frmSendFile.h"
#include "tests/session/datapath/ShownMessages.h"
#include "tests/documents/UrlRecorder.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/platform/transfer/TransferFiles.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

using ui::ScriptedPrompts;
using namespace transfer_session_tests;

namespace {

const char *const kUnsupported =
    "File transfer are only supported for serial (RS232, RS422, RS485) and dial-up modem connection sessions.";

} // namespace

// Non-serial sessions get the box and nothing else; a serial session whose port is closed
// opens the dialog with the poll stopped, and the dialog's copies are written back however
// it closed.
TEST_F(TransferSessionTest, EntryPoints)
{
    for (int method : {2, 8}) {
        frmSession *w = openWindow([method](clsSession &s) { s.ConnectionMethod = method; });
        w->timers().tmrPoll.setEnabled(true);
        for (auto member : {&frmSession::sendFile, &frmSession::receiveFile}) {
            prompts.clear();
            (w->*member)();
            EXPECT_EQ(shownMessages(prompts), QStringList{QString("Unsupported|64|") + kUnsupported}) << method;
            EXPECT_TRUE(w->timers().tmrPoll.Enabled());
            EXPECT_EQ(w->findChild<ProtocolTransferDialog *>(), nullptr);
        }
    }

    frmSession *w = serialWindow(false);
    automation::ObjectRef object = w->automationObject();
    EXPECT_NE(object->memberId(QStringLiteral("sendFile")), automation::DispIdUnknown);
    EXPECT_NE(object->memberId(QStringLiteral("receiveFile")), automation::DispIdUnknown);

    w->timers().tmrPoll.setEnabled(true);
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        EXPECT_FALSE(w->timers().tmrPoll.Enabled());
        EXPECT_EQ(d.COM, &com(w));
        EXPECT_EQ(d.txtFolder->text(), in() + "/");
        EXPECT_EQ(d.cboProtocol->currentIndex(), 0);
        d.cmdCancel->click();
    });
    EXPECT_FALSE(w->timers().tmrPoll.Enabled());
    EXPECT_EQ(w->objSession->FileTransferReceivePath, in() + "/");
    EXPECT_EQ(w->objSession->FileTransferReceiveFile, in() + "/");

    // A start on the closed port ends at once with code 2, the box saying why; the copies
    // come back after a run.
    prompts.clear();
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText("XMODEM");
        d.txtFile->setText(in() + "/x.bin");
        d.cmdReceive->click();
        EXPECT_TRUE(d.cmdClose->isEnabled());
        EXPECT_TRUE(d.cmdRetry->isEnabled());
        EXPECT_EQ(logged(d.lstActions), QStringList{"[BREAK] The transfer was interrupted or canceled[DATA=0]"});
        d.cmdClose->click();
    });
    EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|16|File [" + in()
                                                 + "/x.bin] was interrupted or canceled.\r\n\r\nThe port is not open"});
    EXPECT_EQ(w->objSession->FileTransferReceiveFile, in() + "/x.bin");
    EXPECT_EQ(w->objSession->FileTransferProtocol, "XMODEM");

    w->objSession->FileTransferSendFile = in() + "/remembered.bin";
    w->objSession->FileTransferProtocol = "not a protocol";
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        EXPECT_EQ(d.cboProtocol->currentIndex(), 0);
        EXPECT_EQ(d.txtFile->text(), in() + "/remembered.bin");
        d.cmdCancel->click();
    });
    EXPECT_EQ(w->objSession->FileTransferSendFile, in() + "/remembered.bin");
    EXPECT_EQ(w->objSession->FileTransferProtocol, "not a protocol");
}

// YMODEM of three files: three code 6, one box with the three paths, the Open buttons;
// Retry shows the previous choices; the poll runs again after Close.
TEST_F(TransferSessionTest, ReceivesAYmodemBatch)
{
    frmSession *w = serialWindow(true);
    QList<QByteArray> data;
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        data << randomBytes(3000 + i);
        names << QStringLiteral("f%1.bin").arg(i);
        writeFile(farDir() + "/" + names.last(), data.last());
    }
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText("YMODEM");
        d.txtFolder->setText(in());
        d.cmdReceive->click();
        EXPECT_EQ(d.pageInFront(), d.frameProgress);
        EXPECT_EQ(d.txtFileReceiving->text(), in());
        EXPECT_EQ(com(w).transferProtocol(), 4);
        startFar("sb -b -k " + names.join(' '));
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        const QStringList lines = logged(d.lstActions);
        EXPECT_EQ(countOf(lines, "[RXFIN]"), 3) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.last().startsWith("[QUEUEFIN]"));
        EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following files were received successfully.\r\n\r\n"
                                                 + in() + "/f0.bin\r\n" + in() + "/f1.bin\r\n" + in() + "/f2.bin"});
        EXPECT_TRUE(d.cmdOpenFile->isEnabled());
        EXPECT_TRUE(d.cmdOpenDirectory->isEnabled());
        EXPECT_FALSE(d.cmdAbort->isEnabled());
        d.cmdOpenDirectory->click();
        EXPECT_EQ(opened(), QStringList{in()});

        d.cmdRetry->click();
        EXPECT_EQ(d.pageInFront(), d.frameSelect);
        EXPECT_EQ(d.cboProtocol->currentText(), "YMODEM");
        EXPECT_EQ(d.txtFolder->text(), in());
        EXPECT_EQ(d.frameSelectSubFrames->currentWidget(), d.frameSelectFolder);
        d.cmdCancel->click();
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readFile(in() + "/" + names[i]) == data[i]) << i;
    EXPECT_EQ(w->objSession->FileTransferReceivePath, in());
    EXPECT_EQ(w->objSession->FileTransferProtocol, "YMODEM");
    EXPECT_TRUE(w->timers().tmrPoll.Enabled());
}

// XMODEM into "x.d/cap": Open Directory opens the typed path's own folder, Open File the file.
TEST_F(TransferSessionTest, XmodemReceiveOpensTheTypedFolder)
{
    frmSession *w = serialWindow(true);
    const QByteArray data = randomBytes(4096);
    writeFile(farDir() + "/data.bin", data);
    ASSERT_TRUE(QDir().mkpath(in() + "/x.d"));
    const QString target = in() + "/x.d/cap";
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText("XMODEM");
        d.txtFile->setText(target);
        d.cmdReceive->click();
        startFar("sx -b data.bin");
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_EQ(shownMessages(prompts),
                  QStringList{"File Transfer|64|The following files were received successfully.\r\n\r\n" + target});
        d.cmdOpenDirectory->click();
        d.cmdOpenFile->click();
        EXPECT_EQ(opened(), QStringList({in() + "/x.d", target}));
        d.cmdClose->click();
    });
    EXPECT_TRUE(readFile(target) == data);
}

// Abort during a ZMODEM run after its first file: the list emptied, the box names the file
// in hand, the Open buttons stay disabled. The far end holds the rest of the second file
// back until our cancel, so that the abort comes while it is certainly in hand.
TEST_F(TransferSessionTest, AbortDuringAZmodemRun)
{
    frmSession *w = serialWindow(true);
    writeFile(farDir() + "/small.bin", randomBytes(2000));
    writeSparseFile(farDir() + "/big.bin", 4 * 1024 * 1024);
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        bool fileDone = false;
        QObject::connect(&com(w), &SerialControl::transferEvent, &d, [&](int action, int count) {
            if (action == 6)
                fileDone = true;
            else if (fileDone && action == 1 && count > 0 && d.cmdAbort->isEnabled())
                QTimer::singleShot(0, d.cmdAbort, &QPushButton::click);
        });
        d.cboProtocol->setCurrentText("ZMODEM");
        d.txtFolder->setText(in());
        d.cmdReceive->click();
        startFar("sz -b small.bin big.bin", nullptr, true);
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_TRUE(fileDone);
        EXPECT_TRUE(d.FilesTransferedSuccessfully.isEmpty());
        EXPECT_EQ(shownMessages(prompts),
                  QStringList{"File Transfer|16|File [" + in() + "/big.bin] was interrupted or canceled."});
        EXPECT_TRUE(logged(d.lstActions).last().startsWith("[BREAK]"));
        EXPECT_FALSE(d.cmdOpenFile->isEnabled());
        EXPECT_FALSE(d.cmdOpenDirectory->isEnabled());
        EXPECT_TRUE(d.cmdRetry->isEnabled());
        d.cmdClose->click();
    });
}

// An ASCII receive runs until Abort, which ends it without a box.
TEST_F(TransferSessionTest, AsciiReceiveEndedByAbort)
{
    frmSession *w = serialWindow(true);
    const int farEnd = peers::openRawTty(pair.endB());
    ASSERT_GE(farEnd, 0);
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.txtFile->setText(in() + "/capture.txt");
        d.cmdReceive->click();
        ASSERT_EQ(::write(farEnd, "hello", 5), 5);
        ASSERT_TRUE(waitUntil([&] { return d.lblBytesTransfered->text() == "5 Bytes"; }, 5000));
        // Receive while the run goes only beeps.
        const int lines = d.lstActions->count();
        d.cmdReceive->click();
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.shown()[0].kind, "beep");
        EXPECT_EQ(d.lstActions->count(), lines);
        EXPECT_TRUE(com(w).receiving());
        d.cmdAbort->click();
        ASSERT_TRUE(finished(d, 5000));
        EXPECT_EQ(logged(d.lstActions).last(), "[BREAK] The transfer was interrupted or canceled[DATA=5]");
        EXPECT_TRUE(shownMessages(prompts).isEmpty());
        EXPECT_TRUE(d.cmdRetry->isEnabled());
        d.cmdClose->click();
    });
    ::close(farEnd);
    EXPECT_EQ(readFile(in() + "/capture.txt"), "hello");
}

// A ZMODEM send of a three-file pattern; Resend, and the next Send clearing the log and bar.
TEST_F(TransferSessionTest, SendsAPatternWithZmodem)
{
    frmSession *w = serialWindow(true);
    QList<QByteArray> data;
    for (int i = 0; i < 3; ++i) {
        data << randomBytes(30000 + i);
        writeFile(in() + QStringLiteral("/p%1.bin").arg(i), data.last());
    }
    const QString pattern = in() + "/p?.bin";
    startFar("rz -b");
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        d.cboProtocol->setCurrentText("ZMODEM");
        d.txtFile->setText(pattern);
        d.cmdSend->click();
        EXPECT_EQ(d.txtFileSending->text(), pattern);
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_EQ(countOf(logged(d.lstActions), "[TXFIN]"), 3);
        EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following file(s) transfered successfully.\r\n\r\n"
                                                 + in() + "/p0.bin\r\n" + in() + "/p1.bin\r\n" + in() + "/p2.bin"});
        EXPECT_EQ(d.progress->value(), 100);

        d.cmdResend->click();
        EXPECT_EQ(d.pageInFront(), d.frameSelect);
        EXPECT_EQ(d.txtFile->text(), pattern);
        EXPECT_EQ(d.cboProtocol->currentText(), "ZMODEM");
        // The next Send, on a port closed meanwhile, starts from a clear log and bar.
        ASSERT_TRUE(com(w).setPortOpen(false));
        d.cmdSend->click();
        EXPECT_EQ(logged(d.lstActions), QStringList{"[BREAK] The transfer was interrupted or canceled[DATA=0]"});
        EXPECT_EQ(d.progress->value(), 0);
        EXPECT_EQ(d.lblProgress->text(), "0 %");
        d.cmdClose->click();
    });
    ASSERT_TRUE(waitFarEnd());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readFile(farDir() + QStringLiteral("/p%1.bin").arg(i)) == data[i]) << i;
    EXPECT_EQ(w->objSession->FileTransferSendFile, pattern);
    EXPECT_EQ(w->objSession->FileTransferProtocol, "ZMODEM");
    EXPECT_FALSE(w->timers().tmrPoll.Enabled());
}

// EXTENDED XMODEM 1K reaches the control as 12 and rx receives the file whole.
TEST_F(TransferSessionTest, SendsExtendedXmodem1KToRx)
{
    frmSession *w = serialWindow(true);
    const QByteArray data = randomBytes(8192);
    writeFile(in() + "/data.bin", data);
    startFar("rx -b -c got.bin");
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        d.cboProtocol->setCurrentText("EXTENDED XMODEM 1K");
        d.txtFile->setText(in() + "/data.bin");
        d.cmdSend->click();
        EXPECT_EQ(com(w).transferProtocol(), 12);
        ASSERT_TRUE(finished(d)) << far.logText().toStdString();
        EXPECT_EQ(countOf(logged(d.lstActions), "[TXFIN]"), 1);
        EXPECT_EQ(d.lblFileSize->text(), "8192 Bytes");
        d.cmdClose->click();
    });
    ASSERT_TRUE(waitFarEnd());
    EXPECT_TRUE(readFile(farDir() + "/got.bin") == data);
}

// An ASCII send ended by Abort, and a ZMODEM send whose program is missing: both end with
// code 2, Close enabled and the interrupted box, which says why unless Abort was pressed.
TEST_F(TransferSessionTest, SendsEndedEarly)
{
    frmSession *w = serialWindow(true);
    const int farEnd = peers::openRawTty(pair.endB()); // never read
    ASSERT_GE(farEnd, 0);
    writeSparseFile(in() + "/big.txt", 64 * 1024 * 1024);
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        QObject::connect(&com(w), &SerialControl::transferEvent, &d, [&](int action, int count) {
            if (action == 0 && count > 0 && d.cmdAbort->isEnabled())
                QTimer::singleShot(0, d.cmdAbort, &QPushButton::click);
        });
        d.txtFile->setText(in() + "/big.txt");
        d.cmdSend->click();
        ASSERT_TRUE(finished(d, 10000));
        EXPECT_TRUE(logged(d.lstActions).last().startsWith("[BREAK] The transfer was interrupted or canceled[DATA="));
        EXPECT_EQ(shownMessages(prompts),
                  QStringList{"File Transfer|16|File [" + in() + "/big.txt] was interrupted or canceled."});
        EXPECT_TRUE(d.cmdResend->isEnabled());

        d.cmdResend->click();
        prompts.clear();
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit());
        d.cboProtocol->setCurrentText("ZMODEM");
        d.cmdSend->click();
        qputenv("PATH", path);
        EXPECT_TRUE(d.cmdClose->isEnabled());
        EXPECT_EQ(logged(d.lstActions), QStringList{"[BREAK] The transfer was interrupted or canceled[DATA=0]"});
        EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|16|File [" + in() + "/big.txt] was interrupted or "
                                                      "canceled.\r\n\r\nThe transfer program sz is not installed"});
        d.cmdClose->click();
    });
    ::close(farEnd);
}

// The device drops the line right after its ZMODEM batch, its last word lost on the way (see
// the serial control's test of the same): the session ends with the line's error, and the
// dialog reports the file, which arrived whole, as received.
TEST_F(TransferSessionTest, AFileCompleteBeforeTheLineWentIsReceived)
{
    const QByteArray data = randomBytes(1000000);
    writeFile(farDir() + "/data.bin", data);
    const QString line = dir.path() + "/device";
    peers::PeerProcess device;
    QString error;
    ASSERT_TRUE(startDeviceDroppingTheLine(device, farDir(), "data.bin", line, &error)) << error.toStdString();
    SerialPortMap::setMappings({{kPort, line}});
    frmSession *w = serialWindow(true);
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText("ZMODEM");
        d.txtFolder->setText(in());
        d.cmdReceive->click();
        ASSERT_TRUE(finished(d, 30000)) << device.logText().toStdString();
        EXPECT_TRUE(logged(d.lstActions).last().startsWith("[QUEUEFIN]")) << logged(d.lstActions).join('\n').toStdString();
        EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following files were received successfully.\r\n\r\n"
                                                 + in() + "/data.bin"});
        d.cmdClose->click();
    });
    EXPECT_TRUE(readFile(in() + "/data.bin") == data);
    EXPECT_EQ(w->state().cnConnectionState, 0);
    EXPECT_EQ(com(w).lastError(), SerialControl::DeviceError);
}

// The protocol transfer dialogs on their own, over a serial control whose port stays closed:
// what they do with the control's reports, the progress figures, and the checks made
// before a receive or a send starts.
#include "foundation/clsFileIO.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/frmReceiveFile.h"
#include "session/datapath/frmSendFile.h"
#include "tests/session/datapath/ShownMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

using transports::SerialControl;
using ui::ScriptedPrompts;

namespace {

int beeps(const ScriptedPrompts &prompts)
{
    int n = 0;
    for (const ScriptedPrompts::Shown &s : prompts.shown())
        n += s.kind == "beep";
    return n;
}

class TransferDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        objPreferences.FileTransferDirectory = dir.path() + "/";
    }
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    void touch(const QString &name)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    SerialControl control; // never opened
};

} // namespace

TEST(TransferDialogNumbers, ProtocolNumbersAndActionTexts)
{
    const QPair<const char *, int> numbers[] = {
        {"ASCII (Send Raw Text File, No Protocol)", 0}, {"XMODEM", 1}, {"XMODEM/CRC", 2}, {"XMODEM 1K", 3},
        {"YMODEM", 4}, {"YMODEM-G", 8}, {"ZMODEM", 5}, {"ZMODEM/Save", 6}, {"KERMIT", 9},
        {"EXTENDED XMODEM 128", 10}, {"EXTENDED XMODEM 512", 11}, {"EXTENDED XMODEM 1K", 12},
        {"EXTENDED XMODEM 2K", 13}, {"EXTENDED XMODEM 8K", 14}, {"EXTENDED XMODEM 32K", 15},
        {"EXTENDED XMODEM 64K", 16}, {"EXTENDED XMODEM 4K", 0},
    };
    for (const auto &[name, number] : numbers)
        EXPECT_EQ(ProtocolTransferDialog::ProtocolNumber(QString::fromLatin1(name)), number) << name;
    EXPECT_EQ(ProtocolTransferDialog::ActionText(4), "[RETRY] Data error, resending data packet");
    EXPECT_EQ(ProtocolTransferDialog::ActionText(10), "[QUEUEFIN] All file transfers are complete");
    EXPECT_EQ(ProtocolTransferDialog::ActionText(5), " 5");
    EXPECT_EQ(ProtocolTransferDialog::ActionText(123), " 123");
    EXPECT_EQ(ProtocolTransferDialog::ActionText(-3), "-3");
}

// The bar and its label: a count of 0 leaves the bar; halves go to the even neighbour; no
// overflow for the largest sizes; never above 100.
TEST(TransferDialogNumbers, UpDateProgress)
{
    frmSendFile d;
    struct Case {
        qint32 size, count;
        int bar;
    };
    const Case cases[] = {
        {1000, 0, 0},           {0, 10, 100},           {50000000, 30000000, 60}, {1000, 0, 60},
        {100, 150, 100},        {200, 1, 0},            {200, 3, 2},              {200, 5, 2},
        {-5, 1, 100},           {INT_MAX, INT_MAX, 100}, {INT_MAX, INT_MAX / 2, 50}, {INT_MAX, 21474837, 1},
    };
    for (const Case &c : cases) {
        d.UpDateProgress(c.size, c.count);
        EXPECT_EQ(d.progress->value(), c.bar) << c.size << " " << c.count;
        EXPECT_EQ(d.lblProgress->text(), QString::number(c.bar) + " %");
    }
}

// Every report is logged with the time and its count and shown in the labels; the codes
// that end a run finish it with the box each dialog gives.
TEST_F(TransferDialogs, ReceiveDialogReports)
{
    frmReceiveFile r;
    r.Init(&control, QString(), QString(), QString());
    control.setTransferFile(path("in hand.bin"));
    touch("in hand.bin");
    r.cmdAbort->setEnabled(true);
    r.cmdClose->setEnabled(false);
    r.cmdRetry->setEnabled(false);

    emit control.transferEvent(5, 42);
    ASSERT_EQ(r.lstActions->count(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\]  5\[DATA=42\]$)").match(r.lstActions->item(0)->text()).hasMatch())
        << r.lstActions->item(0)->text().toStdString();
    EXPECT_EQ(r.lblAction->text(), " 5");
    EXPECT_EQ(r.lblBytesTransfered->text(), "42 Bytes");
    EXPECT_EQ(r.lblFileSize->text(), "1 Bytes");

    // A file, the end of the run: one box with the list; then a code 2 ends without a box.
    emit control.transferEvent(6, 1);
    emit control.transferEvent(10, 1);
    EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following files were received successfully.\r\n\r\n"
                                             + path("in hand.bin")});
    EXPECT_TRUE(r.FilesTransfersComplete);
    EXPECT_TRUE(r.cmdOpenFile->isEnabled());
    EXPECT_TRUE(r.cmdClose->isEnabled() && r.cmdRetry->isEnabled() && !r.cmdAbort->isEnabled());
    prompts.clear();
    emit control.transferEvent(2, 0);
    EXPECT_TRUE(shownMessages(prompts).isEmpty());
    EXPECT_EQ(r.lstActions->count(), 4);
    EXPECT_TRUE(r.lstActions->item(3)->text().endsWith("] [BREAK] The transfer was interrupted or canceled[DATA=0]"));

    // An interrupted receive: a box unless the protocol is ASCII.
    for (int protocol : {0, 1, 12}) {
        prompts.clear();
        r.FilesTransfersComplete = false;
        control.setTransferProtocol(protocol);
        emit control.transferEvent(2, 7);
        EXPECT_EQ(shownMessages(prompts), protocol == 0 ? QStringList()
                                                   : QStringList{"File Transfer|16|File [" + path("in hand.bin")
                                                                 + "] was interrupted or canceled."});
    }
}

// The send dialog finishes first and boxes an interrupted run whatever the protocol.
TEST_F(TransferDialogs, SendDialogReports)
{
    frmSendFile s;
    control.setTransferFile(path("in hand.bin"));
    touch("in hand.bin");
    s.Init(&control, QString(), QString());
    control.setTransferProtocol(0);
    prompts.clear();
    emit control.transferEvent(7, 1);
    emit control.transferEvent(2, 1);
    EXPECT_EQ(shownMessages(prompts),
              QStringList{"File Transfer|16|File [" + path("in hand.bin") + "] was interrupted or canceled."});
    EXPECT_TRUE(s.cmdResend->isEnabled());
    prompts.clear();
    emit control.transferEvent(7, 1);
    emit control.transferEvent(10, 1);
    EXPECT_EQ(shownMessages(prompts), QStringList{"File Transfer|64|The following file(s) transfered successfully.\r\n\r\n"
                                             + path("in hand.bin") + "\r\n" + path("in hand.bin")});
    EXPECT_EQ(s.progress->value(), 100);
    EXPECT_EQ(s.lblProgress->text(), "100 %");
}

// The pages: the link shows the log, Back the progress, Abort with no run changes nothing.
TEST_F(TransferDialogs, PagesAndAbortWithoutARun)
{
    frmSendFile s;
    s.Init(&control, path("a.bin"), "KERMIT");
    s.show();
    EXPECT_EQ(s.windowTitle(), "Send File");
    EXPECT_EQ(s.pageInFront(), s.frameSelect);
    // A tool window without a close box of its own.
    EXPECT_TRUE(s.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(s.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(s.cboProtocol->currentText(), "KERMIT");
    EXPECT_EQ(s.txtFile->text(), path("a.bin"));
    EXPECT_EQ(s.lblActionList->toolTip(), "Click this link to display the complete list of actions.");
    for (QLabel *l : {s.lblAction, s.lblBytesTransfered, s.lblFileSize})
        EXPECT_EQ(l->text(), "---");

    // A send that cannot start on the closed port ends at once and offers Close.
    touch("a.bin");
    s.cmdSend->click();
    EXPECT_EQ(s.pageInFront(), s.frameProgress);
    EXPECT_TRUE(s.frameSelect->isHidden());
    EXPECT_EQ(control.transferProtocol(), 9);
    EXPECT_EQ(s.FileTransferProtocol, "KERMIT");
    EXPECT_TRUE(s.cmdClose->isEnabled());
    EXPECT_FALSE(s.cmdAbort->isEnabled());
    ASSERT_EQ(s.lstActions->count(), 1);

    emit s.lblActionList->linkActivated("actions");
    EXPECT_EQ(s.pageInFront(), s.frameActions);
    s.cmdBack->click();
    EXPECT_EQ(s.pageInFront(), s.frameProgress);
    EXPECT_TRUE(s.frameActions->isHidden());

    s.cmdAbort->setEnabled(true);
    s.FilesTransferedSuccessfully = "kept";
    s.cmdAbort->click();
    EXPECT_TRUE(s.cmdAbort->isEnabled());
    EXPECT_EQ(s.FilesTransferedSuccessfully, "kept");

    s.cmdResend->click();
    EXPECT_EQ(s.pageInFront(), s.frameSelect);
    EXPECT_TRUE(s.frameProgress->isHidden());
    EXPECT_EQ(s.cboProtocol->currentText(), "KERMIT");
    EXPECT_EQ(s.txtFile->text(), path("a.bin"));
}

// Before a receive starts: the box each wrong entry gets, the dialog staying on the
// selection page with what was typed, and the path kept where the Part keeps it.
// Esc, and a close box the window system shows all the same, press Cancel on the selection
// page and Close once the run has ended.
TEST_F(TransferDialogs, EscAndTheCloseBoxPressTheClosingButton)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        auto press = [closeBox](QDialog &d) {
            if (closeBox) {
                d.close();
            } else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&d, &esc);
            }
        };
        frmSendFile selecting;
        selecting.Init(&control, path("a.bin"), "KERMIT");
        selecting.show();
        press(selecting);
        EXPECT_FALSE(selecting.isVisible());

        frmSendFile ended;
        ended.Init(&control, path("a.bin"), "KERMIT");
        ended.show();
        touch("a.bin");
        ended.cmdSend->click();
        ASSERT_EQ(ended.pageInFront(), ended.frameProgress);
        ASSERT_TRUE(ended.cmdClose->isEnabled());
        press(ended);
        EXPECT_FALSE(ended.isVisible());
    }
}

TEST_F(TransferDialogs, ReceiveChecksBeforeStarting)
{
    touch("exists.bin");
    const QString missing =
        "Missing file path to receive file to.  Please enter a file path before starting the file transfer!";
    struct Case {
        const char *label;
        const char *protocol;
        QString file, folder;
        QString message; // title|style|text
        QString keptFile;
    };
    const Case cases[] = {
        {"blank file", "XMODEM", "   ", path(""), "Missing File Path|48|" + missing, "stored"},
        {"blank folder", "ZMODEM", path("x"), " ", "Missing File Path|48|" + missing, "stored"},
        {"missing folder", "ZMODEM", path("x"), path("nowhere"),
         "Invalid Path|48|The specified folder does not exist.  Please enter a valid folder path!", "stored"},
        {"existing file, No", "XMODEM 1K", path("exists.bin"), path(""),
         "Overwrite File|36|The selected filename already exists: \r\n\r\n" + path("exists.bin")
             + "\r\n\r\nDo you want to overwrite this existing file?",
         path("exists.bin")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        prompts.clear();
        frmReceiveFile r;
        r.Init(&control, "", "stored", c.protocol);
        r.txtFile->setText(c.file);
        r.txtFolder->setText(c.folder);
        prompts.answerMessage(ui::vbNo);
        r.cmdReceive->click();
        EXPECT_EQ(shownMessages(prompts), QStringList{c.message});
        EXPECT_EQ(r.pageInFront(), r.frameSelect);
        EXPECT_EQ(r.lstActions->count(), 0);
        EXPECT_EQ(r.txtFile->text(), c.file);
        EXPECT_EQ(r.txtFolder->text(), c.folder);
        EXPECT_EQ(r.FileTransferReceiveFile, c.keptFile);
        EXPECT_FALSE(control.receiving());
    }
}

// The selection page of the receive dialog: the defaults, the sub-frame following the
// protocol, Browse and Select Folder.
TEST_F(TransferDialogs, ReceiveSelectionPage)
{
    frmReceiveFile r;
    r.Init(&control, "", "", "no such protocol");
    EXPECT_EQ(r.windowTitle(), "Receive File");
    EXPECT_EQ(r.txtFolder->text(), dir.path() + "/");
    EXPECT_EQ(r.txtFile->text(), dir.path() + "/");
    EXPECT_EQ(r.cboProtocol->currentIndex(), 0);
    EXPECT_EQ(r.frameSelectSubFrames->currentWidget(), r.frameSelectFile);
    EXPECT_FALSE(r.cmdOpenFile->isEnabled());
    EXPECT_FALSE(r.cmdOpenDirectory->isEnabled());

    r.cboProtocol->setCurrentText("ZMODEM");
    EXPECT_EQ(r.frameSelectSubFrames->currentWidget(), r.frameSelectFolder);
    r.txtFile->setText("typed file");
    r.txtFolder->setText("typed folder");
    r.cboProtocol->setCurrentText("XMODEM");
    EXPECT_EQ(r.frameSelectSubFrames->currentWidget(), r.frameSelectFile);
    r.cboProtocol->setCurrentText("EXTENDED XMODEM 64K");
    EXPECT_EQ(r.frameSelectSubFrames->currentWidget(), r.frameSelectFile);
    EXPECT_EQ(r.txtFile->text(), "typed file");
    EXPECT_EQ(r.txtFolder->text(), "typed folder");

    // Select Folder: a chosen folder is taken, a cancelled browser changes nothing.
    prompts.answerFolder(path("chosen"));
    r.cmdSelectFolder->click();
    EXPECT_EQ(r.txtFolder->text(), path("chosen"));
    r.cmdSelectFolder->click();
    EXPECT_EQ(r.txtFolder->text(), path("chosen"));
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].title, "Select folder to receive file:");

    // Browse: a save dialog proposing the typed file when it exists; a cancel keeps the box.
    touch("old.bin");
    r.txtFile->setText(path("old.bin"));
    prompts.clear();
    prompts.answerFile(path("new.bin"));
    r.cmdBrowse->click();
    EXPECT_EQ(r.txtFile->text(), path("new.bin"));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].kind, "save");
    EXPECT_EQ(prompts.shown()[0].title, "Select File To Receive:");
    EXPECT_EQ(prompts.shown()[0].filter, "All Files (*.*)|*.*");
    EXPECT_EQ(prompts.shown()[0].fileName, "old.bin");
    r.txtFile->setText("typed again");
    r.cmdBrowse->click();
    EXPECT_EQ(r.txtFile->text(), path("new.bin"));
}

// Before a send starts: a name that is neither a file nor a pattern only beeps; Browse
// cancelled puts the remembered file back.
TEST_F(TransferDialogs, SendChecksAndBrowse)
{
    frmSendFile s;
    s.Init(&control, path("remembered.bin"), "ZMODEM");
    s.txtFile->setText(path("missing.bin"));
    s.cmdSend->click();
    EXPECT_EQ(beeps(prompts), 1);
    EXPECT_TRUE(shownMessages(prompts).isEmpty());
    EXPECT_EQ(s.pageInFront(), s.frameSelect);
    EXPECT_EQ(s.FileTransferSendFile, path("remembered.bin"));

    // A pattern that matches nothing is not tested: the run starts and ends as interrupted.
    prompts.clear();
    s.txtFile->setText(path("*.none"));
    s.cmdSend->click();
    EXPECT_EQ(s.pageInFront(), s.frameProgress);
    EXPECT_EQ(s.txtFileSending->text(), path("*.none"));
    EXPECT_EQ(s.FileTransferSendFile, path("*.none"));
    EXPECT_TRUE(s.cmdClose->isEnabled());

    s.cmdResend->click();
    s.txtFile->setText("typed");
    prompts.clear();
    s.cmdBrowse->click();
    EXPECT_EQ(s.txtFile->text(), path("*.none"));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].kind, "open");
    EXPECT_EQ(prompts.shown()[0].title, "Select File To Send:");
    EXPECT_TRUE(prompts.shown()[0].mustExist);
    prompts.answerFile(path("picked.bin"));
    s.cmdBrowse->click();
    EXPECT_EQ(s.txtFile->text(), path("picked.bin"));
}

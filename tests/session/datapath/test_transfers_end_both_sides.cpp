// A transfer that the user aborts, or whose file cannot be written, ends on both sides at
// once, on a line at the pace of 115200 baud with the real tools at its far end: the far
// tool reads our cancel as one and ends, long before its own time-outs (about 50 s) would
// have ended it; and the box says what failed, never naming an empty file.
#include "tests/session/datapath/PacedLineFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace transfer_session_tests;

namespace {

constexpr qint64 kKiB = 1024;
// Far beyond what the cancel needs, far below the far tools' own time-outs.
constexpr int kFarEndBoundMs = 12000;

// A small filesystem of its own, mounted for the test (the test runs as root: CI does) and
// gone with it. A machine where it cannot be mounted fails the test, saying why.
class SmallDisk
{
public:
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mount(const QString &path, qint64 size, bool readOnly, QString *error)
    {
        m_path = path;
        if (!QDir().mkpath(path)) {
            *error = QStringLiteral("cannot make %1").arg(path);
            return false;
        }
        const QByteArray options = QStringLiteral("size=%1,mode=0755").arg(size).toLatin1();
        if (::mount("zelmor-test", QFile::encodeName(path).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), options.constData())
            != 0) {
            *error = QStringLiteral("a small filesystem could not be mounted at %1 (%2): this test fills a disk "
                                    "and needs to run as root (CAP_SYS_ADMIN)")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_mounted = true;
        return true;
    }
    bool full() const
    {
        struct statvfs disk {};
        return ::statvfs(QFile::encodeName(m_path).constData(), &disk) == 0 && disk.f_bfree == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

// The far tool's pid once socat has started it; 0 when it does not appear.
int farTool(const peers::PeerProcess &far, const QString &program)
{
    int pid = 0;
    waitUntil(
        [&] {
            const QList<int> found = childrenRunning(program, far.pid());
            pid = found.isEmpty() ? 0 : found.first();
            return pid != 0;
        },
        10000);
    return pid;
}

bool ended(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

struct AbortCase {
    const char *test;
    const char *protocol;   // as the dialogs' list names it
    const char *farReceive; // the far end's receiver
    const char *farTool;    // its program
    // What the line still holds when Abort comes: the far end is inside a block or packet,
    // past its header (an XMODEM block is short: the line holds its end).
    int heldAtLeast;
    int heldAtMost;
};

void PrintTo(const AbortCase &k, std::ostream *os)
{
    *os << k.test;
}

const AbortCase kAborts[] = {
    {"KERMIT", "KERMIT", "gkermit -X -i -r", "gkermit", 64, 4096},
    // Without streaming the receiver acknowledges every packet and checks every number.
    {"KERMIT_without_streaming", "KERMIT", "gkermit -X -S -i -r", "gkermit", 64, 4096},
    {"XMODEM", "XMODEM", "rx -b got.bin", "rx", 16, 120},
    {"XMODEM_1K", "XMODEM 1K", "rx -b -c got.bin", "rx", 64, 1024},
    {"YMODEM", "YMODEM", "rb -b", "rb", 64, 1024},
};

class AbortedSends : public PacedLineTest, public ::testing::WithParamInterface<AbortCase>
{
};

class EndsBothSides : public PacedLineTest
{
protected:
    QString disk() const { return dir.path() + "/disk"; }
    // The far end of the line has brought these bytes (read there, so gone from it).
    bool farHeard(const QByteArray &bytes)
    {
        const int fd = peers::openRawTty(farLine());
        if (fd < 0)
            return false;
        QByteArray heard;
        const bool found = waitUntil(
            [&] {
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                    heard.append(buffer, n);
                return heard.contains(bytes);
            },
            10000);
        ::close(fd);
        return found;
    }
    SmallDisk small;
};

} // namespace

// Abort at about 30 % of the file: the far receiver ends within seconds, by our cancel.
TEST_P(AbortedSends, EndTheFarReceiverAtOnce)
{
    const AbortCase k = GetParam();
    constexpr int kFileSize = 160 * 1024;
    openLine(false);
    if (HasFatalFailure())
        return;
    writeFile(in() + "/ours.bin", randomBytes(kFileSize));
    frmSession *w = serialWindow(true);
    ASSERT_EQ(w->state().cnConnectionState, 1);

    startFar(QString::fromLatin1(k.farReceive));
    const int pid = farTool(far, QString::fromLatin1(k.farTool));
    ASSERT_GT(pid, 0) << far.logText().toStdString();
    qint64 endedAfterMs = -1;
    drive<frmSendFile>(w, &frmSession::sendFile, [&](frmSendFile &d) {
        d.cboProtocol->setCurrentText(QString::fromLatin1(k.protocol));
        d.txtFile->setText(in() + "/ours.bin");
        d.cmdSend->click();
        ASSERT_EQ(d.pageInFront(), d.frameProgress) << "the send started";
        // Abort at about 30 %, while the line is in the middle of a block or packet: the
        // Abort drops the rest of it, and the far end is left inside it.
        QElapsedTimer sinceAbort;
        bool endedBefore = false;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (sinceAbort.isValid() || paced.carried() < kFileSize * 3 / 10 || paced.buffered() < k.heldAtLeast
                    || paced.buffered() > k.heldAtMost)
                    return sinceAbort.isValid();
                endedBefore = ended(pid);
                sinceAbort.start();
                d.cmdAbort->click();
                return true;
            },
            60000))
            << paced.carried() << "\n" << far.logText().toStdString();
        ASSERT_FALSE(endedBefore) << far.logText().toStdString();
        EXPECT_TRUE(waitUntil([&] { return ended(pid); }, kFarEndBoundMs))
            << "the far " << k.farTool << " is still receiving\n" << far.logText().toStdString();
        endedAfterMs = sinceAbort.elapsed();
        ASSERT_TRUE(finished(d, 20000));
        d.cmdClose->click();
    });
    std::printf("%s: the far %s ended %.2f s after Abort, %lld of %d bytes carried, %lld dropped by the Abort\n",
                k.test, k.farTool, endedAfterMs / 1000.0, paced.carried(), kFileSize, paced.flushed());
    EXPECT_GT(paced.flushed(), 0) << "the Abort left the far end inside a block";
    EXPECT_LT(paced.carried(), kFileSize);
    // The session goes on: the line is free for the terminal again.
    EXPECT_EQ(w->state().cnConnectionState, 1);
    EXPECT_TRUE(com(w).isPortOpen());
}

INSTANTIATE_TEST_SUITE_P(Protocols, AbortedSends, ::testing::ValuesIn(kAborts),
                         [](const ::testing::TestParamInfo<AbortCase> &i) { return std::string(i.param.test); });

// A ZMODEM receive into a small filesystem that fills: the run stops when the write fails,
// the far sz with it, and the box says why and how much had come; the file that was there
// before stays as it was, and the partial one goes.
TEST_F(EndsBothSides, AFullDiskStopsTheFarSenderAndSaysWhy)
{
    QString error;
    ASSERT_TRUE(small.mount(disk(), 96 * kKiB, false, &error)) << error.toStdString();
    openLine(false);
    if (HasFatalFailure())
        return;
    const QByteArray before = randomBytes(8 * 1024);
    writeFile(disk() + "/big.bin", before);
    writeFile(farDir() + "/big.bin", randomBytes(400 * 1024));
    frmSession *w = serialWindow(true);
    ASSERT_EQ(w->state().cnConnectionState, 1);

    qint64 stoppedAfterMs = -1;
    qint64 shown = -1;
    drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
        d.cboProtocol->setCurrentText("ZMODEM");
        d.txtFolder->setText(disk());
        d.cmdReceive->click();
        ASSERT_EQ(d.pageInFront(), d.frameProgress) << "the receive started";
        startFar("sz -b big.bin");
        const int pid = farTool(far, "sz");
        ASSERT_GT(pid, 0) << far.logText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return small.full() || ended(pid); }, 60000));
        ASSERT_FALSE(ended(pid)) << "the far sz ended before the disk was full\n" << far.logText().toStdString();
        QElapsedTimer sinceFull;
        sinceFull.start();
        EXPECT_TRUE(waitUntil([&] { return ended(pid); }, kFarEndBoundMs))
            << "the far sz goes on sending\n" << far.logText().toStdString();
        stoppedAfterMs = sinceFull.elapsed();
        ASSERT_TRUE(finished(d, 20000));
        const QStringList boxes = shownMessages(prompts);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_EQ(boxes.first(), QStringLiteral("File Transfer|16|File [%1/big.bin] was interrupted or canceled.\r\n\r\n"
                                                "Cannot write into %1: No space left on device")
                                     .arg(disk()));
        shown = d.lblBytesTransfered->text().section(' ', 0, 0).toLongLong();
        EXPECT_GT(shown, 32 * kKiB) << d.lblBytesTransfered->text().toStdString();
        EXPECT_LT(shown, 96 * kKiB) << d.lblBytesTransfered->text().toStdString();
        d.cmdClose->click();
    });
    std::printf("the far sz ended %.2f s after the disk was full; %lld bytes shown as received\n",
                stoppedAfterMs / 1000.0, shown);
    EXPECT_TRUE(readFile(disk() + "/big.bin") == before);
    EXPECT_EQ(QDir(disk()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"big.bin"});
    EXPECT_EQ(w->state().cnConnectionState, 1);
}

// A run that fails before any file is named: the box says what failed, with no empty
// name in it.
TEST_F(EndsBothSides, AFailureBeforeAFileIsNamedNamesNoEmptyFile)
{
    QString error;
    ASSERT_TRUE(small.mount(disk(), 64 * kKiB, true, &error)) << error.toStdString();
    frmSession *w = serialWindow(true);
    struct Case {
        QString folder;
        const char *farSend;
        QString why;
    };
    const Case cases[] = {
        {disk(), nullptr, "Cannot write into " + disk() + ": Read-only file system"},
        {in(), "sz -b missing.bin", "rz ended with exit code 128"},
    };
    for (const Case &c : cases) {
        prompts.clear();
        drive<frmReceiveFile>(w, &frmSession::receiveFile, [&](frmReceiveFile &d) {
            d.cboProtocol->setCurrentText("ZMODEM");
            d.txtFolder->setText(c.folder);
            d.cmdReceive->click();
            if (c.farSend) {
                // The far sender cancels as it starts: once rz reads, so that it cannot miss
                // the cancel while it starts up; and as a device does, whose line stays open
                // after its last word (socat, whose child fails, may end before passing it on).
                ASSERT_TRUE(farHeard("\x18" "B01")) << "rz sent no ZRINIT";
                static constexpr peers::Ending cancels{"\\x18\\x18"};
                startFar(QString::fromLatin1(c.farSend), &cancels);
            }
            ASSERT_TRUE(finished(d, 30000)) << far.logText().toStdString();
            d.cmdClose->click();
        });
        const QStringList boxes = shownMessages(prompts);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes.first().startsWith("File Transfer|16|The transfer was interrupted or canceled.\r\n\r\n" + c.why))
            << boxes.first().toStdString();
        EXPECT_FALSE(boxes.first().contains("[]")) << boxes.first().toStdString();
    }
}

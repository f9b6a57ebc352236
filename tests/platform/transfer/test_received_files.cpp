// Received files against a hostile sender: the sender's tool runs as a child whose output
// is fed to the engine and whose input takes what the engine writes.
#include "platform/transfer/ToolTransfer.h"
#include "platform/transfer/TransferProtocol.h"
#include "platform/transfer/ZmodemFileHeader.h"
#include "tests/platform/transfer/TransferFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using transfer::ToolTransfer;
using transfer::TransferProtocol;
using transfer::ZmodemFileHeader;
using namespace transfer_tests;

namespace {

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class ReceivedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(in()));
        ASSERT_TRUE(QDir().mkpath(far()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }
    void TearDown() override
    {
        sender.kill();
        sender.waitForFinished(2000);
    }
    QString in() const { return dir.path() + "/in"; }
    QString far() const { return dir.path() + "/far"; }
    QString outside() const { return dir.path() + "/outside"; }

    // Runs the sender (a command of our own, in the far folder) against a receiving engine.
    bool receive(int protocol, const QString &program, const QStringList &args)
    {
        ToolTransfer engine([this](const QByteArray &data) { sender.write(data); });
        QObject::connect(&sender, &QProcess::readyReadStandardOutput, &engine,
                         [&] { engine.feed(sender.readAllStandardOutput()); });
        bool ended = false;
        QObject::connect(&engine, &ToolTransfer::finished, &engine, [&](bool ok) {
            ended = true;
            complete = ok;
        });
        sender.setWorkingDirectory(far());
        sender.start(program, args);
        if (!sender.waitForStarted(5000))
            return false;
        transfer::TransferJob job;
        job.protocol = protocol;
        job.receiveFolder = in();
        QString error;
        if (!engine.start(job, &error))
            return false;
        const bool done = waitUntil([&] { return ended; }, 30000);
        sender.disconnect(&engine);
        // The sender ends on its own after the transfer; the next case starts a new one.
        if (!sender.waitForFinished(5000))
            sender.kill();
        sender.waitForFinished(2000);
        return done;
    }

    QTemporaryDir dir;
    QProcess sender;
    bool complete = false;
};

} // namespace

// Whatever mode the sender names, a received file gets 0666 less the umask.
TEST_F(ReceivedFiles, AFileArrivesWithoutTheModeTheSenderNames)
{
    const mode_t mask = ::umask(022);
    struct Case { const char *name; int protocol; const char *program; QStringList args; };
    const Case cases[] = {
        {"ZMODEM", TransferProtocol::Zmodem, "sz", {"-b", "-q", "--", "s.bin"}},
        {"ZMODEM/Save", TransferProtocol::ZmodemSave, "sz", {"-b", "-r", "-q", "--", "s.bin"}},
        {"YMODEM", TransferProtocol::Ymodem, "sb", {"-b", "-k", "-q", "--", "s.bin"}},
    };
    writeFile(far() + "/s.bin", randomBytes(3000));
    ASSERT_EQ(::chmod(QFile::encodeName(far() + "/s.bin").constData(), 06777), 0);
    for (const Case &c : cases) {
        QDir(in()).removeRecursively();
        QDir().mkpath(in());
        ASSERT_TRUE(receive(c.protocol, c.program, c.args)) << c.name;
        EXPECT_TRUE(complete) << c.name;
        EXPECT_EQ(readFile(in() + "/s.bin"), randomBytes(3000)) << c.name;
        EXPECT_EQ(modeOf(in() + "/s.bin"), 0644) << c.name;
    }
    ::umask(mask);
}

// ZMODEM/Save resumes in the private work folder like every other receive: a link in the
// folder is not followed, a file of the folder that the new one does not continue is not
// written over, and the partial file is still completed.
TEST_F(ReceivedFiles, ResumingKeepsTheFoldersPromise)
{
    const QByteArray whole = randomBytes(200000);
    writeFile(far() + "/partial.bin", whole);
    writeFile(in() + "/partial.bin", whole.left(70000));
    writeFile(far() + "/link.bin", "from the peer, a longer text than the target holds");
    writeFile(outside() + "/target", "outside");
    ASSERT_TRUE(QFile::link(outside() + "/target", in() + "/link.bin"));
    writeFile(far() + "/other.txt", "new");
    writeFile(in() + "/other.txt", "original text");

    ASSERT_TRUE(receive(TransferProtocol::ZmodemSave, "sz",
                        {"-b", "-r", "-q", "--", "partial.bin", "link.bin", "other.txt"}));
    EXPECT_TRUE(complete);
    EXPECT_TRUE(readFile(in() + "/partial.bin") == whole);
    EXPECT_EQ(readFile(outside() + "/target"), "outside");
    EXPECT_TRUE(QFileInfo(in() + "/link.bin").isSymLink());
    EXPECT_EQ(readFile(in() + "/link.bin.1"), "from the peer, a longer text than the target holds");
    EXPECT_EQ(readFile(in() + "/other.txt"), "original text");
    // What the receiver made of a file that does not continue the one there is kept beside it.
    EXPECT_TRUE(QFileInfo::exists(in() + "/other.txt.1"));
    EXPECT_EQ(QDir(in()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"link.bin", "link.bin.1", "other.txt", "other.txt.1", "partial.bin"}));
}

TEST(ZmodemFileHeaderNames, NamesComeFromFileHeadersOnly)
{
    // ZPAD ZDLE 'A' ZFILE, four flags, CRC, then the subpacket: name, NUL, the rest.
    const QByteArray header = QByteArray("*\x18" "A\x04") + QByteArray(4, '\0') + "cc";
    const QByteArray escapedName = QByteArray("a\x18\x58" "b.txt"); // ZDLE X is a ZDLE byte
    const QByteArray wire = "rz\r" + header + escapedName + QByteArray(1, '\0') + "123 0 0\x18k" + "cc" +
                            QByteArray("*\x18" "A\x0a") + QByteArray(4, '\0') + "cc" + "data.txt" +
                            QByteArray(1, '\0');
    const QStringList expected{QStringLiteral("a\x18" "b.txt")};
    for (int piece : {1, 3, 1000}) {
        ZmodemFileHeader reader;
        QStringList names;
        for (qsizetype at = 0; at < wire.size(); at += piece)
            names += reader.feed(wire.mid(at, piece));
        EXPECT_EQ(names, expected) << piece;
    }
}

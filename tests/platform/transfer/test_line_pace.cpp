// Our own sending engines hand a file's bulk to the line only while the line holds little:
// a line that carries nothing gets no more than its bound and a block, and what a report
// shows as sent never exceeds what the line has carried, also after an Abort of a send by
// lrzsz to a real rz. The line here is the test's own: it holds what it is given until the
// test lets it carry a share.
#include "tests/platform/transfer/TransferFiles.h"

#include "platform/transfer/AsciiTransfer.h"
#include "platform/transfer/BlockTransfer.h"
#include "platform/transfer/ToolTransfer.h"
#include "platform/transfer/TransferProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>

using namespace transfer;
using namespace transfer_tests;

namespace {

constexpr int kFileSize = 256 * 1024;
constexpr qsizetype kShare = 1000; // what the line carries each time it is let

struct PaceCase {
    const char *name;
    int protocol;
    qsizetype most; // the most the line may be handed beyond what it carried
};

void PrintTo(const PaceCase &k, std::ostream *os)
{
    *os << k.name;
}

class LinePace : public ::testing::TestWithParam<PaceCase>
{
protected:
    // A few turns of the event loop, and a moment of the line's time (reports come at most
    // ten times a second).
    static void turn()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        QTest::qWait(2);
    }
};

} // namespace

TEST_P(LinePace, OurEnginesWaitForTheLine)
{
    const PaceCase k = GetParam();
    QTemporaryDir dir;
    const QByteArray data = randomBytes(kFileSize);
    writeFile(dir.path() + "/f.bin", data);

    QByteArray held;
    QByteArray carried;
    qsizetype mostHeld = 0;
    const auto writer = [&](const QByteArray &bytes) {
        held += bytes;
        mostHeld = std::max(mostHeld, held.size());
    };
    std::unique_ptr<TransferEngine> engine;
    if (k.protocol == TransferProtocol::Ascii)
        engine = std::make_unique<AsciiTransfer>(writer);
    else
        engine = std::make_unique<BlockTransfer>(writer);
    engine->setLineHeld([&] { return qint64(held.size()); });
    int reports = 0;
    QStringList ahead;
    QObject::connect(engine.get(), &TransferEngine::action, [&](int code, qint64 count) {
        if (code != TransferEngine::Transmitting)
            return;
        ++reports;
        if (count > carried.size())
            ahead << QStringLiteral("%1 shown, %2 carried").arg(count).arg(carried.size());
    });
    bool ended = false;
    bool complete = false;
    QObject::connect(engine.get(), &TransferEngine::finished, [&](bool whole) {
        ended = true;
        complete = whole;
    });

    TransferJob job;
    job.protocol = k.protocol;
    job.sending = true;
    job.files = {dir.path() + "/f.bin"};
    QString error;
    ASSERT_TRUE(engine->start(job, &error)) << error.toStdString();
    const bool streamed = k.protocol == TransferProtocol::YmodemG;
    if (streamed)
        engine->feed("G"); // the receiver asks for the batch: block 0 goes
    // YMODEM-G: block 0 (133 bytes), the file's blocks of 1029, EOT; then, answered, the
    // empty block 0 that closes the batch.
    const qsizetype stream = 133 + (kFileSize / 1024) * 1029 + 1;
    int phase = 0;
    for (int round = 0; !ended && round < 10000; ++round) {
        turn();
        if (streamed && round == 0)
            engine->feed("G"); // and for the file's data
        const QByteArray share = held.left(kShare);
        held.remove(0, share.size());
        carried += share;
        engine->lineTookMore();
        if (streamed && phase == 0 && held.isEmpty() && carried.size() == stream) {
            engine->feed("\x06G"); // EOT answered, the next header asked for
            phase = 1;
        } else if (streamed && phase == 1 && held.isEmpty() && carried.size() == stream + 133) {
            engine->feed("\x06");
            phase = 2;
        }
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(complete) << engine->failureText().toStdString();
    EXPECT_LE(mostHeld, k.most);
    EXPECT_GE(reports, 3);
    EXPECT_TRUE(ahead.isEmpty()) << ahead.mid(0, 5).join('\n').toStdString();
    if (!streamed) {
        EXPECT_TRUE(carried == data) << "the file went whole, in order";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LinePace,
                         ::testing::Values(PaceCase{"ASCII", TransferProtocol::Ascii, 2 * TransferEngine::LineAhead},
                                           PaceCase{"YMODEM_G", TransferProtocol::YmodemG,
                                                    TransferEngine::LineAhead + 1024 + 5}),
                         [](const ::testing::TestParamInfo<PaceCase> &i) { return std::string(i.param.name); });


// sz sends through the test's line to rz; then the line stops carrying while sz writes on
// until it waits, far ahead of the line. The Abort drops what the line held and what sz had
// written (none of it crossed the line): no report shows more than the line carried, also
// while sz is slow to end (held stopped here until the engine kills it).
TEST(ToolLinePace, AnAbortedSendShowsOnlyWhatTheLineCarried)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/far"));
    writeFile(dir.path() + "/f.bin", randomBytes(kFileSize * 4));
    QByteArray held;
    qint64 carried = 0;
    ToolTransfer engine([&](const QByteArray &bytes) { held += bytes; });
    engine.setLineHeld([&] { return qint64(held.size()); });
    QProcess far;
    far.setWorkingDirectory(dir.path() + "/far");
    QObject::connect(&far, &QProcess::readyReadStandardOutput, &engine,
                     [&] { engine.feed(far.readAllStandardOutput()); });
    far.start(QStringLiteral("rz"), {QStringLiteral("-b"), QStringLiteral("-q")});
    ASSERT_TRUE(far.waitForStarted(5000));
    // sz counts a block as sent a little before it has written all of it.
    constexpr qint64 kSzBlock = 16 * 1024;
    int reports = 0;
    QStringList ahead;
    QObject::connect(&engine, &TransferEngine::action, [&](int code, qint64 count) {
        if (code != TransferEngine::Transmitting)
            return;
        ++reports;
        if (count > carried + kSzBlock)
            ahead << QStringLiteral("%1 shown, %2 carried").arg(count).arg(carried);
    });
    bool ended = false;
    QObject::connect(&engine, &TransferEngine::finished, [&](bool) { ended = true; });
    TransferJob job;
    job.protocol = TransferProtocol::Zmodem;
    job.sending = true;
    job.files = {dir.path() + "/f.bin"};
    QString error;
    ASSERT_TRUE(engine.start(job, &error)) << error.toStdString();
    const auto carry = [&] {
        const QByteArray share = held.left(kShare);
        held.remove(0, share.size());
        far.write(share);
        carried += share.size();
        engine.lineTookMore();
    };
    for (int round = 0; !ended && (carried < 64 * 1024 || reports < 3) && round < 10000; ++round) {
        QTest::qWait(2);
        carry();
    }
    ASSERT_FALSE(ended) << engine.failureText().toStdString();
    // The line stalls; sz fills what lies between it and the line, and says so.
    QTest::qWait(500);
    const QList<int> sz = childrenRunning(QStringLiteral("sz"));
    ASSERT_EQ(sz.size(), 1);
    ASSERT_EQ(::kill(sz.first(), SIGSTOP), 0);
    const int reportsBefore = reports;
    held.clear(); // the port's buffer, dropped with the Abort
    engine.abort();
    // The engine kills a tool that has not ended 3 s after the Abort.
    QElapsedTimer sinceAbort;
    sinceAbort.start();
    while (!ended && sinceAbort.elapsed() < 20000) {
        QTest::qWait(2);
        carry();
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ahead.isEmpty()) << ahead.mid(0, 5).join('\n').toStdString() << "\n"
                                 << reports - reportsBefore << " reports after the Abort";
    far.kill();
    far.waitForFinished(2000);
}

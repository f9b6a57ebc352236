// Our own sending engines hand a file's bulk to the line only while the line holds little:
// a line that carries nothing gets no more than its bound and a block, and what a report
// shows as sent never exceeds what the line has carried. The line here is the test's own:
// it holds what it is given until the test lets it carry a share.
#include "tests/platform/transfer/TransferFiles.h"

#include "platform/transfer/AsciiTransfer.h"
#include "platform/transfer/BlockTransfer.h"
#include "platform/transfer/TransferProtocol.h"

#include <QCoreApplication>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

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

#include "platform/transfer/ReceiveFolder.h"
#include "platform/transfer/TransferProtocol.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/platform/transfer/TransferFiles.h"

#include <QDir>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using transfer::ReceiveFolder;
using transfer::TransferProtocol;
using transports::SerialControl;
using transports::SerialPortMap;
using namespace transfer_tests;

namespace {

constexpr int kPort = 41;
constexpr int kFarPort = 42;
constexpr int kMiB = 1024 * 1024;

// The reports of one run.
struct Events {
    QList<int> codes;
    QList<int> counts;
    QStringList files; // the control's file at each report
    std::string describe() const
    {
        QStringList parts;
        for (int i = 0; i < codes.size(); ++i)
            parts << QStringLiteral("%1:%2").arg(codes[i]).arg(counts[i]);
        return parts.join(' ').toStdString() + "\n";
    }
    bool ended() const { return !codes.isEmpty() && (codes.last() == 10 || codes.last() == 2); }
    bool complete() const { return !codes.isEmpty() && codes.last() == 10; }
    QList<int> codesOf(int code) const
    {
        QList<int> out;
        for (int i = 0; i < codes.size(); ++i)
            if (codes[i] == code)
                out.append(counts[i]);
        return out;
    }
};

void record(SerialControl &c, Events &e)
{
    QObject::connect(&c, &SerialControl::transferEvent, &c, [&c, &e](int code, int count) {
        e.codes.append(code);
        e.counts.append(count);
        e.files.append(c.transferFile());
    });
}

class TransferFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pair.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, pair.endA()}, {kFarPort, pair.endB()}});
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/in"));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/far"));
        control.setPortNumber(kPort);
        ASSERT_TRUE(control.setPortOpen(true)) << control.lastErrorText().toStdString();
        record(control, events);
    }
    void TearDown() override
    {
        far.stop();
        SerialPortMap::setMappings({});
    }

    QString in() const { return dir.path() + "/in"; }
    QString farDir() const { return dir.path() + "/far"; }

    // The far end: a tool on pipes bridged to the other pty end by socat, run in the far
    // folder. The command is built here from our own file names only.
    void startFar(const QString &command)
    {
        QString error;
        ASSERT_TRUE(startToolAtFarEnd(far, pair.endB(), farDir(), command, dir.path() + "/far.log", &error))
            << error.toStdString();
    }
    void startFarRaw(const QStringList &args)
    {
        QString error;
        ASSERT_TRUE(far.start("socat", args, dir.path() + "/far.log", &error)) << error.toStdString();
    }

    bool waitEnd(int ms) { return waitUntil([this] { return events.ended(); }, ms); }
    bool waitFarEnd(int ms) { return waitUntil([this] { return !far.isRunning(); }, ms); }

    QTemporaryDir dir;
    peers::SocatPtyPair pair;
    peers::PeerProcess far;
    SerialControl control;
    Events events;
};

// The lrzsz and gkermit protocols against the real tool at the far end, 1 MiB each, but
// for the protocols that wait for an answer to every 128-byte block (about 2 ms a block
// through a pty pair) and YMODEM (rb and sb, about 16 s a MiB): a quarter of a MiB keeps
// each case within seconds.
const ToolCase kToolCases[] = {
    {"ZMODEM", TransferProtocol::Zmodem, kMiB, "sz -b %1", "rz -b"},
    {"ZMODEM/Save", TransferProtocol::ZmodemSave, kMiB, "sz -b %1", "rz -b"},
    {"KERMIT", TransferProtocol::Kermit, kMiB, "gkermit -X -i -s %1", "gkermit -X -i -r"},
    {"XMODEM 1K", TransferProtocol::Xmodem1K, kMiB, "sx -b -k %1", "rx -b -c %1"},
    {"XMODEM/CRC", TransferProtocol::XmodemCrc, kMiB / 4, "sx -b %1", "rx -b -c %1"},
    {"XMODEM", TransferProtocol::Xmodem, kMiB / 4, "sx -b %1", "rx -b %1"},
    {"YMODEM", TransferProtocol::Ymodem, kMiB / 8, "sb -b -k %1", "rb -b"},
    {"EXTENDED XMODEM 1K", TransferProtocol::ExtendedXmodem1K, kMiB, "sx -b -k %1", "rx -b -c %1"},
    {"EXTENDED XMODEM 128", TransferProtocol::ExtendedXmodem128, kMiB / 4, "sx -b %1", "rx -b -c %1"},
};

class ToolProtocol : public TransferFixture, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolProtocol, ReceivesFromTheToolByteForByte)
{
    const ToolCase k = GetParam();
    const QByteArray data = randomBytes(k.size);
    const QString source = farDir() + "/data.bin";
    writeFile(source, data);
    const bool named = TransferProtocol::carriesNames(k.protocol);
    const QString target = in() + (named ? "/data.bin" : "/chosen.bin");

    control.setTransferProtocol(k.protocol);
    control.setReceiveFolder(in());
    control.setTransferFile(named ? QString() : target);
    ASSERT_TRUE(control.setReceiving(true)) << control.lastErrorText().toStdString();
    startFar(QString::fromLatin1(k.farSend).arg(source));
    ASSERT_TRUE(waitEnd(60000)) << k.name;
    ASSERT_TRUE(events.complete()) << k.name << " " << events.describe() << far.logText().toStdString();
    EXPECT_TRUE(readFile(target) == data) << k.name;
    EXPECT_TRUE(control.transferFailureText().isEmpty());
    // Progress codes in order: synchronising, receiving with growing counts, the file, the end.
    EXPECT_EQ(events.codes.first(), 3);
    const QList<int> counts = events.codesOf(1);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << k.name;
    EXPECT_EQ(events.codesOf(6), QList<int>{k.size});
    EXPECT_EQ(events.codes.indexOf(6), events.codes.size() - 2);
    EXPECT_EQ(events.files[events.codes.indexOf(6)], target);
    EXPECT_FALSE(control.receiving());
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(in()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(target).fileName()});
    EXPECT_TRUE(waitFarEnd(10000));
}

TEST_P(ToolProtocol, SendsToTheToolByteForByte)
{
    const ToolCase k = GetParam();
    const QByteArray data = randomBytes(k.size);
    const QString source = in() + "/data.bin";
    writeFile(source, data);
    const QString received = farDir() + "/data.bin";

    control.setTransferProtocol(k.protocol);
    control.setTransferFile(source);
    // lrzsz refuses absolute names for the files it writes: the far folder is its own.
    startFar(QString::fromLatin1(k.farReceive).arg("data.bin"));
    ASSERT_TRUE(control.setSending(true)) << control.lastErrorText().toStdString();
    ASSERT_TRUE(waitEnd(60000)) << k.name;
    ASSERT_TRUE(events.complete()) << k.name << " " << events.describe() << far.logText().toStdString();
    ASSERT_TRUE(waitFarEnd(10000)) << k.name;
    EXPECT_TRUE(readFile(received) == data) << k.name;
    EXPECT_EQ(events.codes.first(), 3);
    const QList<int> counts = events.codesOf(0);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << k.name;
    EXPECT_EQ(events.codesOf(7), QList<int>{k.size});
    EXPECT_EQ(events.codes.last(), 10);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolProtocol, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase> &i) {
                             QString n = QString::fromLatin1(i.param.name);
                             n.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return n.toStdString();
                         });

} // namespace

namespace {

// Our own protocols have no tool at the far end: a second control on the other pty end
// runs the other side.
class OwnProtocol : public TransferFixture, public ::testing::WithParamInterface<int> {};

TEST_P(OwnProtocol, BothEndsOfOurOwnEngine)
{
    const int protocol = GetParam();
    const bool named = TransferProtocol::carriesNames(protocol);
    SerialControl other;
    other.setPortNumber(kFarPort);
    ASSERT_TRUE(other.setPortOpen(true)) << other.lastErrorText().toStdString();
    Events farEvents;
    record(other, farEvents);

    // YMODEM-G streams a batch; the XMODEM sizes send one file of 64 KiB (a whole number of
    // blocks of every size, so no padding is added; a block each way per round trip is slow).
    QList<QByteArray> data;
    QStringList sources;
    for (int i = 0; i < (named ? 3 : 1); ++i) {
        data.append(randomBytes(named ? kMiB / 2 + 1000 * i : kMiB));
        sources.append(farDir() + QStringLiteral("/f%1.bin").arg(i));
        writeFile(sources.last(), data.last());
    }
    const QString target = in() + "/chosen.bin";
    control.setTransferProtocol(protocol);
    control.setReceiveFolder(in());
    control.setTransferFile(target);
    ASSERT_TRUE(control.setReceiving(true)) << control.lastErrorText().toStdString();
    other.setTransferProtocol(protocol);
    other.setTransferFile(named ? farDir() + "/f*.bin" : sources.first());
    ASSERT_TRUE(other.setSending(true)) << other.lastErrorText().toStdString();
    ASSERT_TRUE(waitEnd(30000)) << protocol;
    ASSERT_TRUE(events.complete()) << events.describe();
    ASSERT_TRUE(waitUntil([&] { return farEvents.ended(); }, 5000));
    EXPECT_TRUE(farEvents.complete()) << farEvents.describe();
    EXPECT_EQ(farEvents.codesOf(7).size(), data.size());
    EXPECT_EQ(events.codesOf(6).size(), data.size());
    for (int i = 0; i < data.size(); ++i) {
        const QString got = named ? in() + QStringLiteral("/f%1.bin").arg(i) : target;
        EXPECT_TRUE(readFile(got) == data[i]) << protocol << " file " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Own, OwnProtocol,
                         ::testing::Values(int(TransferProtocol::YmodemG),
                                           int(TransferProtocol::ExtendedXmodem512),
                                           int(TransferProtocol::ExtendedXmodem2K),
                                           int(TransferProtocol::ExtendedXmodem8K),
                                           int(TransferProtocol::ExtendedXmodem32K),
                                           int(TransferProtocol::ExtendedXmodem64K)));

TEST_F(TransferFixture, AsciiSendsBytesAsTheyAreAndReceivesUntilAborted)
{
    const QByteArray data = randomBytes(kMiB);
    const QString source = in() + "/text.bin";
    writeFile(source, data);
    const QString farFile = farDir() + "/got.bin";
    startFarRaw({"-u", QStringLiteral("FILE:%1,raw,echo=0").arg(pair.endB()),
                 QStringLiteral("CREATE:%1").arg(farFile)});
    control.setTransferProtocol(TransferProtocol::Ascii);
    control.setTransferFile(source);
    ASSERT_TRUE(control.setSending(true));
    ASSERT_TRUE(waitEnd(10000));
    EXPECT_EQ(events.codes.last(), 10);
    EXPECT_EQ(events.codesOf(7), QList<int>{kMiB});
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(farFile).size() == kMiB; }, 10000));
    EXPECT_TRUE(readFile(farFile) == data);
    far.stop();

    // Receiving has no end of its own: the user's abort ends it with the file kept.
    events = Events();
    const QString target = in() + "/ascii.bin";
    control.setTransferFile(target);
    ASSERT_TRUE(control.setReceiving(true));
    startFarRaw({"-u", QStringLiteral("OPEN:%1").arg(source),
                 QStringLiteral("FILE:%1,raw,echo=0").arg(pair.endB())});
    ASSERT_TRUE(waitUntil([&] {
        return !events.codesOf(1).isEmpty() && events.codesOf(1).last() == kMiB; }, 10000));
    control.setReceiving(false);
    ASSERT_TRUE(waitEnd(5000));
    EXPECT_EQ(events.codes.last(), 2);
    EXPECT_EQ(events.counts.last(), kMiB);
    EXPECT_EQ(control.transferFile(), target);
    EXPECT_TRUE(readFile(target) == data);
}

struct BatchCase { const char *name; int protocol; const char *farSend; };

class BatchProtocol : public TransferFixture, public ::testing::WithParamInterface<BatchCase> {};

void PrintTo(const BatchCase &k, std::ostream *os)
{
    *os << k.name;
}

TEST_P(BatchProtocol, ReceivesThreeFilesAndKeepsExistingOnes)
{
    const BatchCase k = GetParam();
    QStringList names = {"one.bin", "two.bin", "three.bin"};
    QList<QByteArray> data;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        data.append(randomBytes(20000 + 7000 * i));
        paths.append(farDir() + '/' + names[i]);
        writeFile(paths.last(), data.last());
    }
    // A file of the same name already in the folder is kept; the new one gets a free name.
    writeFile(in() + "/two.bin", "older");
    control.setTransferProtocol(k.protocol);
    control.setReceiveFolder(in());
    ASSERT_TRUE(control.setReceiving(true));
    startFar(QString::fromLatin1(k.farSend).arg(paths.join(' ')));
    ASSERT_TRUE(waitEnd(30000));
    ASSERT_TRUE(events.complete()) << events.describe() << far.logText().toStdString();
    QStringList kept;
    for (int i = 0; i < events.codes.size(); ++i)
        if (events.codes[i] == 6)
            kept.append(events.files[i]);
    EXPECT_EQ(kept, QStringList({in() + "/one.bin", in() + "/two.bin.1", in() + "/three.bin"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readFile(kept.value(i)) == data[i]) << k.name << " " << i;
    EXPECT_EQ(readFile(in() + "/two.bin"), "older");
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchProtocol,
                         ::testing::Values(BatchCase{"ZMODEM", TransferProtocol::Zmodem, "sz -b %1"},
                                           BatchCase{"YMODEM", TransferProtocol::Ymodem, "sb -b -k %1"},
                                           BatchCase{"KERMIT", TransferProtocol::Kermit,
                                                     "gkermit -X -i -s %1"}));

TEST_F(TransferFixture, SendsEveryFileOfAPatternWithZmodem)
{
    QList<QByteArray> data;
    for (int i = 0; i < 3; ++i) {
        data.append(randomBytes(30000 + i));
        writeFile(in() + QStringLiteral("/p%1.bin").arg(i), data.last());
    }
    startFar("rz -b");
    control.setTransferProtocol(TransferProtocol::Zmodem);
    control.setTransferFile(in() + "/p?.bin");
    ASSERT_TRUE(control.setSending(true));
    ASSERT_TRUE(waitEnd(20000));
    ASSERT_TRUE(events.complete()) << events.describe();
    EXPECT_EQ(events.codesOf(7), QList<int>({30000, 30001, 30002}));
    // The file in hand stays named after the run until the file is set again.
    EXPECT_EQ(control.transferFile(), in() + "/p2.bin");
    control.setTransferFile(QString());
    EXPECT_EQ(control.transferFile(), QString());
    ASSERT_TRUE(waitFarEnd(10000));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readFile(farDir() + QStringLiteral("/p%1.bin").arg(i)) == data[i]);
}

struct AbortCase { const char *name; int protocol; const char *farSend; int size; };

class AbortProtocol : public TransferFixture, public ::testing::WithParamInterface<AbortCase> {};

void PrintTo(const AbortCase &k, std::ostream *os)
{
    *os << k.name;
}

// The abort is given while data certainly flows, however fast the machine: in the turn of
// the event loop after the first progress report, and against a tool that holds the rest of
// its file back until our cancel has reached it (our own sender shares our event loop, and a
// turn carries at most a block of the line, a small part of its file).
TEST_P(AbortProtocol, AbortInTheMiddleEndsBothSidesAndReportsThePartialFile)
{
    const AbortCase k = GetParam();
    const QString source = farDir() + "/big.bin";
    writeFile(source, randomBytes(k.size));
    control.setTransferProtocol(k.protocol);
    control.setReceiveFolder(in());
    ASSERT_TRUE(control.setReceiving(true));
    bool abortGiven = false;
    bool endedFirst = false;
    QObject::connect(&control, &SerialControl::transferEvent, &control, [&](int code, int count) {
        if (code != 1 || count <= 0 || abortGiven)
            return;
        abortGiven = true;
        QTimer::singleShot(0, &control, [&] {
            endedFirst = events.ended();
            control.setReceiving(false);
        });
    });
    // Without a tool at the far end, a second control on the other pty end sends.
    SerialControl other;
    Events farEvents;
    const bool own = QByteArray(k.farSend).isEmpty();
    if (own) {
        other.setPortNumber(kFarPort);
        ASSERT_TRUE(other.setPortOpen(true));
        record(other, farEvents);
        other.setTransferProtocol(k.protocol);
        other.setTransferFile(source);
        ASSERT_TRUE(other.setSending(true));
    } else {
        QString error;
        ASSERT_TRUE(peers::startToolHeldUntilCancel(far, pair.endB(), farDir(), QString::fromLatin1(k.farSend).arg(source),
                                                    dir.path() + "/far.log", &error))
            << error.toStdString();
    }
    ASSERT_TRUE(waitEnd(30000)) << events.describe() << far.logText().toStdString();
    ASSERT_TRUE(abortGiven) << "the run ended before any progress: " << events.describe();
    ASSERT_FALSE(endedFirst) << "the run ended before its abort: " << events.describe();
    EXPECT_EQ(events.codes.last(), 2);
    EXPECT_EQ(control.transferFailureText(), "Aborted");
    EXPECT_TRUE(events.codesOf(6).isEmpty());
    EXPECT_EQ(control.transferFile(), in() + "/big.bin");
    EXPECT_GT(events.counts.last(), 0);
    EXPECT_LT(events.counts.last(), k.size);
    EXPECT_EQ(QFileInfo(in() + "/big.bin").size(), events.counts.last());
    if (own) {
        EXPECT_TRUE(waitUntil([&] { return farEvents.ended(); }, 15000));
        EXPECT_EQ(farEvents.codes.last(), 2);
        EXPECT_EQ(other.transferFailureText(), "Cancelled by the far end");
    } else {
        // What the far end still sends is read, as a session reads it: a port nobody reads
        // stops reading, and a sender blocked on a full line never sees the cancel.
        control.readInput();
        QObject::connect(&control, &SerialControl::commEvent, &control, [&] { control.readInput(); });
        EXPECT_TRUE(waitFarEnd(15000)) << "the far end did not give up\n" << far.logText().toStdString();
    }
    EXPECT_FALSE(control.receiving());
}

INSTANTIATE_TEST_SUITE_P(Abort, AbortProtocol,
                         ::testing::Values(AbortCase{"ZMODEM", TransferProtocol::Zmodem, "sz -b %1", 4 * kMiB},
                                           AbortCase{"YMODEM-G", TransferProtocol::YmodemG, "", 8 * kMiB},
                                           AbortCase{"KERMIT", TransferProtocol::Kermit,
                                                     "gkermit -X -i -s %1", 4 * kMiB}));

struct HostileCase { const char *name; int protocol; const char *farSend; };

class HostileName : public TransferFixture, public ::testing::WithParamInterface<HostileCase> {};

void PrintTo(const HostileCase &k, std::ostream *os)
{
    *os << k.name;
}

TEST_P(HostileName, AHostileNameFromThePeerStaysInsideTheFolder)
{
    // The far end sends "../../x" from two folders below the far folder: written as it
    // stands from the work folder it would land beside the receive folder.
    const HostileCase k = GetParam();
    ASSERT_TRUE(QDir().mkpath(farDir() + "/a/b"));
    writeFile(farDir() + "/x", "payload");
    writeFile(in() + "/x", "older");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(farDir() + "/a/b");
    QString error;
    const bool ok = far.start("socat", {QStringLiteral("FILE:%1,raw,echo=0").arg(pair.endB()),
                                        QString::fromLatin1(k.farSend)},
                              dir.path() + "/far.log", &error);
    QDir::setCurrent(previous);
    ASSERT_TRUE(ok) << error.toStdString();
    control.setTransferProtocol(k.protocol);
    control.setReceiveFolder(in());
    ASSERT_TRUE(control.setReceiving(true));
    ASSERT_TRUE(waitEnd(20000));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"far.log"});
    EXPECT_EQ(readFile(in() + "/x"), "older");
    if (events.complete()) {
        // Taken as a plain name, beside the file of that name that was there.
        EXPECT_EQ(readFile(in() + "/x.1"), "payload");
        EXPECT_EQ(QDir(in()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"x", "x.1"}));
    } else {
        // Refused by the tool: the run says so and leaves nothing behind.
        EXPECT_EQ(events.codes.last(), 2);
        EXPECT_TRUE(control.transferFailureText().startsWith("rz ended with exit code"));
        EXPECT_TRUE(control.transferFailureText().endsWith(": Security Violation"))
            << control.transferFailureText().toStdString();
        EXPECT_EQ(QDir(in()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"x"});
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileName,
                         ::testing::Values(HostileCase{"ZMODEM", TransferProtocol::Zmodem,
                                                       "EXEC:sz -b -f ../../x"},
                                           HostileCase{"KERMIT", TransferProtocol::Kermit,
                                                       "EXEC:gkermit -X -i -P -s ../../x"}));

TEST(ReceiveFolderNames, PeerNamesBecomePlainNames)
{
    const struct { const char *peer; const char *name; } cases[] = {
        {"../x", "x"}, {"/etc/passwd", "passwd"}, {"..", "received"}, {"", "received"},
        {"a\\..\\b.txt", "b.txt"}, {"dir/", "received"}, {"tab\tname", "tab_name"},
        {"plain.bin", "plain.bin"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ReceiveFolder::confinedName(k.peer), k.name) << k.peer;
}

TEST_F(TransferFixture, ARunThatCannotStartEndsAtOnce)
{
    control.setTransferProtocol(TransferProtocol::Zmodem);
    control.setTransferFile(in() + "/missing.bin");
    EXPECT_FALSE(control.setSending(true));
    EXPECT_EQ(events.codes, QList<int>{2});
    control.setTransferProtocol(7);
    control.setReceiveFolder(in());
    EXPECT_FALSE(control.setReceiving(true));
    EXPECT_EQ(events.codes, QList<int>({2, 2}));
    EXPECT_FALSE(control.transferBusy());
}

} // namespace

namespace {

TEST_F(TransferFixture, ZmodemSaveResumesThePartFileTheFolderHolds)
{
    const QByteArray data = randomBytes(kMiB);
    writeFile(farDir() + "/resume.bin", data);
    // The part from an earlier, interrupted run; resuming appends the rest to it.
    writeFile(in() + "/resume.bin", data.left(300000));
    control.setTransferProtocol(TransferProtocol::ZmodemSave);
    control.setReceiveFolder(in());
    ASSERT_TRUE(control.setReceiving(true));
    startFar("sz -b -r " + farDir() + "/resume.bin");
    ASSERT_TRUE(waitEnd(20000));
    ASSERT_TRUE(events.complete()) << events.describe() << far.logText().toStdString();
    EXPECT_TRUE(readFile(in() + "/resume.bin") == data);
    // Once the file is in hand it never starts again from nothing (a count of 0 comes
    // before the name is known).
    for (int count : events.codesOf(1)) {
        if (count > 0) {
            EXPECT_GE(count, 300000);
        }
    }
    EXPECT_EQ(events.files[events.codes.indexOf(6)], in() + "/resume.bin");
}

} // namespace

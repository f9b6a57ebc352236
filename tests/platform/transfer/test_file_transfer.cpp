#include "platform/transfer/ReceiveFolder.h"
#include "platform/transfer/TransferProtocol.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using transfer::ReceiveFolder;
using transfer::TransferProtocol;
using transports::SerialControl;
using transports::SerialPortMap;

namespace {

constexpr int kPort = 41;
constexpr int kFarPort = 42;
constexpr int kMiB = 1024 * 1024;

QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(quint32(size) * 2654435761u);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xff);
    return b;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        const QString previous = QDir::currentPath();
        QDir::setCurrent(farDir());
        QString error;
        const bool ok = far.start("socat", {QStringLiteral("FILE:%1,raw,echo=0").arg(pair.endB()),
                                            QStringLiteral("EXEC:%1").arg(command)},
                                  dir.path() + "/far.log", &error);
        QDir::setCurrent(previous);
        ASSERT_TRUE(ok) << error.toStdString();
    }
    void startFarRaw(const QStringList &args)
    {
        QString error;
        ASSERT_TRUE(far.start("socat", args, dir.path() + "/far.log", &error)) << error.toStdString();
    }

    bool waitEnd(int ms) { return QTest::qWaitFor([this] { return events.ended(); }, ms); }
    bool waitFarEnd(int ms) { return QTest::qWaitFor([this] { return !far.isRunning(); }, ms); }

    QTemporaryDir dir;
    peers::SocatPtyPair pair;
    peers::PeerProcess far;
    SerialControl control;
    Events events;
};

struct ToolCase {
    const char *name;
    int protocol;
    int size;
    const char *farSend;    // %1: the file
    const char *farReceive; // %1: the file (for protocols without names)
};

// The lrzsz and gkermit protocols against the real tool at the far end. The protocols that
// wait for an answer to every block are slow through a pty (XMODEM: about 30 ms a block):
// they run with smaller files so that each case stays within seconds.
const ToolCase kToolCases[] = {
    {"ZMODEM", TransferProtocol::Zmodem, kMiB, "sz -b %1", "rz -b"},
    {"ZMODEM/Save", TransferProtocol::ZmodemSave, kMiB, "sz -b %1", "rz -b"},
    {"KERMIT", TransferProtocol::Kermit, kMiB, "gkermit -X -i -s %1", "gkermit -X -i -r"},
    {"XMODEM 1K", TransferProtocol::Xmodem1K, kMiB / 8, "sx -b -k %1", "rx -b -c %1"},
    {"XMODEM/CRC", TransferProtocol::XmodemCrc, kMiB / 32, "sx -b %1", "rx -b -c %1"},
    {"XMODEM", TransferProtocol::Xmodem, kMiB / 32, "sx -b %1", "rx -b %1"},
    {"YMODEM", TransferProtocol::Ymodem, kMiB / 8, "sb -b -k %1", "rb -b"},
    {"EXTENDED XMODEM 1K", TransferProtocol::ExtendedXmodem1K, kMiB / 4, "sx -b -k %1", "rx -b -c %1"},
    {"EXTENDED XMODEM 128", TransferProtocol::ExtendedXmodem128, kMiB / 32, "sx -b %1", "rx -b -c %1"},
};

void PrintTo(const ToolCase &k, std::ostream *os)
{
    *os << k.name;
}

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

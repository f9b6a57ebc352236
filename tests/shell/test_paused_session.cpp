// A session window whose user paused incoming data takes nothing more from the peer: the
// sender is held back by TCP, and once the pause ends every byte arrives, in order.
#include "tests/shell/FloodFixture.h"

#include "platform/transports/NetworkClient.h"
#include "platform/transports/PacedReader.h"
#include "session/connection/SessionConnection.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

namespace {

using PausedSessionTest = FloodFixture;

TEST_F(PausedSessionTest, APausedFloodWaitsAtTheSenderAndArrivesWhole)
{
    QByteArray data(20 * 1024 * 1024, '\0');
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    const QString source = dir.path() + "/source.bin";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    const quint16 port = startFileServer(source);
    frmSession *w = openSession([&](clsSession &s) {
        s.ConnectionMethod = 8;
        s.lPort = port;
        s.LOGRaw = true;
    });
    ASSERT_NE(w, nullptr);
    const QString log = dir.path() + "/paused.log";
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
    w->PAUSE_INCOMING_DATA(1);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);

    const NetworkClient &client = w->connection().networkClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= PacedReader::BlockSize; }, instrumented::ms(10000)));
    QTest::qWait(700); // time in which a reader without limit would take the whole file
    EXPECT_LE(client.bytesAvailable(), 2 * PacedReader::BlockSize);
    EXPECT_EQ(QFileInfo(log).size(), 0);

    w->PAUSE_INCOMING_DATA(0);
    ASSERT_TRUE(waitWhileFlowing([&] { return QFileInfo(log).size() >= data.size(); },
                                 [&] { return QFileInfo(log).size(); }))
        << QFileInfo(log).size();
    EXPECT_TRUE(readAll(log) == data);
}

} // namespace

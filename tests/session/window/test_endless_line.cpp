#include "DataFolderFixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <unistd.h>

namespace {

// The process's resident memory in bytes.
qint64 residentBytes()
{
    QFile status("/proc/self/statm");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

class EndlessLineTest : public DataFolderFixture
{
};

// 100 MB received without a line end: the line view never holds more than its byte limit,
// the newest text stays in it, and the log (its lines read back from the view) keeps
// every byte, while the process's memory stays within a bound.
TEST_F(EndlessLineTest, AHundredMegabytesWithoutALineEndKeepTheViewBounded)
{
    session->LOGHeader = false;
    session->LOGFooter = false;
    session->LOGTimeStampLines = true;
    session->LOGTimeStampFormat = "hh:nn:ss";
    session->LOGEndOfLineTerminator = 0;
    const QString log = data.path() + "/endless.log";
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
    LineViewControl &view = *w->RT();

    constexpr qint64 kTotal = 100 << 20;
    constexpr int kPiece = 64 << 10;
    QCryptographicHash sent(QCryptographicHash::Sha256);
    QByteArray piece(kPiece, Qt::Uninitialized);
    qint64 residentAtStart = 0;
    for (qint64 at = 0; at < kTotal; at += kPiece) {
        for (int i = 0; i < kPiece; ++i)
            piece[i] = char('!' + (at + i) % 89);
        sent.addData(piece);
        receive(piece);
        ASSERT_LE(view.textLength(), LineViewControl::MaxBytes) << "after " << at + kPiece << " bytes";
        if (at == 16 << 20)
            residentAtStart = residentBytes();
    }
    EXPECT_EQ(view.lineCount(), 1);
    EXPECT_GT(view.textLength(), LineViewControl::MaxBytes / 2);
    EXPECT_EQ(view.tailText(kPiece), piece) << "the newest text stays";
    // The view's text and its styles, each with room to grow into by half again, and the
    // rows' layout: less than three times the text the view keeps, however much more came.
    EXPECT_LT(residentBytes() - residentAtStart, 3 * LineViewControl::MaxBytes);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stamp = file.read(11);
    EXPECT_EQ(stamp, "[12:00:01] ");
    QCryptographicHash logged(QCryptographicHash::Sha256);
    ASSERT_TRUE(logged.addData(&file));
    EXPECT_EQ(file.size(), stamp.size() + kTotal);
    EXPECT_EQ(logged.result(), sent.result()) << "the log keeps every byte";
}

} // namespace

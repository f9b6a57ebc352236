#include "DataFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LogGapTest : public DataFolderFixture
{
protected:
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        session->LOGHeader = true;
        session->LOGFooter = true;
    }

    // The disk fills up: the log's place is taken by the device that is always full (its
    // writes fail with "No space left on device"); and is given back.
    void fill(const QString &log)
    {
        ASSERT_EQ(::rename(QFile::encodeName(log), QFile::encodeName(log + ".kept")), 0);
        ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(log)), 0);
    }
    void free(const QString &log)
    {
        ASSERT_EQ(::unlink(QFile::encodeName(log)), 0);
        ASSERT_EQ(::rename(QFile::encodeName(log + ".kept"), QFile::encodeName(log)), 0);
    }

    QList<ui::ScriptedPrompts::Shown> boxes() const
    {
        QList<ui::ScriptedPrompts::Shown> out;
        for (const auto &s : prompts.shown()) {
            if (s.kind == "message")
                out.append(s);
        }
        return out;
    }
};

// Writes that fail on a full disk are said once, naming the file and the reason; logging
// goes on, and once writing works again the log marks how many bytes are missing before
// it goes on. The footer counts only the data that went into the file.
TEST_F(LogGapTest, AFullDiskIsSaidOnceAndTheGapIsMarked)
{
    const QString log = data.path() + "/session.log";
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
    w->AppendToLog("before\r\n");
    const QByteArray kept = readFile(log);

    fill(log);
    QByteArray lost;
    for (int i = 0; i < 50; ++i) {
        const QByteArray piece = "lost line " + QByteArray::number(i) + "\r\n";
        w->AppendToLog(piece);
        lost += piece;
    }
    w->AppendBlankLinesToLog(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes().isEmpty(); }, 5000));
    QApplication::processEvents();
    ASSERT_EQ(boxes().size(), 1) << "one box for all the writes that failed";
    EXPECT_TRUE(boxes().first().text.contains(log)) << boxes().first().text.toStdString();
    EXPECT_TRUE(boxes().first().text.contains("No space left on device")) << boxes().first().text.toStdString();

    free(log);
    w->AppendToLog("after\r\n");
    // Writing worked again: the next failure is said again, once, and its gap is marked
    // in front of the footer.
    fill(log);
    w->AppendToLog("lost again");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes().size() == 2; }, 5000));
    free(log);
    w->LOG_DATA_TO_FILE(0);

    const QByteArray text = readFile(log);
    const QByteArray gap = "\r\n <LOG GAP> " + QByteArray::number(lost.size() + 4)
                           + " bytes could not be written here (No space left on device)\r\n";
    const QByteArray secondGap = "\r\n <LOG GAP> 10 bytes could not be written here (No space left on device)\r\n";
    ASSERT_TRUE(text.startsWith(kept + gap + "after\r\n" + secondGap + "\r\n" + QByteArray(55, '-')))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" DATA SIZE : 15 bytes\r\n")) << "before and after, nothing of what was lost";
    const QRegularExpressionMatch size = QRegularExpression(" FILE SIZE : (\\d+) bytes").match(QString::fromLatin1(text));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_EQ(size.captured(1).toLongLong(), text.size());
}

} // namespace

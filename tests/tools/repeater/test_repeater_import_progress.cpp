#include "RepeaterFixture.h"

#include "tools/library/ToolFileImporter.h"

#include <QMainWindow>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

namespace {

// A variables file imported into the repeater from its window: tens of thousands of them.
class RepeaterImport : public RepeaterTest
{
protected:
    static constexpr int kCount = 30000;

    // The i-th variable's value as written, and as the grid then shows it.
    static QByteArray written(int i)
    {
        static const char *const odd[] = {"-12.5", "abc", "12abc"};
        return i % 4 == 0 ? QByteArray::number(i * 3) : QByteArray(odd[i % 4 - 1]);
    }
    static QString shown(int i)
    {
        static const char *const odd[] = {"-12.5", "0", "12"};
        return i % 4 == 0 ? QString::number(i * 3) : QString::fromLatin1(odd[i % 4 - 1]);
    }

    // A variables file of kCount variables; broken at entry `at` by text in the list, or cut
    // short before its end.
    QString writeVariables(int brokenAt = -1, bool cutShort = false)
    {
        QByteArray data = tooltest::toolDocument("<settings/>\n<variables>\n", "Zelmor Variable Manager File");
        data.chop(QByteArrayLiteral("</root>").size());
        for (int i = 0; i < kCount; ++i) {
            if (i == brokenAt)
                data += "stray text\n";
            data += "  <variable>\n    <name>VAR" + QByteArray::number(i) + "_of_the_imported_file</name>\n    <value>"
                    + written(i) + "</value>\n  </variable>\n";
        }
        data += cutShort ? "  <variable><name>LAST" : "</variables>\n</root>\n";
        const QString path = files.filePath(QStringLiteral("big.zvm"));
        tooltest::writeFile(path, data);
        return path;
    }

    // Clicks the import of a variables file and waits for its end; what the window did
    // meanwhile is kept.
    void import(const QString &path)
    {
        prompts.answerFile(path);
        w.ToolClick(QStringLiteral("importvar"));
        rowsAtClickReturn = w.grid(1).rows();
        ToolFileImporter *importer = nullptr;
        for (ToolFileImporter *one : w.findChildren<ToolFileImporter *>()) {
            if (one->isRunning())
                importer = one;
        }
        ASSERT_NE(importer, nullptr);
        QSignalSpy finished(importer, &ToolFileImporter::finished);
        QSignalSpy progressed(importer, &ToolFileImporter::progressed);
        bodyEnabledMeanwhile = w.body().isEnabled();
        // A timer of the user interface fires while the import goes on; the progress dialog
        // follows.
        QTimer::singleShot(0, &w, [this] { rowsAtTimer = w.grid(1).rows(); });
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto *dialog = w.findChild<QProgressDialog *>();
            if (dialog && !progressed.isEmpty())
                dialogFollows = dialogFollows && dialog->value() == progressed.back().at(0).toInt();
        });
        poll.start();
        ASSERT_TRUE(finished.wait(120000));
        imported = finished.at(0).at(0).toBool();
        for (const QList<QVariant> &p : progressed)
            percents << p.at(0).toInt();
    }

    int rowsAtClickReturn = -1;
    int rowsAtTimer = -1;
    bool bodyEnabledMeanwhile = true;
    QList<int> percents;
    bool dialogFollows = true;
    bool imported = false;
};

TEST_F(RepeaterImport, ALongFileComesInOverTurnsWithItsProgressShown)
{
    variables({{"-1", "KEPT", "1"}});
    import(writeVariables());
    EXPECT_TRUE(imported);
    EXPECT_FALSE(tooltest::boxTitles(prompts).contains("File Error"));
    // Not all at once: the window answered between the parts.
    EXPECT_LT(rowsAtClickReturn, 2 + kCount);
    EXPECT_GE(rowsAtTimer, 2);
    EXPECT_LT(rowsAtTimer, 2 + kCount);
    EXPECT_FALSE(bodyEnabledMeanwhile);
    EXPECT_TRUE(w.body().isEnabled());
    ASSERT_GE(percents.size(), 3) << percents.size();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(dialogFollows);

    // Whole and in order, after the row that was there.
    FlexGrid &g = w.grid(1);
    ASSERT_EQ(g.rows(), 2 + kCount);
    EXPECT_EQ(g.text(1, 2), "KEPT");
    int wrong = 0;
    for (int i = 0; i < kCount && wrong < 5; ++i) {
        const int row = 2 + i;
        const QStringList got = {g.text(row, 0), g.text(row, 1), g.text(row, 2), g.text(row, 3),
                                 g.text(row, 4), g.text(row, 5)};
        const QStringList want = {QString::number(row), "1", QStringLiteral("VAR%1_of_the_imported_file").arg(i),
                                  shown(i), "+", "0"};
        if (got != want) {
            ADD_FAILURE() << "row " << row << ": " << got.join('|').toStdString();
            ++wrong;
        }
    }
    // The variables start again from their values.
    EXPECT_EQ(g.text(2 + 4, 6), shown(4));
}

TEST_F(RepeaterImport, ADamagedFileLeavesTheRowsItLeftBefore)
{
    variables({{"-1", "KEPT", "1"}});
    // Cut short: XML that does not end, found once the reading reaches it. The rows read
    // before go again.
    import(writeVariables(-1, true));
    EXPECT_FALSE(imported);
    EXPECT_EQ(w.grid(1).rows(), 2);
    EXPECT_EQ(w.grid(1).text(1, 2), "KEPT");
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unable to import this Variable Manager File"));
    EXPECT_TRUE(w.body().isEnabled());

    // Text among the variables: the rows before it stay, as they always did.
    prompts.clear();
    import(writeVariables(20000));
    EXPECT_FALSE(imported);
    EXPECT_EQ(w.grid(1).rows(), 2 + 20000);
    EXPECT_EQ(w.grid(1).text(2 + 19999, 2), "VAR19999_of_the_imported_file");
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
}

} // namespace

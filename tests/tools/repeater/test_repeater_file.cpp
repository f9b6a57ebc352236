/*
 * Saves and reads repeater files and checks settings, both lists and the message boxes that come
 * up. Round trips read into a second repeater window, while documents written by hand probe the
 * limits of the reader. Reading empties the grids before it fills them, so a refused file does not
 * leave the old lists behind, and whatever was read before an error stays.
 */
#include "RepeaterFixture.h"

#include "tools/library/ToolDocumentFile.h"
#include "tools/repeater/RepeaterFile.h"

#include "platform/ui/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a document that the reader accepts by default; a test passes another detail text or root
// name to have it refused.
QByteArray document(const QByteArray &body, const QByteArray &detail = "Zelmor Command Repeater File",
                    const QByteArray &rootName = "root")
{
    return tooltest::toolDocument(body, detail, rootName);
}

} // namespace

// Adds a folder of its own for the files, so they stay apart from the preferences path that the
// base fixture sets up.
class RepeaterFileTest : public RepeaterTest
{
protected:
    QString path(const QString &name = "r.zcr") const { return dir.filePath(name); }
    void write(const QString &file, const QByteArray &data) { tooltest::writeFile(file, data); }
    bool save(const QString &file) { return SaveCommandRepeaterFile(w, file, w.grid(0), w.grid(1)); }
    bool recall(const QString &file) { return RecallCommandRepeater(w, file, w.grid(0), w.grid(1)); }
    QStringList titles() const { return tooltest::boxTitles(prompts); }

    QTemporaryDir dir;
};

TEST_F(RepeaterFileTest, WriteThenReadKeepsSettingsAndLists)
{
    w.setSendEntireList(true);
    w.setContinuous(false);
    w.setCycles(12);
    w.setDelay(500);
    w.setResetCycleEnabled(true);
    w.setResetCycleCount(3);
    w.setSendCommandOn(1);
    w.setDataSendOn(" \"13,10\" ");
    w.setSendToAllSessions(true);
    commands({{"-1", "show version", "the version"}, {"0", "", "a note only"}, {"1", "exit", ""}});
    variables({{"-1", "n", "10", "*", "2", "99"}, {"0", "m", "", "/", "", ""}});
    w.grid(0).setColumnWidth(2, 3000);
    ASSERT_TRUE(save(path()));
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // 99 is the current value of n and appears in no other setting, so its absence shows that
    // current values are not saved.
    EXPECT_FALSE(written.readAll().contains("99"));

    // A second window with its own links starts without the first one's settings, so whatever
    // matches below has come through the file.
    RecordingLinks otherLinks;
    frmCommandRepeater other(otherLinks);
    ASSERT_TRUE(RecallCommandRepeater(other, path(), other.grid(0), other.grid(1)));
    EXPECT_TRUE(other.SendEntireList());
    EXPECT_FALSE(other.Continuous());
    EXPECT_EQ(other.Cycles(), 12);
    EXPECT_EQ(other.Delay(), 500);
    EXPECT_TRUE(other.ResetCycleEnabled());
    EXPECT_EQ(other.ResetCycleCount(), 3);
    EXPECT_EQ(other.SendCommandOn(), 1);
    EXPECT_EQ(other.DataSendOn(), " \"13,10\" ");
    EXPECT_TRUE(other.SendToAllSessions());
    EXPECT_EQ(other.grid(0).columnWidth(2), 3000);
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(other.grid(g).rows(), w.grid(g).rows()) << g;
        for (int r = 1; r < w.grid(g).rows(); ++r) {
            EXPECT_EQ(other.grid(g).text(r, 0), QString::number(r));
            // (A blank start and operand read back as "0": below.)
            for (int c = 1; c < (g == 0 ? 4 : 6) && (g == 0 || r == 1); ++c)
                EXPECT_EQ(other.grid(g).text(r, c), w.grid(g).text(r, c)) << g << r << c;
        }
    }
    // The current value is the start value; a blank start reads as "0".
    EXPECT_EQ(other.grid(1).text(1, 6), "10");
    EXPECT_EQ(other.grid(1).text(2, 3), "0");
    EXPECT_EQ(other.grid(1).text(2, 5), "0");
    EXPECT_EQ(other.grid(1).text(2, 6), "-");

    // An empty repeater both ways.
    commands({});
    variables({});
    ASSERT_TRUE(save(path()));
    // Puts a row in the list so that reading the empty file has something to clear; a count of 1
    // afterwards is the heading alone.
    commands({{"-1", "x"}});
    ASSERT_TRUE(recall(path()));
    EXPECT_EQ(w.grid(0).rows(), 1);
    EXPECT_EQ(w.grid(1).rows(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// Documents written by hand: what the reader takes and what it refuses.
TEST_F(RepeaterFileTest, ReadingTable)
{
    const QByteArray variable = "<Variables><variable><enabled>1</enabled><name>A</name><start> </start></variable></Variables>";
    // Element names may be in any case, but the root must be exactly "root". A value that cannot
    // be read stops the reading there: with the bad Continuous the commands stand first and are
    // kept, giving two rows. A document of another tool is refused by its detail text. Column
    // widths are read more leniently than settings, so "12ab" gives 12 and an empty width gives 0
    // without an error.
    const struct {
        QByteArray file;
        bool result;
        QStringList boxes;
        int commandRows, variableRows;
        qint32 cycles;
    } cases[] = {
        // Names in capitals; a blank start, operator and operand take their defaults.
        {document("<SETTINGS><CYCLES>7</CYCLES></SETTINGS><COMMANDS><ENTRY><COMMAND>ls</COMMAND></ENTRY></COMMANDS>"
                  + variable),
         true, {}, 2, 2, 7},
        {document("<settings/>", "Zelmor Command Repeater File", "Root"), false, {"Zelmor", "File Error"}, 1, 1, -1},
        {document("<settings><Cycles></Cycles></settings>"), false, {"File Error"}, 1, 1, -1},
        {document("<Commands><entry><command>a</command></entry></Commands><settings><Continuous>maybe</Continuous>"
                  "</settings>"),
         false, {"File Error"}, 2, 1, -1},
        {document("<variables/>", "Zelmor Variable Manager File"), false, {"Error Loading File:"}, 1, 1, -1},
        {document("<settings><Commands><columnwidths><columnwidth index=\"2\">12ab</columnwidth>"
                  "<columnwidth index=\"3\"></columnwidth></columnwidths></Commands></settings>"),
         true, {}, 1, 1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        prompts.clear();
        // No document holds -1, so finding it afterwards shows that Cycles was left alone.
        w.setCycles(-1);
        commands({{"-1", "old"}});
        write(path(), c.file);
        EXPECT_EQ(recall(path()), c.result);
        EXPECT_EQ(titles(), c.boxes);
        EXPECT_EQ(w.grid(0).rows(), c.commandRows);
        EXPECT_EQ(w.grid(1).rows(), c.variableRows);
        EXPECT_EQ(w.Cycles(), c.cycles);
    }
    // These widths come from the last case of the table, so a case added after it must not set
    // them.
    EXPECT_EQ(w.grid(0).columnWidth(2), 12);
    EXPECT_EQ(w.grid(0).columnWidth(3), 0);

    // The defaults of a blank variable.
    write(path(), document(variable));
    ASSERT_TRUE(recall(path()));
    EXPECT_EQ(w.grid(1).text(1, 3), "0");
    EXPECT_EQ(w.grid(1).text(1, 4), "+");
    EXPECT_EQ(w.grid(1).text(1, 5), "0");
    EXPECT_EQ(w.grid(1).text(1, 6), "0");

    // A missing file: empty grids, members untouched, no box.
    prompts.clear();
    commands({{"-1", "old"}});
    w.setCycles(5);
    // The result is false as for a refused file, but without a message, so a caller can't tell the
    // two apart by the result alone.
    EXPECT_FALSE(recall(path("missing.zcr")));
    EXPECT_EQ(w.grid(0).rows(), 1);
    EXPECT_EQ(w.Cycles(), 5);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(RepeaterFileTest, SaveIntoAFolderThatIsAFile)
{
    // An ordinary file takes the folder's name, so no path below it can be created and the save
    // has to fail.
    write(path("blocker"), "x");
    w.EditGrid(true);
    commands({{"-1", "a"}, {"", ""}});
    EXPECT_FALSE(save(path("blocker") + "/r.zcr"));
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unable to save Command Repeater File, Internal Error! \r\n"));
    // Edit mode ends and the blank last row is dropped even though nothing was saved: the heading
    // and "a" make the two rows.
    EXPECT_FALSE(w.EditMode());
    EXPECT_EQ(w.grid(0).rows(), 2);
}

/*
 * Checks how UpdateRecentSessionList records a path in objPreferences.RecentSessions and rebuilds
 * the popRecent menu and the cbRecent list from it. The fixture owns a main window and a temporary
 * folder, and its helpers read both controls back as string lists for comparison. Recording and
 * display follow different rules: the record takes paths whether or not their files exist, while
 * the controls show only some of them. The preferences are global, so each test sets its list
 * before the call and the fixture resets them at the end.
 */
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/RecentSessionList.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecentSessionsTest : public ::testing::Test
{
protected:
    // This body runs before the members are destroyed, so the preferences are already back to
    // their defaults when the window closes.
    ~RecentSessionsTest() override { objPreferences = clsProgramPreferences(); }

    // A file that exists, by name in the temporary folder.
    QString file(const QString &name)
    {
        // Opening for writing is enough to create the file; it stays empty, since only its
        // presence and its name count here.
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    QString missing(const QString &name) const { return dir.filePath(name); }

    QStringList tools() const
    {
        QStringList out;
        const CommandBand *popup = menu().band("popRecent");
        for (int i = 0; i < popup->tools().count(); ++i) {
            const CommandTool *t = popup->tools().item(i);
            out.append(QStringLiteral("%1 %2 %3").arg(t->identifier()).arg(t->key(), t->caption()));
        }
        return out;
    }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < combo()->listCount(); ++i)
            out.append(combo()->listText(i));
        return out;
    }
    CommandBar &menu() const { return *window.abMenu(); }
    CommandTool *combo() const { return menu().tool("tbRecentSessions", "cbRecent"); }
    QStringList &list() { return objPreferences.RecentSessions; }

    // Declared before the window, so the folder is removed only after the window is gone.
    QTemporaryDir dir;
    frmMain window;
};

} // namespace

TEST_F(RecentSessionsTest, RecordingKeepsNineMostRecentFirst)
{
    const QString a = file("a.ztf");
    // In the first case " /s//a.ztf " matches "/s/a.ztf" although it has outer spaces and a
    // doubled slash, yet it is stored exactly as given. The cut to nine happens only when a path
    // is added: twelve entries plus "0" leave "0" and the first eight.
    const struct {
        const char *name;
        QStringList before;
        QString added;
        QStringList after;
    } cases[] = {
        {"a path already listed moves first, new spelling kept", {"/s/x.ztf", "/s/a.ztf", "/s/y.ztf"},
         " /s//a.ztf ", {" /s//a.ztf ", "/s/x.ztf", "/s/y.ztf"}},
        {"a tenth file drops the ninth", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "10",
         {"10", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"twelve are cut to nine by the next add", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "0",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"paths differing in case are two entries", {"/s/Lab.ztf"}, "/s/lab.ztf", {"/s/lab.ztf", "/s/Lab.ztf"}},
        {"an empty list takes the path", {}, a, {a}},
        {"an empty path only rebuilds", {"/s/x.ztf", a}, "", {"/s/x.ztf", a}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        list() = c.before;
        UpdateRecentSessionList(menu(), c.added);
        EXPECT_EQ(list(), c.after);
    }
}

TEST_F(RecentSessionsTest, MenusShowTheEntriesWhoseFilesExist)
{
    // Entries left out still use up their position, which gives the key and the identifier (560
    // plus position). The two missing files take 1 and 2, so lab is recent3 with 563; CAPS.ZTF,
    // the empty path and notes.txt take 5 to 7, so router is recent8 with 568. CAPS.ZTF exists but
    // is not shown: the extension is matched by case.
    list() = {missing("gone1.ztf"), missing("gone2.ztf"), file("lab.ztf"), file("docs.url"), file("CAPS.ZTF"), "",
              file("notes.txt"), file("router.ztf")};
    UpdateRecentSessionList(menu(), QString());
    EXPECT_EQ(tools(), (QStringList{"563 recent3 lab", "564 recent4 docs", "568 recent8 router"}));
    EXPECT_EQ(items(), (QStringList{"lab", "docs", "router"}));
    EXPECT_EQ(combo()->listIndex(), 0);
    CommandBand *popup = menu().band("popRecent");
    EXPECT_EQ(popup->tools().item(0)->tag().toString(), dir.filePath("lab.ztf"));
    // Equal cache keys mean the same image: a .ztf entry carries the picture of the new terminal
    // command, a .url entry that of the new web browser.
    EXPECT_EQ(popup->tools().item(0)->picture(0).cacheKey(),
              menu().tool("popNew", "newterminalsession")->picture(0).cacheKey());
    EXPECT_EQ(popup->tools().item(1)->picture(0).cacheKey(),
              menu().tool("popNew", "newwebbrowser")->picture(0).cacheKey());
    // Two null pictures could also have equal keys, so the comparison above needs this check to
    // mean anything.
    EXPECT_FALSE(popup->tools().item(0)->picture(0).isNull());

    // Twelve from the file are all shown until the next add; a file deleted and made again
    // comes back.
    list().clear();
    for (int i = 1; i <= 12; ++i)
        list().append(file(QStringLiteral("s%1.ztf").arg(i)));
    // An empty path adds nothing and therefore cuts nothing, so the last entry gets identifier 572
    // (560 + 12).
    UpdateRecentSessionList(menu(), QString());
    EXPECT_EQ(items().size(), 12);
    EXPECT_EQ(tools().last(), "572 recent12 s12");

    list().clear();
    UpdateRecentSessionList(menu(), QString());
    EXPECT_TRUE(tools().isEmpty());
    EXPECT_EQ(combo()->listCount(), 0);
    EXPECT_EQ(combo()->listIndex(), -1);
}

TEST_F(RecentSessionsTest, AFailureIsShownInTheDebugBox)
{
    ui::ScriptedPrompts prompts;
    CommandBar bare(&window); // a bar without the recent-session bands
    list() = {"/s/x.ztf"};
    // The bar has no popRecent band, so the rebuild fails after the list was changed.
    UpdateRecentSessionList(bare, "/s/y.ztf");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).title, "DEBUG");
    EXPECT_EQ(prompts.shown().at(0).style, ui::vbInformation);
    EXPECT_TRUE(prompts.shown().at(0).text.startsWith("UpdateRecentSessionList encountered error:"));
    // Longer than the fixed prefix, so the box also has to say what the error was.
    EXPECT_GT(prompts.shown().at(0).text.size(), QString("UpdateRecentSessionList encountered error:").size());
    EXPECT_EQ(list(), (QStringList{"/s/y.ztf", "/s/x.ztf"})); // recorded before the failure
}

/*
 * Checks the folder-choosing dialog against a small real directory tree made fresh for each test.
 * The fixture names that tree as one volume and a path that does not exist as a second one, then
 * builds the picker, which fills its top level from those roots. The tests expand items, call
 * SetTreePath or click buttons, and read the result back through the tree, the window title, the
 * OK button and chosenFolder. The volume roots are static state of frmDirectory, so they must be
 * set before a picker is built and cleared after each test.
 */
#include "preferences/frmDirectory.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// root/alpha/inner/deep, root/alpha/leaf, root/beta (empty), root/.hidden/x
class FolderPickerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can rely on the tree
    // and the picker being there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Node keys are compared as plain strings, so the root is brought to its clean form before
        // any expected path is built from it.
        root = QDir::cleanPath(dir.path());
        for (const char *sub : {"alpha/inner/deep", "alpha/leaf", "beta", ".hidden/x"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(sub)));
        // The second root is never created on disk. It stands in for a drive that cannot be read.
        frmDirectory::setVolumeRoots({root, root + QStringLiteral("/no-medium")});
        picker = std::make_unique<frmDirectory>();
    }
    // Runs while the picker still exists, since members are destroyed only after TearDown. Without
    // the reset the next test program part using frmDirectory would inherit a deleted folder.
    void TearDown() override { frmDirectory::setVolumeRoots({}); }

    QTreeWidgetItem *top(int i) { return picker->TreeView1->topLevelItem(i); }
    // Keys come back in tree order, so comparing against a list checks the sorting as well as the
    // content.
    static QStringList childKeys(QTreeWidgetItem *item)
    {
        QStringList keys;
        for (int i = 0; i < item->childCount(); ++i)
            keys << frmDirectory::nodeKey(item->child(i));
        return keys;
    }

    // Declared before the picker, so it is destroyed after it: the folders go only when no dialog
    // shows them any more.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<frmDirectory> picker;
};

TEST_F(FolderPickerTest, VolumesStartWithOnePlaceholderAndNothingChosen)
{
    ASSERT_EQ(picker->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(frmDirectory::nodeKey(top(0)), root);
    ASSERT_EQ(top(0)->childCount(), 1);
    // The placeholder child is what gives an unlisted volume its expand arrow; no folder has been
    // read for it yet.
    EXPECT_TRUE(frmDirectory::isPlaceholder(top(0)->child(0)));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Please Select Directory:"));
    EXPECT_FALSE(picker->cmdOK->isEnabled());
}

TEST_F(FolderPickerTest, ExpandingListsVisibleSubFoldersLazily)
{
    top(0)->setExpanded(true);
    EXPECT_TRUE(top(0)->isExpanded());
    // The hidden folder is missing from the list although it exists on disk and has a sub-folder
    // of its own.
    EXPECT_EQ(childKeys(top(0)), (QStringList{root + "/alpha", root + "/beta"}));
    QTreeWidgetItem *alpha = top(0)->child(0);
    QTreeWidgetItem *beta = top(0)->child(1);
    EXPECT_EQ(alpha->text(0), QStringLiteral("alpha"));
    // alpha has sub-folders (a placeholder, not yet listed); beta has none.
    ASSERT_EQ(alpha->childCount(), 1);
    EXPECT_TRUE(frmDirectory::isPlaceholder(alpha->child(0)));
    EXPECT_EQ(beta->childCount(), 0);

    alpha->setExpanded(true);
    EXPECT_EQ(childKeys(alpha), (QStringList{root + "/alpha/inner", root + "/alpha/leaf"}));
    EXPECT_EQ(alpha->child(0)->childCount(), 1); // inner holds deep
    EXPECT_EQ(alpha->child(1)->childCount(), 0);
    EXPECT_EQ(frmDirectory::nodeImage(alpha), frmDirectory::FolderExpanded);

    // Opening again lists nothing twice.
    alpha->setExpanded(false);
    // The placeholder was replaced by real children on the first opening, so the second one must
    // find two items and not four.
    alpha->setExpanded(true);
    EXPECT_EQ(alpha->childCount(), 2);
}

TEST_F(FolderPickerTest, EmptyFolderClosesAndUnreadableVolumeKeepsItsPlaceholder)
{
    // Lists the root while alpha still has sub-folders. Alpha thus carries a placeholder that is
    // out of date once they are removed below.
    top(0)->setExpanded(true);
    ASSERT_TRUE(QDir(root).rmdir(QStringLiteral("alpha/leaf")));
    QTreeWidgetItem *alpha = top(0)->child(0);
    // rmdir removes only empty folders, so deep has to go before inner.
    ASSERT_TRUE(QDir(root).rmdir(QStringLiteral("alpha/inner/deep")));
    ASSERT_TRUE(QDir(root).rmdir(QStringLiteral("alpha/inner")));
    alpha->setExpanded(true); // alpha is empty by now
    EXPECT_FALSE(alpha->isExpanded());
    EXPECT_EQ(alpha->childCount(), 0);

    QTreeWidgetItem *missing = top(1);
    missing->setExpanded(true);
    EXPECT_FALSE(missing->isExpanded());
    // An unreadable volume gets its placeholder back, so the user can try again; an empty folder,
    // as above, loses it.
    ASSERT_EQ(missing->childCount(), 1);
    EXPECT_TRUE(frmDirectory::isPlaceholder(missing->child(0)));
}

TEST_F(FolderPickerTest, SetTreePathOpensEachLevelAndOkGivesTheSelectedFolder)
{
    const QString target = root + QStringLiteral("/alpha/inner/deep");
    // Nothing was expanded beforehand, so the call itself must list root, alpha and inner in turn
    // to reach the item for deep.
    picker->SetTreePath(target);
    ASSERT_EQ(picker->TreeView1->selectedItems().size(), 1);
    QTreeWidgetItem *node = picker->TreeView1->selectedItems().first();
    EXPECT_EQ(frmDirectory::nodeKey(node), target);
    EXPECT_EQ(frmDirectory::nodeImage(node), frmDirectory::FolderSelected);
    EXPECT_TRUE(top(0)->isExpanded());
    EXPECT_EQ(picker->chosenFolder(), target);
    EXPECT_TRUE(picker->cmdOK->isEnabled());
    picker->cmdOK->click();
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    // The choice must outlive the closing of the dialog, because a caller reads it only after the
    // result is known.
    EXPECT_EQ(picker->chosenFolder(), target);
}

TEST_F(FolderPickerTest, SetTreePathCases)
{
    struct Case {
        const char *name;
        QString path;
        QString selected; // empty: nothing selected
        bool topExpanded;
    };
    // A missing folder leaves the tree closed, while a hidden one exists and so the walk opens the
    // root before it finds no matching item. Blanks around the path and the trailing separator are
    // dropped: " root/alpha/ " selects root/alpha.
    const QList<Case> cases = {
        {"volume root selects the volume, expands nothing", root, root, false},
        {"trailing separator and blanks", " " + root + "/alpha/ ", root + "/alpha", true},
        {"missing folder", root + "/alpha/nothing", QString(), false},
        {"hidden folder is not in the tree", root + "/.hidden/x", QString(), true},
        {"relative path", QStringLiteral("alpha"), QString(), false},
    };
    for (const Case &c : cases) {
        // Each case needs an untouched tree, otherwise a root expanded by an earlier case would
        // still be open.
        picker = std::make_unique<frmDirectory>();
        picker->SetTreePath(c.path);
        const auto selected = picker->TreeView1->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? QString() : frmDirectory::nodeKey(selected.first()), c.selected) << c.name;
        EXPECT_EQ(top(0)->isExpanded(), c.topExpanded) << c.name;
        EXPECT_EQ(picker->cmdOK->isEnabled(), !c.selected.isEmpty()) << c.name;
    }
}

TEST_F(FolderPickerTest, ClickChoosesAndCancelGivesNothing)
{
    top(0)->setExpanded(true);
    // Making an item current is enough to choose it; the title follows the choice.
    picker->TreeView1->setCurrentItem(top(0)->child(1));
    EXPECT_EQ(picker->chosenFolder(), root + QStringLiteral("/beta"));
    EXPECT_EQ(picker->windowTitle(), root + QStringLiteral("/beta"));
    picker->cmdExit->click();
    EXPECT_EQ(picker->result(), QDialog::Rejected);
}

} // namespace

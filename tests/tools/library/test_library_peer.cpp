// The command library of the main window with a session window on a real peer.

#include "tests/tools/library/ToolPeerFixture.h"

#include "tools/library/CommandLibraryFile.h"
#include "tools/library/frmCommandLibrary.h"

#include "documents/ToolServices.h"
#include "platform/grid/FlexGrid.h"
#include "shell/frmMain.h"
#include "shell/modSelectedText.h"

#include <QTableWidget>

#include <sys/stat.h>

namespace {

// The file's inode: a whole write puts a new file in place.
ino_t inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

using LibraryPeerTest = ToolPeerFixture;

TEST_F(LibraryPeerTest, EnterSendsTheRowInRuntimeModeOnly)
{
    frmCommandLibrary &lib = *main->commandLibrary();
    toolServices().togglePane.value("commandlibrary")();
    ASSERT_TRUE(lib.isVisible());
    EXPECT_EQ(main->dockWidgetArea(&lib), Qt::LeftDockWidgetArea);
    tooltest::fillRows(lib.grid(), {{QString::fromLatin1("show caf\xE9"), "the caf\xE9"}, {"exit", ""}});
    lib.EditGrid(false);
    lib.grid().select(1, 1);
    QTest::keyClick(lib.grid().table(), Qt::Key_Return);
    EXPECT_EQ(sent(), "show caf\xE9\r\n");

    lib.EditGrid(true);
    lib.grid().select(2, 1);
    QTest::keyClick(lib.grid().table(), Qt::Key_Return);
    EXPECT_EQ(sent(), "");
}

TEST_F(LibraryPeerTest, ThreeSelectedLinesAddOneRowAndWriteOnce)
{
    frmCommandLibrary &lib = *main->commandLibrary();
    const QString file = objPreferences.FileCommandLibrary;
    tooltest::fillRows(lib.grid(), {{"ls -l", ""}});
    ASSERT_TRUE(SaveCommandLibraryFile(lib, file, lib.grid()));
    // The file after each line the dispatcher hands on.
    QList<ino_t> files{inode(file)};
    ToolServices &tools = toolServices();
    tools.addLibraryCommand = [&, add = tools.addLibraryCommand](const QString &line) {
        add(line);
        files.append(inode(file));
    };

    AddTextToCommandLibrary("uname -a\r\n\r\nls -l");
    ASSERT_EQ(lib.grid().rows(), 3);
    EXPECT_EQ(lib.grid().text(2, 1), "uname -a");
    ASSERT_EQ(files.size(), 3); // the empty line is not handed on
    EXPECT_NE(files[1], files[0]);
    EXPECT_EQ(files[2], files[1]);
    EXPECT_TRUE(tooltest::fileBytes(file).contains("uname -a"));
}

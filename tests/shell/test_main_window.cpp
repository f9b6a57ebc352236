#include "shell/frmMain.h"

#include <QMdiArea>
#include <gtest/gtest.h>

TEST(MainWindow, IsTitledAndHostsAnMdiArea)
{
    frmMain w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmor Terminal Emulator"));
    ASSERT_NE(w.mdiArea(), nullptr);
    EXPECT_EQ(w.centralWidget(), w.mdiArea());
}

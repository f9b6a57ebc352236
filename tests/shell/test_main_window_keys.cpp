// Keys of the main window at a first start: the main menu's mnemonics belong to the main
// menu alone, no pane's tab, button or label takes one of them.

#include "tests/shell/FirstStartFixture.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>

#include <set>

namespace {

using MainWindowKeysTest = FirstStartFixture;

// The mnemonic of a caption ("&View" gives Alt+V), empty when it has none.
QKeySequence mnemonicOf(const QString &caption)
{
    return QKeySequence::mnemonic(caption);
}

} // namespace

TEST_F(MainWindowKeysTest, NoPaneShadowsAMnemonicOfTheMainMenu)
{
    frmMain &w = firstStart();
    std::set<QKeySequence> menu;
    for (QAction *a : w.menuBar()->actions())
        if (!mnemonicOf(a->text()).isEmpty())
            menu.insert(mnemonicOf(a->text()));
    ASSERT_GE(menu.size(), 5u);
    ASSERT_TRUE(menu.count(QKeySequence(Qt::ALT | Qt::Key_V)));

    for (QDockWidget *dock : w.findChildren<QDockWidget *>()) {
        SCOPED_TRACE(dock->objectName().toStdString());
        QStringList captions;
        for (QTabBar *tabs : dock->findChildren<QTabBar *>())
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
        for (QAbstractButton *b : dock->findChildren<QAbstractButton *>())
            captions << b->text();
        for (QLabel *l : dock->findChildren<QLabel *>())
            if (l->buddy())
                captions << l->text();
        for (QGroupBox *g : dock->findChildren<QGroupBox *>())
            captions << g->title();
        for (const QString &caption : captions)
            EXPECT_FALSE(menu.count(mnemonicOf(caption))) << caption.toStdString();
    }
}

/*
 * Drives a CommandBar through its bands and tools and checks the result on the Qt objects behind
 * them: menus, actions, combo boxes and toolbars. Tests add named bands, fill them with tools, set
 * state, and then read it back or look at the widget. User actions are imitated by triggering an
 * action or emitting a widget's signal, and signal spies on the bar show which tool was reported.
 * Dock settings are followed by recalcLayout before positions are compared.
 */
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <gtest/gtest.h>

using automation::AutomationError;

// The bar is built on the window, so the window must stay the first member: it is then constructed
// earlier and destroyed later.
class CommandBarTest : public ::testing::Test
{
protected:
    QMainWindow window;
    CommandBar bar{&window};
};

TEST_F(CommandBarTest, MissingBandsAndToolsRaiseTheErrorCallersCatch)
{
    CommandBand *band = bar.addBand("popView", CommandBand::Popup);
    band->tools().add("highlight", "Highlight");
    // Lookup ignores case and returns the very object addBand gave out, so callers may keep the
    // pointer.
    EXPECT_EQ(bar.band("POPVIEW"), band);
    EXPECT_EQ(bar.tool("popview", "HighLight")->caption(), "Highlight");
    EXPECT_THROW(bar.band("popNone"), AutomationError);
    EXPECT_THROW(bar.tool("popView", "nothing"), AutomationError);
    // The band holds one tool at index 0, so 1 is the first index past the end.
    EXPECT_THROW(band->tools().item(1), AutomationError);
    EXPECT_THROW(bar.addBand("popView", CommandBand::Popup), AutomationError);
}

TEST_F(CommandBarTest, InsertCopiesAFreeStandingToolSoItCanBeFilledAgain)
{
    CommandBand *band = bar.addBand("popMacro", CommandBand::Popup);
    // This tool belongs to no band. Each insert puts a copy into the band, so refilling the one
    // object leaves the earlier entries as they were.
    auto tool = CommandTool::create();
    for (int i = 0; i < 3; ++i) {
        tool->setKey(QString("m%1").arg(i));
        tool->setCaption(QString("Macro %1").arg(i));
        tool->setTag(i * 10);
        band->tools().insert(band->tools().count(), *tool);
    }
    // The tool still holds its last filling, m2 with tag 20, so the band now reads m2, m0, m1, m2.
    // That is why item 1 has tag 0.
    band->tools().insert(0, *tool); // a second entry of its own, at the front
    ASSERT_EQ(band->tools().count(), 4);
    EXPECT_EQ(band->tools().item(0)->key(), "m2");
    EXPECT_EQ(band->tools().item(1)->tag().toInt(), 0);
    EXPECT_EQ(band->tools().item(3)->caption(), "Macro 2");
    EXPECT_NE(band->tools().item(0), band->tools().item(3));
    // Reached through the band, the menu already holds an action for each tool without having been
    // opened, and it follows removals as well.
    EXPECT_EQ(band->menu()->actions().size(), 4);

    band->tools().remove(0);
    EXPECT_EQ(band->tools().count(), 3);
    EXPECT_EQ(band->menu()->actions().size(), 3);
    EXPECT_EQ(band->menu()->actions().at(0)->text(), "Macro 0");
}

// A pop-up menu gets its entries as it opens; reached through the toolbar button that
// opens it, it shows every entry in order, with the state set before, and a click on one
// is the tool's click.
TEST_F(CommandBarTest, APopUpReachedThroughItsButtonShowsItsEntriesAsItOpens)
{
    CommandBand *toolbar = bar.addBand("tbMain", CommandBand::Toolbar);
    CommandTool *opener = toolbar->tools().add("connection", "Connection");
    // The pop-up is named before a band of that name exists; the link is by name, and the toolbar
    // is refreshed once both pop-ups are there.
    opener->setSubBand("popConnection");
    CommandBand *popup = bar.addBand("popConnection", CommandBand::Popup);
    popup->tools().add("connect", "Connect");
    popup->tools().add("sep1", QString(), CommandTool::Separator);
    popup->tools().add("auto", "Auto")->setChecked(true);
    CommandBand *sub = bar.addBand("popMore", CommandBand::Popup);
    sub->tools().add("more", "More");
    popup->tools().item("auto")->setSubBand("popMore");
    toolbar->refresh();
    // Set after the refresh and before the menu opens, so the entry has to take the state the tool
    // has at opening.
    popup->tools().item("connect")->setEnabled(false);

    QMenu *menu = opener->action()->menu();
    ASSERT_NE(menu, nullptr);
    // Stands for the user opening the menu. It has to come before the entries are counted, because
    // they are put in on this signal.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->text(), "Connect");
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    QMenu *more = menu->actions().at(2)->menu();
    ASSERT_NE(more, nullptr);
    // The nested menu is filled by its own signal; opening the outer one is not relied on for
    // that.
    emit more->aboutToShow();
    ASSERT_EQ(more->actions().size(), 1);
    EXPECT_EQ(more->actions().at(0)->text(), "More");

    QSignalSpy clicked(&bar, &CommandBar::toolClicked);
    more->actions().at(0)->trigger();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<CommandTool *>(), sub->tool("more"));
}

TEST_F(CommandBarTest, ComboToolsKeepListTextSelectionAndItemData)
{
    CommandBand *band = bar.addBand("tbQuick", CommandBand::Toolbar);
    CommandTool *combo = band->tools().add("hosts", QString(), CommandTool::ComboBox);
    // Typed before there are any entries, so the checks below can show that adding them does not
    // replace the text.
    combo->setText("typed");
    combo->addItem("alpha", 1);
    combo->addItem("beta", 2);
    // Adding entries selects nothing and keeps what was typed.
    EXPECT_EQ(combo->listIndex(), -1);
    EXPECT_EQ(combo->text(), "typed");
    EXPECT_EQ(combo->listCount(), 2);
    combo->setListIndex(1);
    EXPECT_EQ(combo->text(), "beta");
    EXPECT_EQ(combo->itemData(1), 2);
    // With two entries the valid indexes are 0 and 1.
    EXPECT_THROW(combo->setListIndex(2), AutomationError);
    // -1 is what listIndex reports for no selection, but it is not an index whose text can be
    // asked for.
    EXPECT_THROW(combo->listText(-1), AutomationError);
    combo->clearList();
    EXPECT_EQ(combo->listCount(), 0);

    CommandTool *list = band->tools().add("modems", QString(), CommandTool::ComboBox);
    // A plain QComboBox by default selects the first entry put into an empty list. The tool must
    // not let that show: without a choice the index stays -1 and the text empty.
    list->setEditable(false);
    list->addItem("first", 1);
    EXPECT_EQ(list->listIndex(), -1);
    EXPECT_EQ(list->text(), "");

    // Buttons have no list.
    CommandTool *button = band->tools().add("go", "Go");
    EXPECT_THROW(button->listCount(), AutomationError);
}

TEST_F(CommandBarTest, EventsCarryTheTool)
{
    CommandBand *band = bar.addBand("popFile", CommandBand::Popup);
    CommandTool *open = band->tools().add("open", "Open");
    CommandTool *combo = bar.addBand("tbFind", CommandBand::Toolbar)->tools().add("findtext", QString(), CommandTool::ComboBox);
    combo->addItem("x");
    QSignalSpy clicked(&bar, &CommandBar::toolClicked);
    QSignalSpy chosen(&bar, &CommandBar::comboChosen);
    // The spies start after the bands and tools are made, so only the three actions below are
    // counted.
    QSignalSpy layout(&bar, &CommandBar::layoutChanged);
    open->action()->trigger();
    // QComboBox sends activated when the user picks an entry, not when code changes the index, so
    // emitting it imitates a real choice.
    emit combo->comboBox()->activated(0);
    bar.recalcLayout();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<CommandTool *>(), open);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(layout.size(), 1);
}

TEST_F(CommandBarTest, ToolStateReachesTheWidgets)
{
    CommandBand *band = bar.addBand("popView", CommandBand::Popup);
    CommandTool *tool = band->tools().add("linenumber", "Line Numbers");
    // The state is set before the menu is first asked for, so it must be carried over to the
    // action. A hidden tool still has its action at index 0.
    tool->setChecked(true);
    tool->setEnabled(false);
    tool->setVisible(false);
    QAction *a = band->menu()->actions().at(0);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(a->isVisible());
    CommandBand *main = bar.addBand("mnuMain", CommandBand::MenuBar);
    main->tools().add("view", "&View")->setSubBand("popView");
    // The menu bar's entry opens the same QMenu object the band hands out, not a second menu with
    // equal entries. No refresh is needed here, as popView exists when it is named.
    EXPECT_EQ(main->tools().item(0)->action()->menu(), band->menu());
}

TEST_F(CommandBarTest, DockLinesBecomeRowsAndOffsetsOrderARow)
{
    CommandBand *a = bar.addBand("tbA", CommandBand::Toolbar);
    CommandBand *b = bar.addBand("tbB", CommandBand::Toolbar);
    CommandBand *c = bar.addBand("tbC", CommandBand::Toolbar);
    CommandBand *d = bar.addBand("tbD", CommandBand::Toolbar);
    for (CommandBand *band : {a, b, c, d})
        band->tools().add("x", "X");
    a->setDockLine(1);
    b->setDockLine(0);
    b->setDockingOffset(300);
    c->setDockLine(0);
    c->setDockingOffset(10);
    d->setDockingArea(CommandBand::DockBottom);
    d->setDockLine(2);
    d->setDockingOffset(55);
    bar.recalcLayout();
    window.show();
    window.resize(800, 400);

    EXPECT_EQ(a->dockingArea(), CommandBand::DockTop);
    EXPECT_EQ(d->dockingArea(), CommandBand::DockBottom);
    EXPECT_EQ(window.toolBarArea(d->toolBar()), Qt::BottomToolBarArea);
    // Row 0 holds C then B; A has a row below them.
    EXPECT_TRUE(window.toolBarBreak(a->toolBar()));
    EXPECT_FALSE(window.toolBarBreak(c->toolBar()));
    EXPECT_LT(c->toolBar()->x(), b->toolBar()->x());
    EXPECT_EQ(c->toolBar()->y(), b->toolBar()->y());
    EXPECT_GT(a->toolBar()->y(), b->toolBar()->y());
    // Values read back as set.
    EXPECT_EQ(d->dockLine(), 2);
    EXPECT_EQ(d->dockingOffset(), 55);

    // Hiding a band must leave its neighbour on the row visible.
    b->setVisible(false);
    bar.recalcLayout();
    EXPECT_FALSE(b->visible());
    EXPECT_TRUE(c->visible());
}

TEST_F(CommandBarTest, HostedControlIsDetachedNotDeleted)
{
    CommandBand *band = bar.addBand("tbHost", CommandBand::Toolbar);
    // Made without a parent, so a parent found after hosting can only come from the tool.
    auto *edit = new QWidget;
    CommandTool *tool = band->tools().add("host", QString(), CommandTool::HostedControl);
    tool->setHostedControl(edit);
    EXPECT_NE(edit->parent(), nullptr);
    tool->setHostedControl(nullptr);
    // Letting go clears the parent and leaves the widget alive, so the caller owns it again and
    // has to delete it.
    EXPECT_EQ(edit->parent(), nullptr);
    delete edit;
}

/*
 * Checks preferences objects in memory, with no file loaded: defaults, slot lookup, paths derived
 * from ConfigurationDirectory, and the menu font. ApplyMenuFont corrects the object's own fields
 * as well as setting the bar's font, so both are compared.
 */
#include "platform/bars/CommandBar.h"
#include "preferences/clsProgramPreferences.h"

#include <QMainWindow>
#include <gtest/gtest.h>

TEST(ProgramPreferences, DefaultsAndSlots)
{
    clsProgramPreferences p;
    EXPECT_EQ(p.MenuFontName, "Arial");
    EXPECT_EQ(p.MenuFontSize, 8);
    EXPECT_FALSE(p.MenuFontBold);
    EXPECT_FALSE(p.SessionManagerExpanded.has_value());
    // Slot numbers start at 1, and 0 and 6 give a null pointer. A valid number gives the address
    // of the member itself, so writing through it changes the preferences.
    EXPECT_EQ(p.GetWindowsSlot(0), nullptr);
    EXPECT_EQ(p.GetWindowsSlot(6), nullptr);
    EXPECT_EQ(p.GetWindowsSlot(3), p.GetWindowsSlot(3));
    EXPECT_EQ(p.GetWindowsSlot(3), &p.WindowSlot3);
    p.ConfigurationDirectory = "/d/Config";
    EXPECT_EQ(p.PreferencesFile(), "/d/Config/preferences.xml");
    EXPECT_EQ(p.LayoutFile(), "/d/Config/layout.dat");
    EXPECT_EQ(p.DefaultSessionFile(), "/d/Config/session.default");
}

TEST(ProgramPreferences, ApplyMenuFontCorrectsSizeAndName)
{
    QMainWindow window;
    CommandBar bar(&window);
    const struct {
        qint16 size;
        qint16 kept;
    } cases[] = {{0, 8}, {2, 8}, {3, 3}, {14, 14}, {15, 14}};
    // Sizes 3 to 14 pass unchanged; 2 falls back to the default 8, while 15 is cut to 14.
    for (const auto &c : cases) {
        clsProgramPreferences p;
        p.MenuFontSize = c.size;
        p.MenuFontName.clear();
        p.MenuFontBold = true;
        p.ApplyMenuFont(bar);
        EXPECT_EQ(p.MenuFontSize, c.kept) << c.size;
        EXPECT_EQ(p.MenuFontName, "Arial");
        EXPECT_EQ(bar.font().pointSize(), c.kept);
        EXPECT_TRUE(bar.font().bold());
        EXPECT_EQ(bar.menuFontSelector(), 1);
    }
    clsProgramPreferences p;
    p.MenuFontSystem = true;
    p.ApplyMenuFont(bar);
    EXPECT_EQ(bar.menuFontSelector(), 0);
}

/*
 * Builds command bars from tables of design rows and checks the bands, tools and pictures that
 * come out. The rows go through buildBar into the fixture's bar, which the tests then query by
 * band name and tool key. setDesignPictures runs on the same rows afterwards, because it gives
 * pictures to tools that must exist by then. designIcon is checked by itself against files in a
 * temporary folder. The theme test changes QIcon settings that hold for the whole process, so it
 * keeps the old ones and puts them back.
 */
#include "platform/automation/AutomationError.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using automation::AutomationError;

// The window is declared before the bar because the bar is built with a pointer to it; members are
// destroyed in reverse order, so the window also outlives the bar.
class BarDesignTest : public ::testing::Test
{
protected:
    QMainWindow window;
    CommandBar bar{&window};
};

TEST_F(BarDesignTest, RowsBecomeBandsAndToolsInDesignOrder)
{
    // A row without a key opens a band, and a row with one adds a tool to the band it names.
    // popEdit therefore ends as copy, sep, gone, paste at 0 to 3, although two other bands open
    // before the row of paste.
    const BarDesignRow rows[] = {
        {.band = "popEdit", .kind = CommandBand::Popup, .caption = "&Edit"},
        {.band = "popEdit", .key = "copy", .caption = "&Copy", .hint = "Copy the selection", .tag = "C",
         .description = "Copies"},
        {.band = "popEdit", .key = "sep", .type = CommandTool::Separator},
        {.band = "popEdit", .key = "gone", .caption = "Gone", .hidden = true},
        {.band = "mnuMain", .kind = CommandBand::MenuBar},
        {.band = "mnuMain", .key = "mnuEdit", .caption = "&Edit", .subBand = "popEdit"},
        {.band = "tbFind", .kind = CommandBand::Toolbar, .caption = "Find"},
        {.band = "tbFind", .key = "mode", .type = CommandTool::ComboBox, .width = 90, .readOnly = true,
         .list = "One|Two|Three"},
        {.band = "tbFind", .key = "text", .type = CommandTool::ComboBox},
        // A later row may add to a band opened further up.
        {.band = "popEdit", .key = "paste", .caption = "&Paste"},
    };
    buildBar(bar, rows);

    // Fatal, since bandAt below is called with indexes up to 2.
    ASSERT_EQ(bar.bandCount(), 3);
    EXPECT_EQ(bar.bandAt(0)->name(), "popEdit");
    EXPECT_EQ(bar.bandAt(0)->kind(), CommandBand::Popup);
    EXPECT_EQ(bar.bandAt(0)->caption(), "&Edit");
    EXPECT_EQ(bar.bandAt(1)->kind(), CommandBand::MenuBar);
    EXPECT_EQ(bar.bandAt(2)->caption(), "Find");

    const CommandTools &edit = bar.band("popEdit")->tools();
    // The hidden tool counts too and keeps its place, which is why paste is at 3 and not at 2.
    ASSERT_EQ(edit.count(), 4);
    EXPECT_EQ(edit.item(3)->key(), "paste");
    CommandTool *copy = edit.item(0);
    EXPECT_EQ(copy->caption(), "&Copy");
    EXPECT_EQ(copy->toolTip(), "Copy the selection");
    EXPECT_EQ(copy->tag().toString(), "C");
    EXPECT_EQ(copy->description(), "Copies");
    EXPECT_TRUE(copy->visible());
    EXPECT_EQ(edit.item(1)->type(), CommandTool::Separator);
    EXPECT_FALSE(edit.item(2)->visible());
    // A row that gives no tag leaves the tag an invalid QVariant, which callers can tell from an
    // empty string.
    EXPECT_FALSE(edit.item(3)->tag().isValid());
    EXPECT_EQ(bar.tool("mnuMain", "mnuEdit")->subBand(), "popEdit");

    CommandTool *mode = bar.tool("tbFind", "mode");
    EXPECT_EQ(mode->width(), 90);
    EXPECT_FALSE(mode->editable());
    ASSERT_EQ(mode->listCount(), 3);
    // The design's list is one string split at each bar character, so the three entries have the
    // indexes 0 to 2.
    EXPECT_EQ(mode->listText(2), "Three");
    // A read-only list from a design starts on its first entry, whereas entries added through
    // addItem leave a list with nothing selected.
    EXPECT_EQ(mode->text(), "One");
    CommandTool *text = bar.tool("tbFind", "text");
    EXPECT_TRUE(text->editable());
    EXPECT_EQ(text->listCount(), 0);
    EXPECT_EQ(text->listIndex(), -1);
}

TEST_F(BarDesignTest, ABandOpenedTwiceOrAToolWithoutItsBandIsADesignFault)
{
    // Band names are compared without regard to case, so the second row opens popView again.
    const BarDesignRow twice[] = {
        {.band = "popView", .kind = CommandBand::Popup},
        {.band = "POPVIEW", .kind = CommandBand::Popup},
    };
    EXPECT_THROW(buildBar(bar, twice), AutomationError);

    // Neither this table nor the one before opens popNone, so the lookup fails even if the first
    // build left its band in the bar.
    const BarDesignRow orphan[] = {{.band = "popNone", .key = "x", .caption = "X"}};
    EXPECT_THROW(buildBar(bar, orphan), AutomationError);
}

// A picture with a standard name is the theme's icon where the theme has one (looked up
// when it is first drawn), else the program's own picture; one without is the own one.
// A shipped picture is read when it is drawn; a bar that lays out its buttons first hears
// whether there is a picture from the file alone.
TEST(DesignIcon, AnswersFromItsFileBeforeItIsReadAndDrawsTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage own(16, 16, QImage::Format_RGB32);
    // One solid colour lets a single pixel at the centre tell which picture was drawn.
    own.fill(Qt::blue);
    const QString present = dir.filePath("present.xpm");
    ASSERT_TRUE(own.save(present, "XPM"));
    const QIcon icon = designIcon(present);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // Asked again because drawing is what reads the file, and the answer must be the same before
    // and after.
    EXPECT_FALSE(icon.isNull());
    // Without its file the icon answers as the toolkit's icon of that file does.
    const QString absent = dir.filePath("missing.xpm");
    const QIcon missing = designIcon(absent);
    // The expected value comes from QIcon itself, so the test holds whichever way the toolkit
    // answers for a file that is not there.
    EXPECT_EQ(missing.isNull(), QIcon(absent).isNull());
    EXPECT_TRUE(missing.pixmap(16).isNull());
    EXPECT_EQ(missing.isNull(), QIcon(absent).isNull());
}

TEST_F(BarDesignTest, PicturesWithAStandardNameAreTheThemesIconElseTheProgramsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage own(16, 16, QImage::Format_RGB32);
    own.fill(Qt::red);
    // Both tools get a red picture of their own, so a copy icon that is not red can only have come
    // from the theme.
    for (const char *name : {"copy", "hex"})
        ASSERT_TRUE(own.save(dir.filePath(QString::fromLatin1(name) + ".xpm"), "XPM"));
    const BarDesignRow rows[] = {
        {.band = "popEdit", .kind = CommandBand::Popup},
        {.band = "popEdit", .key = "copy", .caption = "&Copy", .picture = "copy"},
        {.band = "popEdit", .key = "hex", .caption = "&Hex", .picture = "hex"},
    };
    buildBar(bar, rows);
    // From here to the restoring lines at the end the checks are EXPECT ones: a failed ASSERT
    // would return early and leave the changed theme to later tests.
    const QString theme = QIcon::themeName(), fallbackTheme = QIcon::fallbackThemeName();
    const QStringList searchPaths = QIcon::themeSearchPaths();
    // Without a desktop's platform theme the themes' folders are not searched.
    QIcon::setThemeSearchPaths(searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
    const auto redAt = [](const QIcon &icon) { return icon.pixmap(16).toImage().pixelColor(8, 8) == QColor(Qt::red); };

    QIcon::setThemeName(QStringLiteral("breeze"));
    setDesignPictures(bar, rows, dir.path() + "/");
    const QIcon standard = bar.tool("popEdit", "copy")->picture(0);
    EXPECT_FALSE(standard.isNull());
    // The design's name copy stands for the theme's edit-copy; hex has no such counterpart and
    // keeps its own picture.
    EXPECT_EQ(standard.name(), "edit-copy");
    EXPECT_FALSE(redAt(standard));
    EXPECT_TRUE(redAt(bar.tool("popEdit", "hex")->picture(0)));

    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    // The fallback theme has to change as well, because QIcon looks there when the current theme
    // lacks an icon and could still find edit-copy.
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    setDesignPictures(bar, rows, dir.path() + "/");
    const QIcon fallback = bar.tool("popEdit", "copy")->picture(0);
    EXPECT_FALSE(fallback.isNull());
    EXPECT_TRUE(redAt(fallback));
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallbackTheme);
    QIcon::setThemeSearchPaths(searchPaths);
}

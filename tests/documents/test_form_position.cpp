/*
 * Saves a main window's position to registry settings and restores it from there. Each test starts
 * with a reset registry object, a temporary configuration folder and form memory switched on, then
 * works on windows that all carry the object name frmMain. That shared name lets a second window
 * pick up what the first one stored. Bounds are those of the outer frame and are stored in twips,
 * 15 to a pixel. Window changes take effect through events, so the tests let the event loop run
 * before they compare.
 */
#include "documents/modFormPosition.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/Variant.h"
#include "preferences/clsProgramPreferences.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FormPositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("ZELMOR_CONFIG_DIR", config.path().toLocal8Bit());
        // The variable is set before the reset, so the registry object used from here on starts
        // out with the temporary folder.
        objRegistry.reset();
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        objPreferences.FormMemory = 1;
    }
    void TearDown() override
    {
        objRegistry.reset();
        qputenv("ZELMOR_CONFIG_DIR", saved);
        objPreferences = clsProgramPreferences();
    }

    static std::unique_ptr<QMainWindow> window(const QString &caption = "Own caption")
    {
        auto w = std::make_unique<QMainWindow>();
        w->setObjectName("frmMain");
        w->setWindowTitle(caption);
        w->setProperty("tag", "own tag");
        return w;
    }
    static QString value(const char *name)
    {
        // The dash stands in for a setting that is not stored, so a test can tell an absent value
        // from an empty one.
        return automation::CStr(objRegistry->SettingGet("frmMain", name, automation::Variant(QString("-"))));
    }
    static void settle()
    {
        // Handling one event can post others, such as a resize after a state change, so a single
        // pass may leave work behind.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    // Read while the fixture is constructed, which is before SetUp overwrites the variable.
    QByteArray saved = qgetenv("ZELMOR_CONFIG_DIR");
    QTemporaryDir config;
};

} // namespace

TEST_F(FormPositionTest, NothingHappensWithoutFormMemory)
{
    objPreferences.FormMemory = 0;
    auto w = window();
    w->setGeometry(100, 120, 500, 300);
    w->show();
    SaveFormPosition(*w);
    EXPECT_EQ(value("caption"), "-");
    // Planted by hand, so that a restore that did run would have a caption to apply.
    objRegistry->SettingSet("frmMain", "caption", automation::Variant(QString("Stored")));
    RestoreFormPosition(*w);
    EXPECT_EQ(w->windowTitle(), "Own caption");
    EXPECT_EQ(w->geometry().size(), QSize(500, 300));
}

TEST_F(FormPositionTest, ANormalCloseStoresTwipsAndReopensThere)
{
    auto w = window();
    w->setProperty("tag", "t1");
    w->show();
    w->setGeometry(40, 60, 640, 480);
    settle();
    SaveFormPosition(*w);
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(value("name"), "frmMain");
    EXPECT_EQ(value("tag"), "t1");
    EXPECT_EQ(value("windowstate"), "0");
    // A frame 640 pixels wide, for example, is stored as 640 * 15 = 9600.
    EXPECT_EQ(value("width"), QString::number(frame.width() * 15));
    EXPECT_EQ(value("height"), QString::number(frame.height() * 15));
    EXPECT_EQ(value("left"), QString::number(frame.left() * 15));
    EXPECT_EQ(value("top"), QString::number(frame.top() * 15));

    auto again = window();
    again->show();
    RestoreFormPosition(*again);
    settle();
    EXPECT_EQ(again->frameGeometry().size(), frame.size());
    EXPECT_EQ(again->property("tag").toString(), "t1");
}

TEST_F(FormPositionTest, AMaximizedCloseKeepsTheEarlierNormalBounds)
{
    auto w = window();
    w->show();
    w->setGeometry(30, 40, 400, 250);
    settle();
    SaveFormPosition(*w);
    // Taken before maximizing, since the frame geometry afterwards is that of the maximized
    // window.
    const QRect normal = w->frameGeometry();
    w->showMaximized();
    settle();
    SaveFormPosition(*w);
    EXPECT_EQ(value("windowstate"), "2");
    EXPECT_EQ(value("width"), QString::number(normal.width() * 15));

    auto again = window();
    again->show();
    RestoreFormPosition(*again);
    settle();
    EXPECT_TRUE(again->isMaximized());
    again->showNormal();
    settle();
    EXPECT_EQ(again->frameGeometry().size(), normal.size());
}

TEST_F(FormPositionTest, AMinimizedCloseReopensNormal)
{
    auto w = window();
    w->show();
    w->setGeometry(30, 40, 420, 260);
    settle();
    const QSize size = w->frameGeometry().size();
    w->showMinimized();
    settle();
    SaveFormPosition(*w);
    EXPECT_EQ(value("windowstate"), "0");
    EXPECT_EQ(value("width"), QString::number(size.width() * 15));

    auto again = window();
    // Starting minimized makes the restore bring the window out of that state itself.
    again->showMinimized();
    RestoreFormPosition(*again);
    settle();
    EXPECT_FALSE(again->isMinimized());
    EXPECT_FALSE(again->isMaximized());
    EXPECT_EQ(again->frameGeometry().size(), size);
}

TEST_F(FormPositionTest, NoSectionKeepsTheWindowAndAStoredCaptionWins)
{
    auto w = window();
    w->show();
    w->setGeometry(10, 20, 300, 200);
    w->showMaximized();
    settle();
    // With nothing stored, the restore still ends the maximized state but leaves caption and tag
    // alone.
    RestoreFormPosition(*w);
    settle();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->windowTitle(), "Own caption");
    EXPECT_EQ(w->property("tag").toString(), "own tag");

    objRegistry->SettingSet("frmMain", "caption", automation::Variant(QString("Stored caption")));
    // A width that is no number leaves the size as it is and does not keep the caption beside it
    // from being applied.
    objRegistry->SettingSet("frmMain", "width", automation::Variant(QString("not a number")));
    const QSize size = w->frameGeometry().size();
    RestoreFormPosition(*w);
    EXPECT_EQ(w->windowTitle(), "Stored caption");
    EXPECT_EQ(w->frameGeometry().size(), size);
}

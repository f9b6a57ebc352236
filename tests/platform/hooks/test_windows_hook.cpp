/*
 * Key events are sent to a focused line edit while clients are installed in the hook that
 * objWindowsHook() returns. Both clients write to one log, so its order shows who was asked first,
 * and the edit's text and a shortcut show whether a key went on to the application.
 */
#include "platform/hooks/WindowsHook.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records the keys it is offered and swallows those it is told to.
class Client : public IWindowsHook
{
public:
    Client(QStringList &log, QString name) : m_log(log), m_name(std::move(name)) {}
    int IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume) override
    {
        // An entry reads name, hook type, key, Alt: "last:2:88:0" is Key_X without Alt.
        m_log.append(QStringLiteral("%1:%2:%3:%4").arg(m_name).arg(eType).arg(key.key).arg(key.alt));
        if (swallow.contains(key.key))
            bConsume = true;
        return 0;
    }
    QList<int> swallow;

private:
    QStringList &m_log;
    QString m_name;
};

class WindowsHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.show();
        edit.activateWindow();
        // Shortcuts fire only in an active window, so the F2 checks depend on this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so it must let go of the clients before they are
        // destroyed, even when a test stops early.
        objWindowsHook().RemoveHook(WindowsHook::Keyboard, &first);
        objWindowsHook().RemoveHook(WindowsHook::Keyboard, &last);
    }

    // Declared before the clients, which keep a reference to it.
    QStringList log;
    Client first{log, QStringLiteral("first")};
    Client last{log, QStringLiteral("last")};
    QLineEdit edit;
};

TEST_F(WindowsHookTest, LastInstalledSeesKeysFirstAndMaySwallowThem)
{
    objWindowsHook().InstallHook(WindowsHook::Keyboard, &first);
    objWindowsHook().InstallHook(WindowsHook::Keyboard, &last);
    objWindowsHook().InstallHook(WindowsHook::Keyboard, &first); // once only
    QAction shortcut(&edit);
    shortcut.setShortcut(QKeySequence(Qt::Key_F2));
    edit.addAction(&shortcut);
    QSignalSpy triggered(&shortcut, &QAction::triggered);

    QTest::keyClick(&edit, Qt::Key_X);
    // Installing "first" again neither moved it to the front nor had it asked twice.
    EXPECT_EQ(log, (QStringList{"last:2:88:0", "first:2:88:0"}));
    EXPECT_EQ(edit.text(), QStringLiteral("x"));

    // Swallowed: no earlier client, no control and no shortcut sees it.
    log.clear();
    last.swallow = {Qt::Key_Y, Qt::Key_F2};
    QTest::keyClick(&edit, Qt::Key_Y);
    QTest::keyClick(&edit, Qt::Key_F2);
    EXPECT_EQ(log, (QStringList{"last:2:89:0", "last:2:16777265:0"}));
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
    EXPECT_EQ(triggered.count(), 0);

    // Alt is reported; an auto-repeated press counts as a press; releases are not offered.
    log.clear();
    // QTest presses the Alt key itself before Z, hence the entries for key 16777251, already with
    // Alt set.
    QTest::keyPress(&edit, Qt::Key_Z, Qt::AltModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true);
    QApplication::sendEvent(&edit, &repeat);
    QTest::keyRelease(&edit, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(log, (QStringList{"last:2:16777251:1", "first:2:16777251:1", "last:2:90:1", "first:2:90:1",
                                "last:2:90:0", "first:2:90:0"}));

    // Removed: no longer asked.
    log.clear();
    objWindowsHook().RemoveHook(WindowsHook::Keyboard, &last);
    EXPECT_FALSE(objWindowsHook().isInstalled(WindowsHook::Keyboard, &last));
    QTest::keyClick(&edit, Qt::Key_F2);
    EXPECT_EQ(log, QStringList{"first:2:16777265:0"});
    // "last" would still swallow F2, but it is no longer asked, so the shortcut fires.
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace

#include "platform/hooks/WindowsHook.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Recorder : public IWindowsHook
{
public:
    int IWindowsHook_HookProc(int eType, const HookKeyInfo &info, bool &bConsume) override
    {
        seen.append(QStringLiteral("%1:%2:%3").arg(eType).arg(info.message, 0, 16).arg(info.wParam));
        bConsume = true; // means nothing for a message
        return 0;
    }
    QStringList seen;
};

} // namespace

// The window-message hook reports activation changes to its clients only, and only while
// installed; the keyboard clients and keys are not mixed in.
TEST(ActivationHook, ReportsActivationToWindowMessageClients)
{
    Recorder messages, keys;
    objWindowsHook().InstallHook(WindowsHook::WindowMessage, &messages);
    objWindowsHook().InstallHook(WindowsHook::Keyboard, &keys);
    objWindowsHook().reportActivation(false);
    objWindowsHook().reportActivation(true);
    EXPECT_EQ(messages.seen, (QStringList{"4:1c:0", "4:1c:1"}));
    EXPECT_TRUE(keys.seen.isEmpty());

    QLineEdit edit;
    edit.show();
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(messages.seen.size(), 2); // keys go to keyboard clients only
    EXPECT_EQ(keys.seen.size(), 1);
    EXPECT_EQ(edit.text(), ""); // swallowed by the keyboard client

    objWindowsHook().RemoveHook(WindowsHook::WindowMessage, &messages);
    objWindowsHook().RemoveHook(WindowsHook::Keyboard, &keys);
    objWindowsHook().reportActivation(false);
    EXPECT_EQ(messages.seen.size(), 2);
    EXPECT_FALSE(objWindowsHook().isInstalled(WindowsHook::WindowMessage, &messages));
}

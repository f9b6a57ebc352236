#include "platform/automation/ClassRegistry.h"
#include "platform/script/UserWait.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace automation;

namespace {

// Notes whether a wait for the user was counted while the box was up.
class WaitNotingPrompts : public ui::ScriptedPrompts
{
public:
    int messageBox(const ui::MessageBoxRequest &request) override
    {
        waitCounted = script::UserWait::active();
        return ScriptedPrompts::messageBox(request);
    }
    bool waitCounted = false;
};

} // namespace

// The prompts and the count of waits for the user are the process's, not one copy per
// library: a class loaded through a manifest asks through the prompts the test installed,
// and its wait stops the time limits this side sees.
TEST(ProcessWideState, AClassLoadedThroughAManifestUsesTheInstalledPromptsAndWaitCount)
{
    QTemporaryDir dir;
    QFile manifest(dir.filePath(QStringLiteral("test.classes")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("PromptTest.Asker libprompting_test_classes.so\n");
    manifest.close();
    ClassRegistry::instance().setManifestDirectory(dir.path());

    WaitNotingPrompts prompts;
    prompts.answerMessage(ui::vbNo);
    ObjectRef asker = CreateObject(QStringLiteral("PromptTest.Asker"));
    ASSERT_TRUE(asker);
    std::vector<Variant> args{Variant(QStringLiteral("Go on?"))};
    EXPECT_EQ(asker->call(u"ask", Arguments(args)), Variant(std::int32_t(ui::vbNo)));
    EXPECT_EQ(prompts.lastMessage().text, "Go on?");
    EXPECT_EQ(prompts.lastMessage().title, "Asker");
    EXPECT_TRUE(prompts.waitCounted);
    EXPECT_FALSE(script::UserWait::active());
    ClassRegistry::instance().setManifestDirectory(QString());
}

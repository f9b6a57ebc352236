#include "tests/shell/StartupFixture.h"

#include "foundation/CredentialPassPhrases.h"
#include "platform/registry/RegistryStore.h"
#include "shell/frmSplash.h"

#include <QApplication>

// Start-up points the registry object at the program's settings key before anything reads or
// writes a setting, so the settings the preferences dialog saves are kept.
class StartupRegistryTest : public StartupFixture
{
};

TEST_F(StartupRegistryTest, SettingsAreSavedOnceStartUpRan)
{
    EXPECT_FALSE(objRegistry->SettingSet("load", "splash", automation::Variant(QStringLiteral("false"))));

    StartupHooks hooks;
    hooks.arguments = [] { return QStringList(); };
    int shown = 0;
    hooks.showMainWindow = [&] { ++shown; };
    hooks.versionTwoLocations = [] { return QStringList(); };
    ASSERT_EQ(Main(hooks), std::nullopt);
    // The splash window start-up showed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash *>(w))
            delete w;

    EXPECT_TRUE(objRegistry->SettingSet("load", "splash", automation::Variant(QStringLiteral("false"))));
    EXPECT_TRUE(objRegistry->SettingSet("credentials", "UserNamePassPhrase", automation::Variant(QStringLiteral("ours"))));
    EXPECT_EQ(CredentialPassPhrases::UserNamePassPhrase(), "ours");

    // What a later start reads from the store.
    RegistryStore store(RegistryStore::fileIn(ProgramLocations::configDirectory()));
    const auto value = store.value(RegistryStore::LocalMachine, "Software\\Drovane\\Zelmor\\load", "splash");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->text, "false");
}

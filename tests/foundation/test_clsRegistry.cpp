/*
 * Checks a registry kept in a JSON file, both through calls that name a hive, key and value and
 * through setting calls that work below one settings key. InitializeRegistrySettings picks that
 * settings key, and until it has run, setting reads give the default and setting writes are
 * refused. Each test gets its own temporary folder and registry, and some look at the raw stored
 * values through the store behind it. The pass phrase test works on the shared objRegistry
 * instead, so it has to reset that object at both ends.
 */
#include "foundation/CredentialPassPhrases.h"
#include "foundation/clsRegistryInstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a text Variant; values of another type are constructed directly where a test needs them.
automation::Variant S(const char *text)
{
    return automation::Variant(QString::fromUtf8(text));
}

const QString kRoot = QStringLiteral("Software\\Drovane\\Zelmor");

class clsRegistryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // The order of these members matters: dir must exist before its path is used here, and it
    // outlives the registry because members are destroyed in reverse. The store reference below
    // points into the registry, so it has to come after it.
    clsRegistry registry{dir.path() + "/registry.json"};
    RegistryStore &store = registry.store();
};

} // namespace

TEST_F(clsRegistryTest, SettingsBeforeAndAfterInitialization)
{
    // With no settings key chosen yet, a read hands back the caller's default, and a write reports
    // false without creating the key.
    EXPECT_EQ(registry.SettingGet("load", "splash", S("dflt")), S("dflt"));
    EXPECT_FALSE(registry.SettingSet("load", "splash", S("true")));
    EXPECT_FALSE(registry.KeyExists(HKEY_LOCAL_MACHINE, kRoot));

    EXPECT_TRUE(registry.InitializeRegistrySettings(HKEY_LOCAL_MACHINE, kRoot));
    EXPECT_TRUE(registry.KeyExists(HKEY_LOCAL_MACHINE, kRoot));

    // A blank key name means the settings key itself; the value is stored trimmed, as text.
    EXPECT_TRUE(registry.SettingSet("  ", " x ", S(" a ")));
    EXPECT_EQ(store.value(HKEY_LOCAL_MACHINE, kRoot, "x"), RegistryStore::Value::string("a"));
    // A missing sub-key is created by the first write into it.
    EXPECT_FALSE(registry.KeyExists(HKEY_LOCAL_MACHINE, kRoot + "\\pending"));
    EXPECT_TRUE(registry.SettingSet("pending", "command", S("open  file")));
    // The value name is trimmed on reading too, but the double blank inside the stored text
    // survives.
    EXPECT_EQ(registry.SettingGet("pending", " command ", S("")), S("open  file"));
    EXPECT_TRUE(registry.SettingSet("load", "multi-instance", automation::Variant(true)));
    // Settings come back as text whatever type was written: Boolean true reads as "True", and
    // 1234.5 below reads as "1234.5" although the default passed there is an integer.
    EXPECT_EQ(registry.SettingGet("load", "multi-instance", S("x")), S("True"));
    EXPECT_TRUE(registry.SettingSet("frmMain", "Left", automation::Variant(1234.5)));
    EXPECT_EQ(registry.SettingGet("frmMain", "Left", automation::Variant(qint32(0))), S("1234.5"));

    // Blank value names touch nothing.
    EXPECT_FALSE(registry.SettingSet("load", "   ", S("v")));
    // A default is returned as it was given, so the integer 7 is not turned into text on the way
    // out.
    EXPECT_EQ(registry.SettingGet("load", "", automation::Variant(qint32(7))), automation::Variant(qint32(7)));
    EXPECT_EQ(registry.SettingGet("load", "never", automation::Variant(qint32(7))), automation::Variant(qint32(7)));
}

TEST_F(clsRegistryTest, ValueGetCases)
{
    ASSERT_TRUE(registry.KeyCreate(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    const QString key = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    // One stored value and the result ValueGet must give for it; the name is also printed when a
    // row fails.
    struct Case
    {
        const char *name;
        RegistryStore::Value stored;
        automation::Variant expected;
    };
    const automation::Variant dflt = S("default");
    // Numbers read as signed decimal text, so 0xFFFFFFFF gives "-1". Text that is empty or only
    // blanks gives the default, yet " a b " keeps its outer blanks. Text ends at an embedded NUL,
    // an ExpandString keeps its %SystemRoot% unexpanded, and the binary and multi-string types
    // give the default.
    const Case cases[] = {
        {"seven", RegistryStore::Value::dword(7), S("7")},
        {"minus one", RegistryStore::Value::dword(0xFFFFFFFFu), S("-1")},
        {"blanks", RegistryStore::Value::string("   "), dflt},
        {"empty", RegistryStore::Value::string(""), dflt},
        {"inner blanks", RegistryStore::Value::string(" a b "), S(" a b ")},
        {"nul inside", RegistryStore::Value::string(QString("ab") + QChar(0) + "cd"), S("ab")},
        {"expand", RegistryStore::Value::string("%SystemRoot%\\x", RegistryStore::ExpandString),
         S("%SystemRoot%\\x")},
        {"binary", RegistryStore::Value::bytes("\x01\x02"), dflt},
        {"multi", RegistryStore::Value::string("a", RegistryStore::MultiString), dflt},
    };
    // The rows go straight into the store, so ValueGet is tested on exact stored types without
    // ValueSet's conversions in between.
    for (const Case &c : cases)
        ASSERT_TRUE(store.setValue(HKEY_LOCAL_MACHINE, key, c.name, c.stored)) << c.name;
    for (const Case &c : cases)
        EXPECT_EQ(registry.ValueGet(HKEY_LOCAL_MACHINE, key, c.name, dflt), c.expected) << c.name;
    EXPECT_EQ(registry.ValueGet(HKEY_LOCAL_MACHINE, key, "absent", dflt), dflt);
    // With no default argument the result is empty text, here because the key itself is missing.
    EXPECT_EQ(registry.ValueGet(HKEY_LOCAL_MACHINE, "no\\such\\key", "seven"), S(""));
}

TEST_F(clsRegistryTest, ValueSetAndDelete)
{
    const QString key = "telnet\\shell\\open\\command";
    // Unlike SettingSet, ValueSet does not create a missing key: it fails and leaves nothing
    // behind until KeyCreate has run.
    EXPECT_FALSE(registry.ValueSet(HKEY_CLASSES_ROOT, key, "", S("x"), 1));
    EXPECT_FALSE(registry.KeyExists(HKEY_CLASSES_ROOT, key));
    ASSERT_TRUE(registry.KeyCreate(HKEY_CLASSES_ROOT, key));

    EXPECT_TRUE(registry.ValueSet(HKEY_CLASSES_ROOT, key, "", S("\"zelmor\" %1"), 1));
    EXPECT_TRUE(registry.ValueSet(HKEY_CLASSES_ROOT, key, "previous", S("old %1"), 1));
    EXPECT_TRUE(registry.ValueSet(HKEY_CLASSES_ROOT, key, "count", S("-1"), 4));
    // Type 4 takes only what converts to a 32-bit number: "many" is no number, and 1e12 is far
    // above 4294967295.
    EXPECT_FALSE(registry.ValueSet(HKEY_CLASSES_ROOT, key, "bad", S("many"), 4));
    EXPECT_FALSE(registry.ValueSet(HKEY_CLASSES_ROOT, key, "huge", automation::Variant(1e12), 4));
    EXPECT_EQ(registry.ValueGet(HKEY_CLASSES_ROOT, key, ""), S("\"zelmor\" %1"));
    EXPECT_EQ(registry.ValueGet(HKEY_CLASSES_ROOT, key, "count"), S("-1"));
    // The text "-1" is stored as four 0xFF bytes, the same pattern that reads back as "-1".
    EXPECT_EQ(store.value(HKEY_CLASSES_ROOT, key, "count")->data, QByteArray(4, char(0xFF)));

    EXPECT_TRUE(registry.ValueDelete(HKEY_CLASSES_ROOT, key, "previous"));
    // Deletion reports true only if there was a value to remove, so a repeat fails just like a
    // missing key.
    EXPECT_FALSE(registry.ValueDelete(HKEY_CLASSES_ROOT, key, "previous"));
    EXPECT_FALSE(registry.ValueDelete(HKEY_CLASSES_ROOT, "no\\key", "previous"));
    EXPECT_EQ(registry.ValueGet(HKEY_CLASSES_ROOT, key, "previous", S("gone")), S("gone"));
}

TEST_F(clsRegistryTest, Enumeration)
{
    const QString missing = "Software\\Nobody";
    // KeysEnumerate tells a missing key (nullopt) from a key without sub-keys (an empty list).
    // ValuesEnumerate gives an empty list for both.
    EXPECT_EQ(registry.KeysEnumerate(HKEY_LOCAL_MACHINE, missing), std::nullopt);
    EXPECT_EQ(registry.ValuesEnumerate(HKEY_LOCAL_MACHINE, missing), QStringList());

    const QString modems = "SYSTEM\\Modem";
    ASSERT_TRUE(registry.KeyCreate(HKEY_LOCAL_MACHINE, modems));
    EXPECT_EQ(registry.KeysEnumerate(HKEY_LOCAL_MACHINE, modems), QStringList());
    // Created out of order on purpose: the list must come back sorted, and the sub-key named with
    // blanks must be left out.
    for (const char *sub : {"0001", "0000", "  "})
        ASSERT_TRUE(registry.KeyCreate(HKEY_LOCAL_MACHINE, modems + "\\" + sub));
    EXPECT_EQ(registry.KeysEnumerate(HKEY_LOCAL_MACHINE, modems), QStringList({"0000", "0001"}));

    // Only a default value: an empty list.
    ASSERT_TRUE(registry.ValueSet(HKEY_LOCAL_MACHINE, modems, "", S("default"), 1));
    EXPECT_EQ(registry.ValuesEnumerate(HKEY_LOCAL_MACHINE, modems), QStringList());
    ASSERT_TRUE(registry.ValueSet(HKEY_LOCAL_MACHINE, modems, "\\Device\\Serial0", S("COM1"), 1));
    ASSERT_TRUE(registry.ValueSet(HKEY_LOCAL_MACHINE, modems, "A Name", S("COM2"), 1));
    // The default value stays out of the list. The names are expected in the order written,
    // whereas by character code "A" (65) would come before the backslash (92).
    EXPECT_EQ(registry.ValuesEnumerate(HKEY_LOCAL_MACHINE, modems),
              QStringList({"\\Device\\Serial0", "A Name"}));
}

TEST_F(clsRegistryTest, PassPhrasesAreSettingsWithTheirDefaults)
{
    // objRegistry is shared beyond this test, so settings left in it by earlier code would hide
    // the defaults checked next.
    objRegistry.reset();
    EXPECT_EQ(CredentialPassPhrases::UserNamePassPhrase(), "VELDRA28");
    EXPECT_EQ(CredentialPassPhrases::PasswordPassPhrase(), "KRm7BQN38x");
    objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, kRoot);
    // Choosing the settings key alone changes nothing; the default holds until a value is stored
    // under "credentials".
    EXPECT_EQ(CredentialPassPhrases::PasswordPassPhrase(), "KRm7BQN38x");
    ASSERT_TRUE(objRegistry->SettingSet("credentials", "PasswordPassPhrase", S("other")));
    EXPECT_EQ(CredentialPassPhrases::PasswordPassPhrase(), "other");

    // An installed source takes over the lookup. This one echoes the name it is asked for, which
    // shows the setting name that is passed.
    CredentialPassPhrases::setSource([](const QString &name, const QString &) { return name; });
    EXPECT_EQ(CredentialPassPhrases::UserNamePassPhrase(), "UserNamePassPhrase");
    // The source outlives this test unless it is cleared, and later callers would then get setting
    // names as pass phrases.
    CredentialPassPhrases::setSource({});
    objRegistry.reset();
}

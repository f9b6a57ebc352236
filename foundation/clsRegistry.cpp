/*
 * Keeps typed values under a node, a key path and a value name in a RegistryStore, converting
 * between automation variants and the store's own form. ValueSet and ValueGet work on any node and
 * key. SettingSet and SettingGet are a layer above them that stores everything as trimmed text
 * under one settings key, which InitializeRegistrySettings must set first. Conversion errors do
 * not leave the class as exceptions: writes answer false and reads give the caller's default.
 */
#include "foundation/clsRegistry.h"

#include "foundation/ProgramLocations.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"

namespace {

// Leading and trailing spaces removed (spaces only, not other white space).
QString trimSpaces(const QString &text)
{
    // Closes in from both ends; text of spaces alone makes the two meet and gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// The text of a value, or nothing when it has none (an error of the conversion).
std::optional<QString> valueText(const automation::Variant &value)
{
    // Only the conversion's own error is turned into "nothing"; any other exception passes
    // through.
    try {
        return automation::CStr(value);
    } catch (const automation::AutomationError &) {
        return std::nullopt;
    }
}

// A value as a 32-bit integer, or nothing when it is no number or does not fit.
std::optional<qint32> valueNumber(const automation::Variant &value)
{
    try {
        return automation::CLng(value);
    } catch (const automation::AutomationError &) {
        return std::nullopt;
    }
}

std::optional<QStringList> listedNames(const std::optional<QStringList> &names)
{
    // No list stays distinct from an empty list, so that each caller can decide what a missing one
    // means.
    if (!names)
        return std::nullopt;
    QStringList listed;
    for (const QString &n : *names) {
        // A name is limited to 2000 characters and then ends at its first zero character, so "ab",
        // zero, "cd" is listed as "ab". Names of spaces alone are dropped, but the others keep
        // their outer spaces, as they may be needed for a lookup.
        const QString cut = n.left(2000).section(QChar(0), 0, 0);
        if (!trimSpaces(cut).isEmpty())
            listed.append(cut);
    }
    return listed;
}

} // namespace

// An empty path selects the store file in the program's configuration folder; any other path is
// used as given.
clsRegistry::clsRegistry(const QString &storePath)
    : m_store(storePath.isEmpty() ? RegistryStore::fileIn(ProgramLocations::configDirectory())
                                  : storePath)
{
}

bool clsRegistry::KeyCreate(quint32 RegistryNode, const QString &RegistryKey)
{
    return m_store.createKey(RegistryNode, RegistryKey);
}

bool clsRegistry::InitializeRegistrySettings(quint32 RegistryNode, const QString &RegistrySettingsKey)
{
    // These two fields are what the Setting methods work on. Creating the key here is not a
    // condition for them, since SettingSet creates a missing key before it writes.
    m_settingsRoot = RegistryNode;
    m_settingsKey = RegistrySettingsKey;
    KeyCreate(RegistryNode, RegistrySettingsKey);
    return true;
}

bool clsRegistry::ValueSet(quint32 RegistryNode, const QString &RegistryKey,
                           const QString &RegistryValueName,
                           const automation::Variant &ValueSetting, qint32 ValueType)
{
    RegistryStore::Value value;
    // The type decides the conversion: the three text types need a value that converts to text,
    // the two numeric ones a value that fits 32 bits. An unknown type is refused before the store
    // is touched.
    switch (ValueType) {
    case RegistryStore::String:
    case RegistryStore::ExpandString:
    case RegistryStore::MultiString: {
        const auto text = valueText(ValueSetting);
        if (!text)
            return false;
        value = RegistryStore::Value::string(*text, quint32(ValueType));
        break;
    }
    case RegistryStore::DWord:
    case RegistryStore::Binary: {
        const auto number = valueNumber(ValueSetting);
        if (!number)
            return false;
        value = RegistryStore::Value::dword(quint32(*number));
        // A Binary value is built from the same number as a DWord and differs only in its type,
        // which must therefore be set afterwards.
        value.type = quint32(ValueType);
        break;
    }
    default:
        return false;
    }
    return m_store.setValue(RegistryNode, RegistryKey, RegistryValueName, value);
}

automation::Variant clsRegistry::ValueGet(quint32 RegistryNode, const QString &RegistryKey,
                                          const QString &RegistryValueName,
                                          const automation::Variant &DefaultValue)
{
    const auto value = m_store.value(RegistryNode, RegistryKey, RegistryValueName);
    if (!value)
        return DefaultValue;
    QString text;
    // Only text and DWord values are read back. MultiString and Binary ones, though ValueSet
    // accepts them, give the default.
    switch (value->type) {
    case RegistryStore::String:
    case RegistryStore::ExpandString:
        text = value->text;
        break;
    case RegistryStore::DWord: {
        // Fewer than four bytes cannot make the number, and reading on would run past the data.
        if (value->data.size() < 4)
            return DefaultValue;
        const auto *b = reinterpret_cast<const uchar *>(value->data.constData());
        // The lowest byte comes first: 02 01 00 00 gives 2 + 256 = 258. The top byte is widened to
        // unsigned before its shift, because 128 or more shifted by 24 does not fit a signed int.
        const quint32 n = b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24);
        // Read as signed, so four bytes of FF give "-1" and a negative number from ValueSet comes
        // back unchanged.
        text = QString::number(qint32(n));
        break;
    }
    default:
        return DefaultValue;
    }
    // Text ends at its first zero character. What is left is returned with its outer spaces, but
    // if it is only spaces the default is given, so a stored blank reads like a missing value.
    text = text.section(QChar(0), 0, 0);
    if (trimSpaces(text).isEmpty())
        return DefaultValue;
    return automation::Variant(text);
}

bool clsRegistry::ValueDelete(quint32 RegistryNode, const QString &RegistryKey,
                              const QString &RegistryValueName)
{
    return m_store.deleteValue(RegistryNode, RegistryKey, RegistryValueName);
}

bool clsRegistry::KeyExists(quint32 RegistryNode, const QString &RegistryKey)
{
    return m_store.keyExists(RegistryNode, RegistryKey);
}

QString clsRegistry::settingKey(const QString &RegistryKeyName) const
{
    // A blank name addresses the settings key itself; otherwise the name is added below it as a
    // subkey, untrimmed.
    if (trimSpaces(RegistryKeyName).isEmpty())
        return m_settingsKey;
    return m_settingsKey + QLatin1Char('\\') + RegistryKeyName;
}

bool clsRegistry::SettingSet(const QString &RegistryKeyName, const QString &RegistryValueName,
                             const automation::Variant &ValueSetting)
{
    const QString name = trimSpaces(RegistryValueName);
    // A node of 0 means that no settings key has been set, so nothing is written.
    if (name.isEmpty() || m_settingsRoot == 0)
        return false;
    const QString key = settingKey(RegistryKeyName);
    if (!KeyExists(m_settingsRoot, key))
        KeyCreate(m_settingsRoot, key);
    const auto text = valueText(ValueSetting);
    if (!text)
        return false;
    // Numbers too are stored as text: 5 becomes "5", and "  a b " becomes "a b".
    return ValueSet(m_settingsRoot, key, name, automation::Variant(trimSpaces(*text)),
                    RegistryStore::String);
}

automation::Variant clsRegistry::SettingGet(const QString &RegistryKeyName,
                                            const QString &RegistryValueName,
                                            const automation::Variant &DefaultValue)
{
    // Trimmed just as SettingSet trims it, so both reach the same value whatever spaces surround
    // the name.
    const QString name = trimSpaces(RegistryValueName);
    if (name.isEmpty() || m_settingsRoot == 0)
        return DefaultValue;
    return ValueGet(m_settingsRoot, settingKey(RegistryKeyName), name, DefaultValue);
}

std::optional<QStringList> clsRegistry::KeysEnumerate(quint32 RegistryNode, const QString &RegistryKey)
{
    // A missing key gives no list, whereas a key without subkeys can give an empty one.
    if (!KeyExists(RegistryNode, RegistryKey))
        return std::nullopt;
    return listedNames(m_store.subKeyNames(RegistryNode, RegistryKey));
}

std::optional<QStringList> clsRegistry::ValuesEnumerate(quint32 RegistryNode,
                                                        const QString &RegistryKey)
{
    const auto names = listedNames(m_store.valueNames(RegistryNode, RegistryKey));
    // Unlike KeysEnumerate, this turns the absence of a list into an empty list, so callers
    // receive a list in either case.
    return names ? names : QStringList();
}

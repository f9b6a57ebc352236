#pragma once

#include "platform/automation/Variant.h"
#include "platform/registry/RegistryStore.h"

#include <QString>
#include <QStringList>
#include <optional>

inline constexpr quint32 HKEY_CLASSES_ROOT = RegistryStore::ClassesRoot;
inline constexpr quint32 HKEY_LOCAL_MACHINE = RegistryStore::LocalMachine;

// The program's access to the registry store: values under any key of a root, the
// sub-keys and value names of a key, and the program's own settings below the settings key
// that start-up chooses. No call lets an error escape; each answers its failure value.
// Values are written as their text (CStr), or as a 32-bit number (CLng) for the number
// types; a value that does not convert is a failed write.
class clsRegistry
{
public:
    // storePath empty: the store in the per-user configuration folder.
    explicit clsRegistry(const QString &storePath = QString());

    bool KeyCreate(quint32 RegistryNode, const QString &RegistryKey);
    bool ValueSet(quint32 RegistryNode, const QString &RegistryKey,
                  const QString &RegistryValueName, const automation::Variant &ValueSetting,
                  qint32 ValueType);
    // DefaultValue left out: the empty text.
    automation::Variant ValueGet(quint32 RegistryNode, const QString &RegistryKey,
                                 const QString &RegistryValueName,
                                 const automation::Variant &DefaultValue = automation::Variant(QString()));
    bool ValueDelete(quint32 RegistryNode, const QString &RegistryKey,
                     const QString &RegistryValueName);
    bool SettingSet(const QString &RegistryKeyName, const QString &RegistryValueName,
                    const automation::Variant &ValueSetting);
    automation::Variant SettingGet(const QString &RegistryKeyName,
                                   const QString &RegistryValueName,
                                   const automation::Variant &DefaultValue);
    bool InitializeRegistrySettings(quint32 RegistryNode, const QString &RegistrySettingsKey);
    bool KeyExists(quint32 RegistryNode, const QString &RegistryKey);
    // The sub-key names, or no collection when the key is missing.
    std::optional<QStringList> KeysEnumerate(quint32 RegistryNode, const QString &RegistryKey);
    // The value names (the default value not listed); empty when the key is missing.
    std::optional<QStringList> ValuesEnumerate(quint32 RegistryNode, const QString &RegistryKey);

    RegistryStore &store() { return m_store; }

private:
    QString settingKey(const QString &RegistryKeyName) const;

    RegistryStore m_store;
    quint32 m_settingsRoot = 0;
    QString m_settingsKey;
};

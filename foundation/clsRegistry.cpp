#include "foundation/clsRegistry.h"

#include "foundation/ProgramLocations.h"

#include <cmath>
#include <limits>

clsRegistryInstance objRegistry;

namespace {

// Leading and trailing spaces removed (spaces only, not other white space).
QString trimSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// A value as the text it is stored as.
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// A value as a 32-bit integer: numbers rounded half to even; nothing when it is not a
// number or does not fit.
std::optional<qint32> valueNumber(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString
                         ? value.toString().trimmed().toDouble(&ok)
                         : value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    const double rounded = std::nearbyint(d); // the default rounding mode rounds half to even
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

std::optional<QStringList> listedNames(const std::optional<QStringList> &names)
{
    if (!names)
        return std::nullopt;
    QStringList listed;
    for (const QString &n : *names) {
        const QString cut = n.left(2000).section(QChar(0), 0, 0);
        if (!trimSpaces(cut).isEmpty())
            listed.append(cut);
    }
    return listed;
}

} // namespace

clsRegistry *clsRegistryInstance::operator->()
{
    if (!m_registry)
        m_registry = std::make_unique<clsRegistry>();
    return m_registry.get();
}

void clsRegistryInstance::reset()
{
    m_registry.reset();
}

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
    m_settingsRoot = RegistryNode;
    m_settingsKey = RegistrySettingsKey;
    KeyCreate(RegistryNode, RegistrySettingsKey);
    return true;
}

bool clsRegistry::ValueSet(quint32 RegistryNode, const QString &RegistryKey,
                           const QString &RegistryValueName, const QVariant &ValueSetting,
                           qint32 ValueType)
{
    RegistryStore::Value value;
    switch (ValueType) {
    case RegistryStore::String:
    case RegistryStore::ExpandString:
    case RegistryStore::MultiString:
        value = RegistryStore::Value::string(valueText(ValueSetting), quint32(ValueType));
        break;
    case RegistryStore::DWord:
    case RegistryStore::Binary: {
        const auto number = valueNumber(ValueSetting);
        if (!number)
            return false;
        value = RegistryStore::Value::dword(quint32(*number));
        value.type = quint32(ValueType);
        break;
    }
    default:
        return false;
    }
    return m_store.setValue(RegistryNode, RegistryKey, RegistryValueName, value);
}

QVariant clsRegistry::ValueGet(quint32 RegistryNode, const QString &RegistryKey,
                               const QString &RegistryValueName, const QVariant &DefaultValue)
{
    const auto value = m_store.value(RegistryNode, RegistryKey, RegistryValueName);
    if (!value)
        return DefaultValue;
    QString text;
    switch (value->type) {
    case RegistryStore::String:
    case RegistryStore::ExpandString:
        text = value->text;
        break;
    case RegistryStore::DWord: {
        if (value->data.size() < 4)
            return DefaultValue;
        const auto *b = reinterpret_cast<const uchar *>(value->data.constData());
        const quint32 n = b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24);
        text = QString::number(qint32(n));
        break;
    }
    default:
        return DefaultValue;
    }
    text = text.section(QChar(0), 0, 0);
    if (trimSpaces(text).isEmpty())
        return DefaultValue;
    return text;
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
    if (trimSpaces(RegistryKeyName).isEmpty())
        return m_settingsKey;
    return m_settingsKey + QLatin1Char('\\') + RegistryKeyName;
}

bool clsRegistry::SettingSet(const QString &RegistryKeyName, const QString &RegistryValueName,
                             const QVariant &ValueSetting)
{
    const QString name = trimSpaces(RegistryValueName);
    if (name.isEmpty() || m_settingsRoot == 0)
        return false;
    const QString key = settingKey(RegistryKeyName);
    if (!KeyExists(m_settingsRoot, key))
        KeyCreate(m_settingsRoot, key);
    return ValueSet(m_settingsRoot, key, name, trimSpaces(valueText(ValueSetting)),
                    RegistryStore::String);
}

QVariant clsRegistry::SettingGet(const QString &RegistryKeyName, const QString &RegistryValueName,
                                 const QVariant &DefaultValue)
{
    const QString name = trimSpaces(RegistryValueName);
    if (name.isEmpty() || m_settingsRoot == 0)
        return DefaultValue;
    return ValueGet(m_settingsRoot, settingKey(RegistryKeyName), name, DefaultValue);
}

std::optional<QStringList> clsRegistry::KeysEnumerate(quint32 RegistryNode, const QString &RegistryKey)
{
    if (!KeyExists(RegistryNode, RegistryKey))
        return std::nullopt;
    return listedNames(m_store.subKeyNames(RegistryNode, RegistryKey));
}

std::optional<QStringList> clsRegistry::ValuesEnumerate(quint32 RegistryNode,
                                                        const QString &RegistryKey)
{
    const auto names = listedNames(m_store.valueNames(RegistryNode, RegistryKey));
    return names ? names : QStringList();
}

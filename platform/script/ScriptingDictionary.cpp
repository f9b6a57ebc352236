/*
 * Keeps keys and items in two parallel lists, in insertion order, with a hash from a text form of
 * each key to its position in both. Lookups go through hashKey() and indexOf(), and a change that
 * shifts positions or replaces a key ends in rebuildIndex(), so the three containers agree between
 * calls. The compare mode is part of how text is hashed, which is why it can change only while
 * there are no keys.
 */
#include "platform/script/ScriptingDictionary.h"

#include "platform/automation/VariantArray.h"

namespace script {

using automation::Variant;
using automation::VarType;

const automation::MemberTable<ScriptingDictionary> &ScriptingDictionary::memberTable()
{
    using D = ScriptingDictionary;
    static const automation::MemberTable<D> table =
        automation::MemberTable<D>(QStringLiteral("Dictionary"))
            .property(QStringLiteral("Item"), &D::item, &D::setItem)
            .defaultMember(QStringLiteral("Item"))
            .method(QStringLiteral("Add"), &D::Add)
            .property(QStringLiteral("Count"), &D::count)
            .method(QStringLiteral("Exists"), &D::Exists)
            .method(QStringLiteral("Items"), &D::Items)
            .writeOnlyProperty(QStringLiteral("Key"), &D::setKey)
            .method(QStringLiteral("Keys"), &D::Keys)
            .method(QStringLiteral("Remove"), &D::Remove)
            .method(QStringLiteral("RemoveAll"), &D::RemoveAll)
            .property(QStringLiteral("CompareMode"), &D::compareMode, &D::setCompareMode)
            .enumerable([](D &d) { return automation::Enumerator::fromList(d.m_keys); });
    return table;
}

// The first letter keeps the classes apart: the number 1 gives "n1", the text "1" gives "s1".
// Seventeen significant digits are enough to keep two different doubles from sharing one text.
// Objects go by address, so identity decides and not content.
QString ScriptingDictionary::hashKey(const Variant &key) const
{
    // Numbers of every kind share one class (1, 1.0 and CByte(1) are one key); text,
    // dates, Booleans and objects have classes of their own.
    switch (key.type()) {
    case VarType::Empty: return QStringLiteral("e");
    case VarType::Null: return QStringLiteral("z");
    case VarType::String:
        return u's' + (m_compareMode == 1 ? key.stringValue().toLower() : key.stringValue());
    case VarType::Boolean: return u'b' + QString::number(key.boolValue());
    case VarType::Date: return u'd' + QString::number(key.dateValue(), 'g', 17);
    case VarType::Object:
        return u'o' + QString::number(quintptr(key.objectRef().get()), 16);
    // An array cannot be a key; the error leaves through whichever method asked for the lookup.
    case VarType::Array: automation::raiseError(automation::Errors::TypeMismatch);
    default: return u'n' + QString::number(automation::CDbl(key), 'g', 17);
    }
}

int ScriptingDictionary::indexOf(const Variant &key) const
{
    // Missing is -1, because 0 is the position of the first key.
    return m_index.value(hashKey(key), -1);
}

void ScriptingDictionary::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_keys.size(); ++i) m_index.insert(hashKey(m_keys[i]), i);
}

void ScriptingDictionary::Add(const Variant &key, const Variant &item)
{
    // Checked before anything changes, so a refused Add leaves the dictionary as it was.
    if (indexOf(key) >= 0) throw automation::AutomationError(457, QStringLiteral("This key is already associated with an element of this collection"));
    // The size before the append is the position the new key is about to get, so this line must
    // come before the two appends.
    m_index.insert(hashKey(key), int(m_keys.size()));
    m_keys.append(key);
    m_items.append(item);
}

bool ScriptingDictionary::Exists(const Variant &key) const
{
    return indexOf(key) >= 0;
}

Variant ScriptingDictionary::Items() const
{
    // An upper bound of -1 makes an array without elements.
    if (m_items.isEmpty()) return Variant(automation::VariantArray({-1}));
    return Variant(automation::VariantArray::fromList(m_items));
}

Variant ScriptingDictionary::Keys() const
{
    if (m_keys.isEmpty()) return Variant(automation::VariantArray({-1}));
    return Variant(automation::VariantArray::fromList(m_keys));
}

void ScriptingDictionary::Remove(const Variant &key)
{
    const int i = indexOf(key);
    if (i < 0) throw automation::AutomationError(32811, QStringLiteral("Element not found"));
    m_keys.removeAt(i);
    m_items.removeAt(i);
    // Later positions have moved down: with keys a, b, c, removing a moves b from 1 to 0.
    rebuildIndex();
}

void ScriptingDictionary::RemoveAll()
{
    m_keys.clear();
    m_items.clear();
    m_index.clear();
}

Variant ScriptingDictionary::item(const Variant &key)
{
    // Reading a missing key adds it with an Empty item, as scripts expect.
    const int i = indexOf(key);
    if (i >= 0) return m_items[i];
    // The read makes Count grow by one; Exists() tests for a key without adding it.
    Add(key, Variant());
    return Variant();
}

void ScriptingDictionary::setItem(const Variant &key, const Variant &value)
{
    const int i = indexOf(key);
    if (i >= 0) m_items[i] = value;
    else Add(key, value);
}

void ScriptingDictionary::setKey(const Variant &key, const Variant &newKey)
{
    const int i = indexOf(key);
    if (i < 0) throw automation::AutomationError(32811, QStringLiteral("Element not found"));
    // The key's own entry counts as taken too, so renaming "a" to "a" raises 457.
    if (indexOf(newKey) >= 0) throw automation::AutomationError(457, QStringLiteral("This key is already associated with an element of this collection"));
    m_keys[i] = newKey;
    rebuildIndex();
}

void ScriptingDictionary::setCompareMode(std::int32_t mode)
{
    // Hashes already in m_index were made under the old mode and would no longer be found.
    if (!m_keys.isEmpty()) automation::raiseError(5);
    if (mode < 0) automation::raiseError(5);
    m_compareMode = mode;
}

} // namespace script

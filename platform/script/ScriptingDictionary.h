#pragma once

#include "platform/automation/DispatchClass.h"

#include <QHash>
#include <QList>

namespace script {

// "Scripting.Dictionary": keys of any simple value (or object) to values, in insertion
// order. Keys compare by value and type class (1 and "1" differ); CompareMode 1 compares
// text keys without regard to case.
class ScriptingDictionary : public automation::DispatchClass<ScriptingDictionary>
{
public:
    static const automation::MemberTable<ScriptingDictionary> &memberTable();

    void Add(const automation::Variant &key, const automation::Variant &item);
    bool Exists(const automation::Variant &key) const;
    automation::Variant Items() const;
    automation::Variant Keys() const;
    void Remove(const automation::Variant &key);
    void RemoveAll();
    std::int32_t count() const { return std::int32_t(m_keys.size()); }
    automation::Variant item(const automation::Variant &key);
    void setItem(const automation::Variant &key, const automation::Variant &value);
    void setKey(const automation::Variant &key, const automation::Variant &newKey);
    std::int32_t compareMode() const { return m_compareMode; }
    void setCompareMode(std::int32_t mode);

private:
    QString hashKey(const automation::Variant &key) const;
    int indexOf(const automation::Variant &key) const;
    void rebuildIndex();

    QList<automation::Variant> m_keys, m_items;
    QHash<QString, int> m_index;
    std::int32_t m_compareMode = 0;
};

} // namespace script

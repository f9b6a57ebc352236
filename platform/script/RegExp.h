#pragma once

#include "platform/automation/DispatchClass.h"

#include <QRegularExpression>

namespace script {

// The RegExp object ("New RegExp", "VBScript.RegExp") on QRegularExpression: Pattern,
// Global, IgnoreCase, Multiline, Test, Replace ($1..$99, $&, $`, $', $$ in the replacement)
// and Execute, which gives a Matches collection of Match objects (Value, FirstIndex,
// Length, SubMatches).
class RegExp : public automation::DispatchClass<RegExp>
{
public:
    static const automation::MemberTable<RegExp> &memberTable();

    QString pattern() const { return m_pattern; }
    void setPattern(const QString &p) { m_pattern = p; }
    bool global() const { return m_global; }
    void setGlobal(bool g) { m_global = g; }
    bool ignoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool i) { m_ignoreCase = i; }
    bool multiline() const { return m_multiline; }
    void setMultiline(bool m) { m_multiline = m; }

    bool Test(const QString &text) const;
    QString Replace(const QString &text, const automation::Variant &replacement) const;
    automation::Variant Execute(const QString &text) const;

private:
    QRegularExpression compiled() const;

    QString m_pattern;
    bool m_global = false, m_ignoreCase = false, m_multiline = false;
};

} // namespace script

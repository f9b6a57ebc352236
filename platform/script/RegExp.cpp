/*
 * Runs the regular expressions of scripts on QRegularExpression. Test, Replace and Execute each
 * build the expression from the stored pattern and flags, so a changed property counts from the
 * next call, and a bad pattern raises its error there and not when Pattern is set. Without Global,
 * Replace and Execute stop after the first match; Test does not look at it.
 */
#include "platform/script/RegExp.h"

#include "platform/script/RegExpMatch.h"
#include "platform/script/ValueCollection.h"

namespace script {

using automation::Variant;

const automation::MemberTable<RegExp> &RegExp::memberTable()
{
    static const automation::MemberTable<RegExp> table =
        automation::MemberTable<RegExp>(QStringLiteral("IRegExp2"))
            .property(QStringLiteral("Pattern"), &RegExp::pattern, &RegExp::setPattern)
            .property(QStringLiteral("Global"), &RegExp::global, &RegExp::setGlobal)
            .property(QStringLiteral("IgnoreCase"), &RegExp::ignoreCase, &RegExp::setIgnoreCase)
            .property(QStringLiteral("Multiline"), &RegExp::multiline, &RegExp::setMultiline)
            .method(QStringLiteral("Test"), &RegExp::Test)
            .method(QStringLiteral("Replace"), &RegExp::Replace)
            .method(QStringLiteral("Execute"), &RegExp::Execute);
    return table;
}

QRegularExpression RegExp::compiled() const
{
    QRegularExpression::PatternOptions options;
    if (m_ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    if (m_multiline) options |= QRegularExpression::MultilineOption;
    QRegularExpression re(m_pattern, options);
    if (!re.isValid())
        throw automation::AutomationError(5017, QStringLiteral("Syntax error in regular expression"),
                                          QStringLiteral("Microsoft VBScript runtime error"));
    return re;
}

bool RegExp::Test(const QString &text) const
{
    return compiled().match(text).hasMatch();
}

namespace {

// The replacement text for one match: $n / $nn groups, $& the match, $` and $' the text
// before and after it, $$ a dollar sign; anything else stands as written.
QString expand(const QString &replacement, const QRegularExpressionMatch &m, const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // A "$" at the very end has nothing to refer to and is copied like an ordinary character.
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const QChar n = replacement[i + 1];
        if (n == u'$') { out += u'$'; ++i; }
        else if (n == u'&') { out += m.captured(0); ++i; }
        else if (n == u'`') { out += text.left(m.capturedStart(0)); ++i; }
        else if (n == u'\'') { out += text.mid(m.capturedEnd(0)); ++i; }
        else if (n.isDigit()) {
            int group = n.digitValue();
            qsizetype used = 1;
            if (i + 2 < replacement.size() && replacement[i + 2].isDigit()) {
                // Two digits are read as one number only if the match reaches that group. With
                // three groups matched, "$12" is group 1 followed by the character 2, while "$03"
                // is group 3.
                const int two = group * 10 + replacement[i + 2].digitValue();
                if (two <= m.lastCapturedIndex()) { group = two; used = 2; }
            }
            // For "$0" or a number above the group count just the "$" is written, and the next
            // rounds copy the digits as ordinary characters. A group that took no part in the
            // match expands to nothing.
            if (group >= 1 && group <= m.regularExpression().captureCount()) {
                out += m.captured(group);
                i += used;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString RegExp::Replace(const QString &text, const Variant &replacement) const
{
    const QRegularExpression re = compiled();
    const QString with = replacement.isNull() ? QString() : automation::CStr(replacement);
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // last is the end of the previous match, so this copies the text between two matches. With
        // \d replaced by "<$&>", "a1b2" becomes "a<1>b<2>" if Global is set and "a<1>b2" if not;
        // the copy after the loop supplies that "b2".
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        out += expand(with, m, text);
        last = m.capturedEnd(0);
        if (!m_global) break;
    }
    out += QStringView(text).mid(last);
    return out;
}

Variant RegExp::Execute(const QString &text) const
{
    const QRegularExpression re = compiled();
    QList<Variant> matches;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QList<Variant> groups;
        // Group 0 is the whole match and is passed on its own, so SubMatches(0) is group 1. A
        // start of -1 marks a group that took no part, which becomes Empty; a group that matched
        // no characters has a real start and becomes an empty string.
        for (int g = 1; g <= re.captureCount(); ++g)
            groups << (m.capturedStart(g) < 0 ? Variant() : Variant(m.captured(g)));
        matches << Variant(automation::ObjectRef(new RegExpMatch(m.captured(0), std::int32_t(m.capturedStart(0)),
                                                                 std::move(groups))));
        if (!m_global) break;
    }
    return Variant(automation::ObjectRef(new ValueCollection(QStringLiteral("IMatchCollection2"), matches)));
}

} // namespace script

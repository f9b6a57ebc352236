#include "model/ConnectionGroupScan.h"

#include <cstring>

namespace ConnectionGroupScan {

namespace {

// Deeper documents go to the full reader, which knows its own limit.
constexpr int kMaximumDepth = 64;

bool nameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool nameChar(char c)
{
    return nameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool sameNoCase(QByteArrayView name, const char *lower)
{
    const size_t n = std::strlen(lower);
    if (size_t(name.size()) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[qsizetype(i)];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// The character a named reference stands for; 0 for any other reference.
char referenced(QByteArrayView name)
{
    if (name == "amp")
        return '&';
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    return 0;
}

// Checks character data: printable ASCII, blanks and named references only, and no "]]>".
// *blankOnly tells whether it is white space only.
bool plainText(const char *b, const char *e, bool *blankOnly)
{
    *blankOnly = true;
    for (const char *q = b; q < e; ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '&') {
            const char *semi = static_cast<const char *>(std::memchr(q, ';', size_t(e - q)));
            if (!semi || !referenced(QByteArrayView(q + 1, semi - q - 1)))
                return false;
            *blankOnly = false;
            q = semi;
            continue;
        }
        if (blank(char(c)))
            continue;
        if (c < 0x20 || c > 0x7e)
            return false;
        if (c == '>' && q - b >= 2 && q[-1] == ']' && q[-2] == ']')
            return false;
        *blankOnly = false;
    }
    return true;
}

// What an open element is to the scan.
enum class Role : unsigned char {
    Root,     // the document element
    Settings, // "settings" in the document element
    Group,    // "connection" in a settings element
    Member,   // an element in a connection group
    Other,    // anything else: checked, not kept
};

struct Open
{
    QByteArrayView name;
    Role role;
    const char *content; // where its content begins
};

Role childRole(Role parent, QByteArrayView name)
{
    switch (parent) {
    case Role::Root: return sameNoCase(name, "settings") ? Role::Settings : Role::Other;
    case Role::Settings: return sameNoCase(name, "connection") ? Role::Group : Role::Other;
    case Role::Group: return Role::Member;
    default: return Role::Other;
    }
}

} // namespace

Result scan(QByteArrayView data, bool complete, Elements &elements)
{
    elements.clear();
    const Result ended = complete ? Result::Unreadable : Result::NeedMore;
    const char *p = data.data();
    const char *const end = p + data.size();
    Open open[kMaximumDepth];
    int depth = 0;
    if (p == end)
        return ended;
    if (*p != '<')
        return Result::Unreadable;
    for (;;) {
        // Character data up to the next tag.
        const char *text = p;
        while (p < end && *p != '<')
            ++p;
        if (p == end)
            return ended;
        if (text != p) {
            bool blankOnly;
            if (!plainText(text, p, &blankOnly))
                return Result::Unreadable;
            const Role role = open[depth - 1].role;
            if (!blankOnly && (role == Role::Root || role == Role::Settings || role == Role::Group))
                return Result::Unreadable;
        }
        // The tag.
        const char *tag = p++;
        const bool closing = p < end && *p == '/';
        if (closing)
            ++p;
        if (p == end)
            return ended;
        if (!nameStart(*p))
            return Result::Unreadable;
        const char *name = p;
        while (p < end && nameChar(*p))
            ++p;
        const QByteArrayView tagName(name, p - name);
        const bool empty = !closing && p < end && *p == '/';
        if (empty)
            ++p;
        if (p == end)
            return ended;
        if (*p++ != '>')
            return Result::Unreadable;

        bool ends = closing || empty;
        if (!closing) {
            Role role;
            if (depth == 0)
                role = Role::Root;
            else if (open[depth - 1].role == Role::Member)
                return Result::Unreadable;
            else
                role = childRole(open[depth - 1].role, tagName);
            if (depth == 0 && tagName != "root")
                return Result::Unreadable;
            if (depth == kMaximumDepth)
                return Result::Unreadable;
            open[depth++] = Open{tagName, role, p};
        } else if (depth == 0 || open[depth - 1].name != tagName) {
            return Result::Unreadable;
        }
        if (!ends)
            continue;

        const Open &closed = open[--depth];
        if (closed.role == Role::Member)
            elements.append(Element{closed.name, empty ? QByteArrayView() : QByteArrayView(closed.content, tag - closed.content)});
        if (depth == 0) {
            // Nothing but white space may follow the document element.
            while (p < end && blank(*p))
                ++p;
            if (p < end)
                return Result::Unreadable;
            return complete ? Result::Done : Result::NeedMore;
        }
    }
}

QString text(QByteArrayView rawText)
{
    if (rawText.isEmpty() || !std::memchr(rawText.data(), '&', size_t(rawText.size())))
        return QString::fromLatin1(rawText);
    QString out;
    out.reserve(rawText.size());
    for (qsizetype i = 0; i < rawText.size(); ++i) {
        if (rawText[i] != '&') {
            out += QLatin1Char(rawText[i]);
            continue;
        }
        const qsizetype semi = rawText.indexOf(';', i);
        out += QLatin1Char(referenced(rawText.sliced(i + 1, semi - i - 1)));
        i = semi;
    }
    return out;
}

} // namespace ConnectionGroupScan

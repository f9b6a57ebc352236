#include "model/ConnectionGroupScan.h"

#include <array>
#include <cstring>

namespace ConnectionGroupScan {

namespace {

// Deeper documents go to the full reader, which knows its own limit.
constexpr int kMaximumDepth = 64;

// What a byte may be, one bit a class, looked up once per byte.
enum : unsigned char {
    kNameStart = 1, // may begin a name
    kName = 2,      // may stand in a name
    kBlank = 4,     // white space
    kPrintable = 8, // printable ASCII
};

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0x20; c <= 0x7e; ++c)
        t[size_t(c)] |= kPrintable;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] |= kNameStart | kName;
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] |= kNameStart | kName;
    t['_'] |= kNameStart | kName;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] |= kName;
    t['.'] |= kName;
    t['-'] |= kName;
    for (const char c : {' ', '\t', '\n'})
        t[size_t(c)] |= kBlank;
    return t;
}();

bool is(char c, unsigned char classes)
{
    return kClasses[static_cast<unsigned char>(c)] & classes;
}

bool blank(char c)
{
    return is(c, kBlank);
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
        const unsigned char classes = kClasses[static_cast<unsigned char>(*q)];
        if (classes & kBlank)
            continue;
        if (!(classes & kPrintable))
            return false;
        if (*q == '&') {
            const char *semi = static_cast<const char *>(std::memchr(q, ';', size_t(e - q)));
            if (!semi || !referenced(QByteArrayView(q + 1, semi - q - 1)))
                return false;
            q = semi;
        } else if (*q == '>' && q - b >= 2 && q[-1] == ']' && q[-2] == ']') {
            return false;
        }
        *blankOnly = false;
    }
    return true;
}

// Whether the bytes at p, up to end, are name and then '>'. Names are compared eight bytes
// at a time.
bool closes(const char *p, const char *end, QByteArrayView name)
{
    const size_t n = size_t(name.size());
    if (size_t(end - p) <= n || p[n] != '>')
        return false;
    const char *q = name.data();
    const auto word = [](const char *at) {
        quint64 w;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    if (n < 8)
        return std::memcmp(p, q, n) == 0;
    for (size_t i = 0; i + 8 < n; i += 8) {
        if (word(p + i) != word(q + i))
            return false;
    }
    return word(p + n - 8) == word(q + n - 8);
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
    // A name runs at most to the last byte when that byte cannot stand in a name (as in
    // every complete document): names are then read without looking for the end.
    const bool bounded = !is(end[-1], kName);
    for (;;) {
        // Character data up to the next tag.
        const char *text = p;
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!p)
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
        bool empty = false;
        if (closing && depth > 0 && closes(p, end, open[depth - 1].name)) {
            // The usual closing tag, of the element opened last: compared in place.
            p += open[depth - 1].name.size() + 1;
        } else {
            if (p == end)
                return ended;
            if (!is(*p, kNameStart))
                return Result::Unreadable;
            const char *name = p;
            if (bounded) {
                while (is(*p, kName))
                    ++p;
            } else {
                while (p < end && is(*p, kName))
                    ++p;
            }
            const QByteArrayView tagName(name, p - name);
            empty = !closing && p < end && *p == '/';
            if (empty)
                ++p;
            if (p == end)
                return ended;
            if (*p++ != '>')
                return Result::Unreadable;
            // A closing tag here closes something other than the element opened last.
            if (closing)
                return Result::Unreadable;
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
        }
        if (!closing && !empty)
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

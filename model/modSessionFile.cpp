#include "model/modSessionFile.h"

#include "foundation/DocumentFileHeader.h"
#include "model/ConnectionGroupScan.h"
#include "model/SessionMemberInfo.h"
#include "foundation/XmlNode.h"
#include "foundation/BlankText.h"

#include "foundation/CredentialPassPhrases.h"
#include "foundation/CredentialText.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/Prompts.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

using automation::AutomationError;
using automation::Variant;
namespace Errors = automation::Errors;

namespace {

using Info = SessionMemberInfo;

QString passPhraseFor(const Info &info)
{
    return info.isUserNameCredential() ? CredentialPassPhrases::UserNamePassPhrase()
                                       : CredentialPassPhrases::PasswordPassPhrase();
}

// The text of a member in a session file.
QString fileText(const Info &info, const clsSession &session)
{
    if (info.isCredential())
        return CredentialText::encipher(session.*std::get<QString clsSession::*>(info.field), passPhraseFor(info));
    const Variant value = info.value(session);
    if (info.kind == Info::Bool)
        return automation::CBool(value) ? QStringLiteral("True") : QStringLiteral("False");
    return automation::CStr(value);
}

// A port number: whole, and within what old 16-bit files and valid ports can hold.
std::int32_t portFromNumber(double number)
{
    const double r = automation::roundHalfEven(number);
    if (!(r >= -32768 && r <= 65535))
        automation::raiseError(Errors::Overflow);
    return std::int32_t(r);
}

// Converts an element's text by the member's rule and assigns it; raises the conversion's
// error for text the member cannot take.
void assignFromText(const Info &info, clsSession &session, const QString &text)
{
    switch (info.rule) {
    case Info::FromPath:
        return;
    case Info::UserNameCipher:
    case Info::PasswordCipher: {
        const auto clear = CredentialText::decipher(text, passPhraseFor(info));
        if (!clear)
            automation::raiseError(Errors::TypeMismatch);
        session.*std::get<QString clsSession::*>(info.field) = *clear;
        return;
    }
    case Info::UserNameCipherOrClear:
    case Info::PasswordCipherOrClear: {
        // A cipher of a credential never deciphers to nothing; a value that does was written
        // in clear by an older version.
        const auto clear = CredentialText::decipher(text, passPhraseFor(info));
        session.*std::get<QString clsSession::*>(info.field) = clear && !clear->isEmpty() ? *clear : text;
        return;
    }
    case Info::FontName:
        session.*std::get<QString clsSession::*>(info.field) =
            text.compare(u"arial", Qt::CaseInsensitive) == 0 ? QStringLiteral("Fixedsys") : text;
        return;
    case Info::Lenient: {
        const double number = automation::leadingNumber(text);
        if (info.kind == Info::Port)
            session.*std::get<std::int32_t clsSession::*>(info.field) = portFromNumber(number);
        else
            session.*std::get<std::int16_t clsSession::*>(info.field) = automation::toInt16(number);
        return;
    }
    case Info::Plain:
        break;
    }
    if (info.kind == Info::Port) {
        const auto number = automation::parseNumber(text);
        if (!number)
            automation::raiseError(Errors::TypeMismatch);
        session.*std::get<std::int32_t clsSession::*>(info.field) = portFromNumber(*number);
        return;
    }
    info.setValue(session, Variant(text));
}

// The groups under "settings" that a reader recognises, by lower-case name.
const QHash<QString, Info::Group> &groupsByName()
{
    static const QHash<QString, Info::Group> groups = [] {
        QHash<QString, Info::Group> h;
        for (const Info &info : Info::all())
            if (info.group != Info::Font && info.group != Info::None)
                h.insert(Info::groupName(info.group).toLower(), info.group);
        return h;
    }();
    return groups;
}

// The members of each group in the order of the table, which is the order the writer puts
// them in, with the position of each by lower-case element name.
struct GroupMembers {
    std::vector<const Info *> ordered;
    std::vector<QString> lowerNames;
    QHash<QString, qsizetype> position;
};

const GroupMembers &membersOf(Info::Group group)
{
    static const QHash<int, GroupMembers> groups = [] {
        QHash<int, GroupMembers> h;
        for (const Info &info : Info::all()) {
            GroupMembers &g = h[info.group];
            g.position.insert(info.element.toLower(), qsizetype(g.ordered.size()));
            g.ordered.push_back(&info);
            g.lowerNames.push_back(info.element.toLower());
        }
        return h;
    }();
    static const GroupMembers none;
    const auto it = groups.constFind(group);
    return it == groups.constEnd() ? none : *it;
}

// Whether name is lowerAscii (an ASCII name in lower case) in any case of its ASCII letters;
// a name with other characters is not.
bool isAsciiName(QStringView name, QStringView lowerAscii)
{
    if (name.size() != lowerAscii.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != lowerAscii[i].unicode())
            return false;
    }
    return true;
}

// The member of an element within its group; nullptr for an element that the group does not
// hold. A file names the members in the writer's order: *next, the position after the member
// found last, is tried first.
const Info *memberOf(Info::Group group, QStringView name, qsizetype *next)
{
    const GroupMembers &members = membersOf(group);
    if (*next < qsizetype(members.ordered.size()) && isAsciiName(name, members.lowerNames[size_t(*next)]))
        return members.ordered[size_t((*next)++)];
    const auto it = members.position.constFind(name.toString().toLower());
    if (it == members.position.constEnd())
        return nullptr;
    *next = *it + 1;
    return members.ordered[size_t(*it)];
}

// The local name of a child that a reader walks; a child that is not an element is an error
// at the point where the walk meets it.
QStringView walkedLocalName(const XmlNode &child)
{
    if (!child.isElement())
        automation::raiseError(Errors::TypeMismatch);
    const QString &name = child.name();
    return QStringView(name).mid(name.lastIndexOf(u':') + 1);
}

// The lower-case local name of a child that a reader walks; a child that is not an element
// is an error at the point where the walk meets it.
QString walkedName(const XmlNode &child)
{
    if (!child.isElement())
        automation::raiseError(Errors::TypeMismatch);
    return child.localName().toLower();
}

class SessionDocumentReader
{
public:
    SessionDocumentReader(clsSession &session, bool connectionOnly)
        : m_session(session), m_connectionOnly(connectionOnly)
    {}

    // Walks root; false when the header check refused the document.
    bool readRoot(const XmlNode &root)
    {
        for (const XmlNode &child : root.children()) {
            const QString name = walkedName(child);
            if (name == u"header" && !m_connectionOnly) {
                if (!DocumentFileHeader::check(child, true))
                    return false;
            } else if (name == u"settings") {
                readSettings(child);
            }
        }
        return true;
    }

private:
    void readSettings(const XmlNode &settings)
    {
        for (const XmlNode &child : settings.children()) {
            const Info::Group group = groupsByName().value(walkedName(child), Info::None);
            if (group == Info::None || (m_connectionOnly && group != Info::connection))
                continue;
            readGroup(child, group);
        }
    }

    void readGroup(const XmlNode &node, Info::Group group)
    {
        qsizetype next = 0;
        for (const XmlNode &child : node.children()) {
            const QStringView name = walkedLocalName(child);
            if (group == Info::preferences && isAsciiName(name, u"font")) {
                readGroup(child, Info::Font);
                continue;
            }
            const Info *info = memberOf(group, name, &next);
            if (!info || (m_connectionOnly && !info->connectionSetting))
                continue;
            assignFromText(*info, m_session, child.text());
        }
    }

    clsSession &m_session;
    bool m_connectionOnly;
};

const QString kCrLf = QStringLiteral("\r\n");

enum class ReadOutcome { Missing, Read, Refused, Failed };

// memberOf(Info::connection, name lower-cased) for a name as the scan gives it. A file
// names the members in the writer's order: *next, the position after the member found
// last, is tried first.
const Info *connectionMember(QByteArrayView name, size_t *next)
{
    struct Member
    {
        QByteArray lower;
        const Info *info;
    };
    struct Table
    {
        std::vector<Member> ordered; // in file order
        std::unordered_map<std::string_view, size_t> position;
    };
    static const Table table = [] {
        Table t;
        for (const Info &info : Info::all()) {
            if (info.group == Info::connection)
                t.ordered.push_back({info.element.toLower().toLatin1(), &info});
        }
        for (size_t i = 0; i < t.ordered.size(); ++i) {
            const QByteArray &n = t.ordered[i].lower;
            t.position[std::string_view(n.constData(), size_t(n.size()))] = i;
        }
        // A name given twice stands for its last member wherever it is met.
        for (Member &m : t.ordered)
            m.info = t.ordered[t.position.at(std::string_view(m.lower.constData(), size_t(m.lower.size())))].info;
        return t;
    }();
    char lower[64];
    if (name.size() > qsizetype(sizeof lower))
        return nullptr;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    const QByteArrayView key(lower, name.size());
    if (*next < table.ordered.size() && table.ordered[*next].lower == key)
        return table.ordered[(*next)++].info;
    const auto it = table.position.find(std::string_view(lower, size_t(name.size())));
    if (it == table.position.end())
        return nullptr;
    *next = it->second + 1;
    return table.ordered[it->second].info;
}

// Reads from fd into buffer until it is full or the file ends; the count read, -1 on error.
qsizetype readFully(int fd, char *buffer, qsizetype size)
{
    qsizetype have = 0;
    while (have < size) {
        const ssize_t n = ::read(fd, buffer + have, size_t(size - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        have += n;
    }
    return have;
}

// The connection settings of a document in the writer's plain form, read without the full
// XML reader (thousands of files are read this way on each walk of the session tree);
// nothing when the document is not in that form, or the file cannot be read here: then
// the full reader decides, and gives the same result the scan would have.
// fd is the open file; the caller closes it.
std::optional<ReadOutcome> readConnectionQuickly(clsSession &session, const QString &path, int fd, QString *error)
{
    namespace Scan = ConnectionGroupScan;
    // The whole document is scanned: what follows the connection group decides too. The
    // buffer is kept per thread (unless a large file left it large), sized by the file's
    // status and grown if the file grew.
    constexpr qsizetype kKept = 1 << 20;
    thread_local QByteArray buffer;
    struct stat st;
    qsizetype expected = ::fstat(fd, &st) == 0 ? qsizetype(st.st_size) : 0;
    if (buffer.size() > kKept && expected < kKept)
        buffer.clear();
    qsizetype have = 0;
    do {
        if (buffer.size() < have + expected + 1)
            buffer.resize(have + expected + 1);
        const qsizetype got = readFully(fd, buffer.data() + have, buffer.size() - have);
        if (got < 0)
            return std::nullopt;
        have += got;
        expected = 65536;
    } while (have == buffer.size());
    Scan::Elements elements;
    const Scan::Result result = Scan::scan(QByteArrayView(buffer.constData(), have), true, elements);
    if (result != Scan::Result::Done)
        return std::nullopt;
    session.sSessionFile = path;
    session.sSessionPath = objFileIO.ExtractDirectoryPath(path);
    try {
        size_t next = 0;
        for (const Scan::Element &e : elements) {
            const Info *info = connectionMember(e.name, &next);
            if (info && info->connectionSetting)
                assignFromText(*info, session, Scan::text(e.rawText));
        }
    } catch (const AutomationError &e) {
        *error = e.description();
        return ReadOutcome::Failed;
    }
    return ReadOutcome::Read;
}

// Reads the file into session, all of it or its connection settings only. A document
// element not named "root" shows its message and is Refused, as is a header that the
// checks refused; *error holds the description of a Failed read. The connection settings
// of a plain document are read by the quick scan unless fullReader.
ReadOutcome readDocument(clsSession &session, const QString &path, bool connectionOnly, QString *error,
                         bool fullReader = false)
{
    if (connectionOnly && !fullReader) {
        struct stat st;
        const int fd = OpenSessionFile(path, st);
        if (fd < 0)
            return ReadOutcome::Missing;
        const std::optional<ReadOutcome> quick = readConnectionQuickly(session, path, fd, error);
        ::close(fd);
        if (quick)
            return *quick;
    } else if (!objFileIO.FileExists(path)) {
        return ReadOutcome::Missing;
    }
    try {
        QString reason;
        const std::optional<XmlNode> root = XmlNode::loadDocumentElement(path, &reason);
        session.sSessionFile = path;
        session.sSessionPath = objFileIO.ExtractDirectoryPath(path);
        // A document that does not load is reported with the parser's reason.
        if (!root)
            throw reason.isEmpty() ? AutomationError(Errors::ObjectVariableNotSet)
                                   : AutomationError(Errors::ObjectVariableNotSet, reason);
        if (root->localName() != u"root") {
            DocumentFileHeader::reportMissingRoot();
            return ReadOutcome::Refused;
        }
        return SessionDocumentReader(session, connectionOnly).readRoot(*root) ? ReadOutcome::Read : ReadOutcome::Refused;
    } catch (const AutomationError &e) {
        *error = e.description();
        return ReadOutcome::Failed;
    }
}

} // namespace

bool WriteSessionFile(const clsSession &session)
{
    QString error;
    try {
        QDomDocument doc;
        QDomElement root = DocumentFileHeader::start(doc, DocumentFileHeader::sessionFileKind);
        QDomElement settings = doc.createElement(QStringLiteral("settings"));
        root.appendChild(settings);
        QDomElement group;
        QDomElement font;
        Info::Group current = Info::None;
        for (const Info &info : Info::all()) {
            if (info.group == Info::None)
                continue;
            if (info.group == Info::Font) {
                if (font.isNull())
                    font = group.appendChild(doc.createElement(Info::groupName(Info::Font))).toElement();
            } else if (info.group != current) {
                current = info.group;
                group = settings.appendChild(doc.createElement(Info::groupName(current))).toElement();
            }
            QDomElement e = doc.createElement(info.element);
            const QString text = fileText(info, session);
            if (!text.isEmpty())
                e.appendChild(doc.createTextNode(text));
            (info.group == Info::Font ? font : group).appendChild(e);
        }
        if (DocumentFileHeader::saveAtomically(session.sSessionFile, DocumentFileHeader::serialize(doc), true, &error))
            return true;
    } catch (const AutomationError &e) {
        error = e.description();
    }
    ui::prompts().msgBox(QStringLiteral("Unable to save Session File, Internal Error! ") + kCrLf + error,
                         ui::vbOKOnly | ui::vbCritical, QStringLiteral("File Error"));
    return false;
}

bool ReadSessionFile(clsSession &session, const QString &path)
{
    QString error;
    switch (readDocument(session, path, false, &error)) {
    case ReadOutcome::Missing:
        return false;
    case ReadOutcome::Read:
        return true;
    case ReadOutcome::Refused:
    case ReadOutcome::Failed:
        break;
    }
    ui::prompts().msgBox(QStringLiteral("Unable to open this Session File, The file may be corrupted! ") + kCrLf + error,
                         ui::vbOKOnly | ui::vbCritical, QStringLiteral("File Error"));
    return false;
}

bool LoadSessionConnection(clsSession &session, const QString &path, ConnectionReader reader)
{
    QString error;
    return readDocument(session, path, true, &error, reader == ConnectionReader::Full) == ReadOutcome::Read;
}

SessionRef ReadSessionConnection(const QString &path)
{
    SessionRef session = SessionRef::create();
    LoadSessionConnection(*session, path);
    return session;
}

int OpenSessionFile(const QString &path, struct stat &st)
{
    if (isBlankText(path))
        return -1;
    return OpenSessionFileAt(AT_FDCWD, QFile::encodeName(clsFileIO::toLinuxPath(path)), st);
}

int OpenSessionFileAt(int folderFd, const QByteArray &name, struct stat &st)
{
    // Reading leaves the access time alone where the file's owner allows it; non-blocking,
    // so that a pipe's name cannot stall the caller.
    int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<bool> LoadSessionConnectionQuickly(clsSession &session, const QString &path, int fd)
{
    QString error;
    const std::optional<ReadOutcome> quick = readConnectionQuickly(session, path, fd, &error);
    if (!quick)
        return std::nullopt;
    return *quick == ReadOutcome::Read;
}

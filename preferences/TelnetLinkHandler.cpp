/*
 * Makes this program the desktop's handler for telnet links and can undo it. Register() notes the
 * present handler through objRegistry, writes a desktop file that starts the program, then names
 * that file in the user's mimeapps.list. Restore() puts the noted handler back, or removes the
 * entry if there is none. The list is edited as lines, so other entries and sections stay as they
 * are.
 */
#include "preferences/TelnetLinkHandler.h"
#include "foundation/OwnerOnlyFiles.h"

#include "foundation/clsRegistryInstance.h"
#include "foundation/ProgramLocations.h"
#include "platform/automation/Conversions.h"
#include "platform/files/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kHandlerKey = QStringLiteral("telnet\\shell\\open\\command");
const QString kPrevious = QStringLiteral("previous");
const QString kMimeType = QStringLiteral("x-scheme-handler/telnet");
const QString kDefaultSection = QStringLiteral("[Default Applications]");

QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules have a relative path ignored, so XDG_CONFIG_HOME set to "conf" gives the
    // .config folder in the home directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + fallback;
}

QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Drops the empty piece after the final line end; the writers add that line end again.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeText(const QString &file, const QByteArray &bytes)
{
    // A new user account may not have the folder yet; mkpath() also succeeds when it is there.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    SaveFile f(file);
    if (f.open(QIODevice::WriteOnly))
        OwnerOnlyFiles::protectNew(f);
    if (!f.isOpen())
        return false;
    f.write(bytes);
    return f.commit();
}

bool isSectionLine(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}

// The index of our key's line in the default section, or -1; section gets the index of
// the section's header, or -1.
qsizetype findEntry(const QStringList &lines, qsizetype *section)
{
    *section = -1;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i])) {
            inside = lines[i].trimmed() == kDefaultSection;
            // The first default section is remembered for inserting, while the entry itself is
            // looked for in every section of that name.
            if (inside && *section < 0)
                *section = i;
            continue;
        }
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (inside && eq > 0 && lines[i].left(eq).trimmed() == kMimeType)
            return i;
    }
    return -1;
}

// The desktop file: the shipped one with our Exec line, or a built one when it is missing.
QByteArray desktopFileText(const QString &programPath)
{
    QStringList lines = readLines(ProgramLocations::sharedFilesDirectory() + QStringLiteral("/zelmor.desktop"));
    if (lines.isEmpty())
        lines = {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                 QStringLiteral("Name=Zelmor"), QStringLiteral("Exec=zelmor %u"),
                 QStringLiteral("MimeType=x-scheme-handler/telnet;"), QStringLiteral("NoDisplay=true")};
    for (QString &line : lines)
        if (line.startsWith(QLatin1String("Exec=")))
            line = QStringLiteral("Exec=") + TelnetLinkHandler::execLine(programPath);
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

} // namespace

QString TelnetLinkHandler::mimeAppsPath()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/mimeapps.list");
}

QString TelnetLinkHandler::desktopFilePath()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/applications/")
        + desktopId();
}

QString TelnetLinkHandler::current()
{
    const QStringList lines = readLines(mimeAppsPath());
    qsizetype section;
    const qsizetype at = findEntry(lines, &section);
    if (at < 0)
        return QString();
    // The value is returned whole and may be a list such as "a.desktop;b.desktop;", so that
    // Restore() can put back all of it.
    return lines[at].mid(lines[at].indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool TelnetLinkHandler::isOurs(const QString &handler)
{
    // Only the first name of a list counts, as it is the preferred handler.
    return handler.section(QLatin1Char(';'), 0, 0).trimmed().compare(desktopId(), Qt::CaseInsensitive) == 0;
}

bool TelnetLinkHandler::setCurrent(const QString &handler)
{
    QStringList lines = readLines(mimeAppsPath());
    qsizetype section;
    const qsizetype at = findEntry(lines, &section);
    const QString entry = kMimeType + QLatin1Char('=') + handler;
    // An empty handler means no entry: an existing line is removed, and a missing one is success
    // without a write.
    if (handler.isEmpty()) {
        if (at < 0)
            return true;
        lines.removeAt(at);
    } else if (at >= 0) {
        lines[at] = entry;
    } else if (section >= 0) {
        // Goes directly below the header, which keeps it inside the section whatever follows.
        lines.insert(section + 1, entry);
    } else {
        lines.append(kDefaultSection);
        lines.append(entry);
    }
    return writeText(mimeAppsPath(), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

QString TelnetLinkHandler::execLine(const QString &programPath)
{
    // Inside double quotes the characters " ` $ and \ take a backslash; the value itself
    // then escapes every backslash once more, and a field code's % is doubled.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Must follow the loop, so that the backslashes added there are doubled too: /opt/a$b becomes
    // /opt/a\$b and then /opt/a\\$b. A backslash in the path itself ends up as four.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    // The %u is added after the doubling of %, so it stays a field code and receives the link.
    return QLatin1Char('"') + quoted + QStringLiteral("\" %u");
}

bool TelnetLinkHandler::Register(const QString &programPath)
{
    const QString old = current();
    // Noted only while another handler is set. A second Register() would otherwise store our own
    // name over the handler that Restore() is to bring back.
    if (!isOurs(old) && objRegistry->KeyCreate(HKEY_CLASSES_ROOT, kHandlerKey))
        objRegistry->ValueSet(HKEY_CLASSES_ROOT, kHandlerKey, kPrevious, automation::Variant(old), 1);
    // The desktop file comes first, so that the list never names a file that could not be written.
    if (writeText(desktopFilePath(), desktopFileText(programPath)))
        setCurrent(desktopId());
    // Success is judged by reading the list again, not by the results of the writes.
    return isOurs(current());
}

void TelnetLinkHandler::Restore()
{
    const QString previous = automation::CStr(objRegistry->ValueGet(HKEY_CLASSES_ROOT, kHandlerKey, kPrevious));
    if (previous.isEmpty()) {
        // With nothing noted, the entry is removed only if it is ours; a handler chosen since then
        // stays.
        if (isOurs(current()))
            setCurrent(QString());
        return;
    }
    // The note is deleted only once the handler is back, so a failed write leaves it for another
    // try.
    if (setCurrent(previous))
        objRegistry->ValueDelete(HKEY_CLASSES_ROOT, kHandlerKey, kPrevious);
}

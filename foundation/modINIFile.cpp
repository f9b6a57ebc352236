/*
 * Reads, changes and deletes entries of INI files by way of a list of lines. A call loads the
 * whole file with readIni, finds the section with findSection and its limit with sectionEnd, and
 * works on the lines between; nothing is cached from one call to the next. Because a line carries
 * its own terminator, writeIni can join the list back into the same bytes wherever nothing was
 * changed.
 */
#include "foundation/modINIFile.h"
#include "foundation/OwnerOnlyFiles.h"

#include "foundation/BlankText.h"
#include "platform/files/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

constexpr qsizetype kMaxValue = 2047;

struct IniLine
{
    QByteArray text;
    QByteArray end; // the line's own terminator, kept as found
};

struct IniFile
{
    QList<IniLine> lines;
    bool exists = false;
};

// Splits at CR LF, a lone LF or a lone CR.
QList<IniLine> splitLines(const QByteArray &data)
{
    QList<IniLine> lines;
    const char *p = data.constData();
    const qsizetype size = data.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && p[end] != '\r' && p[end] != '\n')
            ++end;
        qsizetype next = end;
        // The last line may have no terminator and then gets an empty end: "a", CR LF, "b" gives
        // two lines, the second with no end.
        if (next < size) {
            next += (p[next] == '\r' && next + 1 < size && p[next + 1] == '\n') ? 2 : 1;
        }
        lines.append({QByteArray(p + start, end - start), QByteArray(p + end, next - end)});
        start = next;
    }
    return lines;
}

bool readIni(const QString &path, IniFile &ini)
{
    QFileInfo info(path);
    // A missing file succeeds with no lines, so that a write can create it. A link whose target is
    // missing goes on to the isFile test and fails.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ini.exists = true;
    ini.lines = splitLines(file.readAll());
    return true;
}

bool writeIni(const QString &path, const IniFile &ini)
{
    qsizetype size = 0;
    for (const IniLine &line : ini.lines)
        size += line.text.size() + line.end.size();
    QByteArray data;
    data.reserve(size);
    for (const IniLine &line : ini.lines) {
        data += line.text;
        data += line.end;
    }
    SaveFile file(path);
    if (file.open(QIODevice::WriteOnly))
        OwnerOnlyFiles::protectNew(file);
    if (!file.isOpen())
        return false;
    // A short write cancels the save, so commit is not reached with partial data.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString trimmedLatin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a header line, or a null text for any other line.
QString sectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return QString();
    // A header without "]" takes the rest of the line: "[abc" names the section "abc".
    qsizetype close = t.indexOf(']');
    if (close < 0)
        close = t.size();
    return trimmedLatin1(t.mid(1, close - 1));
}

bool isKeyLine(const QByteArray &line, const QString &key, QByteArray *value = nullptr)
{
    // Only the first "=" divides the line: "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf('=');
    if (eq < 0 || !sameName(trimmedLatin1(line.left(eq)), key))
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

// The index of the first header of section, or -1.
qsizetype findSection(const IniFile &ini, const QString &section)
{
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const QString name = sectionName(ini.lines.at(i).text);
        // The null test comes first, as a null name compares equal to an empty one.
        if (!name.isNull() && sameName(name, trimBlanks(section).trimmed()))
            return i;
    }
    return -1;
}

// One past the last line of the section whose header is at index header.
qsizetype sectionEnd(const IniFile &ini, qsizetype header)
{
    qsizetype i = header + 1;
    // Without a later header the section runs to the end of the file.
    while (i < ini.lines.size() && sectionName(ini.lines.at(i).text).isNull())
        ++i;
    return i;
}

QByteArray crlf()
{
    return QByteArrayLiteral("\r\n");
}

} // namespace

int INIWriteKey(const QString &section, const QString &key, const QString &value, const QString &file)
{
    if (isBlankText(section) || isBlankText(key) || isBlankText(value) || isBlankText(file))
        return 0;
    IniFile ini;
    if (!readIni(file, ini))
        return 0;
    const QByteArray entry = key.toLatin1() + '=' + value.toLatin1();
    const qsizetype header = findSection(ini, section);
    if (header < 0) {
        // An unended last line gets its CR LF first, or the new header would be joined to it.
        if (!ini.lines.isEmpty() && ini.lines.last().end.isEmpty())
            ini.lines.last().end = crlf();
        ini.lines.append({'[' + section.toLatin1() + ']', crlf()});
        ini.lines.append({entry, crlf()});
    } else {
        const qsizetype end = sectionEnd(ini, header);
        const QString wanted = trimBlanks(key).trimmed();
        qsizetype found = -1;
        // Starts at the header, so that an empty section gets its key right below it.
        qsizetype lastFilled = header;
        for (qsizetype i = header + 1; i < end && found < 0; ++i) {
            if (isKeyLine(ini.lines.at(i).text, wanted))
                found = i;
            else if (!ini.lines.at(i).text.trimmed().isEmpty())
                lastFilled = i;
        }
        if (found >= 0) {
            // The key keeps its spelling in the file; only the value changes.
            QByteArray &line = ini.lines[found].text;
            // Blanks after the "=" go with the old value: "Name = 1" set to 2 becomes "Name =2".
            line = line.left(line.indexOf('=') + 1) + value.toLatin1();
        } else {
            // A new key follows the section's last filled line.
            if (ini.lines.at(lastFilled).end.isEmpty())
                ini.lines[lastFilled].end = crlf();
            // With the header at 0, a key at 1 and a blank line at 2, the new entry goes in at 2
            // and the blank line stays below it.
            ini.lines.insert(lastFilled + 1, {entry, crlf()});
        }
    }
    return writeIni(file, ini) ? 1 : 0;
}

QString INIReadKey(const QString &section, const QString &key, const QString &file,
                   const QString &defaultValue)
{
    const QString fallback = isBlankText(defaultValue) ? QStringLiteral("Error") : defaultValue;
    if (isBlankText(section) || isBlankText(key) || isBlankText(file))
        return QStringLiteral("Error");
    IniFile ini;
    if (!readIni(file, ini))
        return fallback;
    const qsizetype header = findSection(ini, section);
    if (header < 0)
        return fallback;
    const qsizetype end = sectionEnd(ini, header);
    const QString wanted = trimBlanks(key).trimmed();
    for (qsizetype i = header + 1; i < end; ++i) {
        QByteArray value;
        // The first match wins, and an empty value is returned as it is, not replaced by the
        // fallback.
        if (isKeyLine(ini.lines.at(i).text, wanted, &value))
            return QString::fromLatin1(value.left(kMaxValue));
    }
    return fallback;
}

int INIDeleteSection(const QString &section, const QString &file)
{
    if (isBlankText(section) || isBlankText(file))
        return 0;
    IniFile ini;
    if (!readIni(file, ini))
        return 0;
    bool changed = false;
    // Searches again after each removal, because the indexes have shifted and the name may occur
    // more than once.
    for (qsizetype header = findSection(ini, section); header >= 0; header = findSection(ini, section)) {
        ini.lines.remove(header, sectionEnd(ini, header) - header);
        changed = true;
    }
    // Nothing removed means nothing to write, so a missing file is not created.
    if (!changed)
        return 1;
    return writeIni(file, ini) ? 1 : 0;
}

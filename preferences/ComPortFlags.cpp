/*
 * Reads and rewrites com.ini as a list of lines, so that what it does not own passes through in
 * place. The file is read afresh on each call and nothing is cached. Readers gather the "Settings"
 * entries and pick out the port keys by suffix; writers strip the old keys of one suffix, insert
 * the new ones and write the whole file. Device names go to the top of the section and flags to
 * its end, which keeps the two groups apart.
 */
#include "preferences/ComPortFlags.h"
#include "foundation/OwnerOnlyFiles.h"

#include "preferences/clsProgramPreferences.h"
#include "platform/files/SaveFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kSettings = QStringLiteral("Settings");

// The file as lines (line ends dropped); empty when it cannot be read.
QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character and back, so lines that are only passed through keep
    // their bytes whatever their encoding.
    QString text = QString::fromLatin1(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end leaves an empty last piece. Without dropping it, each rewrite would add a
    // blank line to the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeLines(const QString &file, const QStringList &lines)
{
    SaveFile f(file);
    if (f.open(QIODevice::WriteOnly))
        OwnerOnlyFiles::protectNew(f);
    if (!f.isOpen())
        return false;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    f.write(bytes);
    return f.commit();
}

// The section name of a "[name]" line; empty for any other line.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    // "[ Settings ]" gives "Settings". A bare "[]" gives an empty name and so counts as an
    // ordinary line.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// Every key=value line of a section as (key, value), names as written.
QList<std::pair<QString, QString>> sectionEntries(const QStringList &lines, const QString &section)
{
    QList<std::pair<QString, QString>> entries;
    bool inside = false;
    for (const QString &line : lines) {
        const QString name = sectionOf(line);
        if (!name.isEmpty()) {
            // Set anew at each header, so a section that occurs twice gives the entries of both
            // parts.
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits, so a value may hold more of them; a line that starts with "="
        // has no key and is left out.
        if (inside && eq > 0)
            entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return entries;
}

// The port number of "port.N.<suffix>"; 0 when the key is not of that form.
int portOfKey(const QString &key, const QString &suffix)
{
    static const QRegularExpression re(QStringLiteral("^port\\.(\\d+)\\.(\\w+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(key);
    if (!m.hasMatch() || m.captured(2).compare(suffix, Qt::CaseInsensitive) != 0)
        return 0;
    // A number too large for an int gives 0, as "port.0" does, so callers treat both as no port
    // key. "PORT.3.Enabled" with the suffix "enabled" gives 3.
    return m.captured(1).toInt();
}

} // namespace

QString ComPortFlags::path()
{
    return objPreferences.ConfigurationDirectory + QStringLiteral("/com.ini");
}

bool ComPortFlags::flagIsTrue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool number = false;
    const double value = t.toDouble(&number);
    // "2" and "-1" read as true; "0", an empty text and words such as "yes" read as false.
    return number && value != 0;
}

bool ComPortFlags::hasSelection()
{
    // The value does not matter: a file with every flag False is still a selection, one of no
    // ports.
    for (const auto &entry : sectionEntries(readLines(path()), kSettings))
        if (portOfKey(entry.first, QStringLiteral("enabled")) > 0)
            return true;
    return false;
}

QSet<int> ComPortFlags::enabledPorts()
{
    QSet<int> ports;
    for (const auto &[key, value] : sectionEntries(readLines(path()), kSettings)) {
        const int n = portOfKey(key, QStringLiteral("enabled"));
        if (n >= 1 && n <= kHighestPort && flagIsTrue(value))
            ports.insert(n);
    }
    return ports;
}

QMap<int, QString> ComPortFlags::deviceMappings()
{
    QMap<int, QString> mappings;
    for (const auto &[key, device] : sectionEntries(readLines(path()), kSettings)) {
        const int n = portOfKey(key, QStringLiteral("device"));
        if (n > 0 && !device.isEmpty())
            mappings.insert(n, device);
    }
    return mappings;
}

// The file without the "port.N.<suffix>" keys of "Settings"; the section's header goes with
// its last line.
static QStringList withoutPortKeys(const QStringList &lines, const QString &suffix)
{
    QStringList kept;
    bool inside = false;
    // Index in kept of the current "Settings" header, or -1 outside that section.
    qsizetype header = -1;
    for (const QString &line : lines) {
        const QString name = sectionOf(line);
        if (!name.isEmpty()) {
            // Nothing was kept after the header, so it goes too. With "[Settings]" at index 0, one
            // matching port line and then "[Other]", kept has size 1, equal to 0 + 1. A blank line
            // in the section is enough to keep the header.
            if (header >= 0 && kept.size() == header + 1)
                kept.removeLast();
            inside = name.compare(kSettings, Qt::CaseInsensitive) == 0;
            header = inside ? kept.size() : -1;
        } else if (inside) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && portOfKey(line.left(eq).trimmed(), suffix) > 0)
                continue;
        }
        kept.append(line);
    }
    // The same test for a "Settings" section that ends the file, where no further header triggers
    // it.
    if (header >= 0 && kept.size() == header + 1)
        kept.removeLast();
    return kept;
}

// Writes the lines; a file left with nothing in it goes.
static bool writeOrRemove(const QString &file, const QStringList &lines)
{
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            return writeLines(file, lines);
    // Removing a missing file fails, so callers come here only when the file exists or they have
    // lines to write.
    return QFile::remove(file);
}

bool ComPortFlags::writeSelection(const QSet<int> &enabled)
{
    QStringList lines = withoutPortKeys(readLines(path()), QStringLiteral("enabled"));
    // The flags go at the end of "Settings" (made when missing), after any device names.
    qsizetype at = -1;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isEmpty())
            continue;
        if (inside) {
            // The header of the section after "Settings"; inserting here puts the flags just
            // before it. With "[Settings]", one device line and "[Other]", at is 2.
            at = i;
            break;
        }
        inside = name.compare(kSettings, Qt::CaseInsensitive) == 0;
    }
    // With inside set and no position found, "Settings" is the last section and the flags simply
    // go at the end of the file.
    if (!inside && at < 0)
        lines.append(QLatin1Char('[') + kSettings + QLatin1Char(']'));
    if (at < 0)
        at = lines.size();
    for (int n = 1; n <= kHighestPort; ++n)
        lines.insert(at++, QStringLiteral("port.%1.enabled=%2")
                               .arg(n)
                               .arg(enabled.contains(n) ? QLatin1String("True") : QLatin1String("False")));
    return writeLines(path(), lines);
}

bool ComPortFlags::clearSelection()
{
    // Without a file there are no flags to drop, which counts as success.
    if (!QFile::exists(path()))
        return true;
    return writeOrRemove(path(), withoutPortKeys(readLines(path()), QStringLiteral("enabled")));
}

bool ComPortFlags::writeDeviceMappings(const QMap<int, QString> &mappings)
{
    if (!QFile::exists(path()) && mappings.isEmpty())
        return true;
    // A file that is there but cannot be read is not replaced by the names alone.
    if (QFile::exists(path()) && !QFile(path()).open(QIODevice::ReadOnly))
        return false;
    QStringList lines = withoutPortKeys(readLines(path()), QStringLiteral("device"));
    // The device names open "Settings" (made when missing), before any port flags.
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
        if (sectionOf(lines[i]).compare(kSettings, Qt::CaseInsensitive) == 0)
            at = i + 1;
    // With no names to write, no bare header is added; at may stay -1 because the loop below then
    // does not run.
    if (at < 0 && !mappings.isEmpty()) {
        lines.append(QLatin1Char('[') + kSettings + QLatin1Char(']'));
        at = lines.size();
    }
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it)
        lines.insert(at++, QStringLiteral("port.%1.device=%2").arg(it.key()).arg(it.value()));
    return writeOrRemove(path(), lines);
}

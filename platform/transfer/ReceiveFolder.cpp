/*
 * Receives files into a temporary subfolder of the destination and moves each one out by rename,
 * so nothing appears in the destination under its final name until it is moved. The folder must be
 * opened first, since the work path and the moves depend on it. Ordinary files go out under the
 * first free name. A resumed file starts as a copy of the existing one and replaces it only if
 * that file's bytes still lead the result. Closing or reopening drops the work folder with
 * whatever is left in it, unless a failed placement has switched off its removal.
 */
#include "platform/transfer/ReceiveFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace transfer {

namespace {

// The process's umask, read without changing it (umask() would, for a moment, for every
// thread).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // A blank line still holds its newline, so an empty result means the end of the file or a
        // read error.
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal: "Umask:\t0022" is cut after six characters, trimmed and read
                // as 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    // Without a usable line in /proc, the mask can only be learned by setting one and putting the
    // old one back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A received file's mode: what a newly created file gets, whatever the peer asked for.
bool setReceivedMode(const QString &path)
{
    // With a umask of 022 this gives 0644.
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~currentUmask()) == 0;
}

// True when the file at path begins with every byte of the file at prefix.
bool beginsWith(const QString &path, const QString &prefix)
{
    QFile whole(path);
    QFile start(prefix);
    if (!whole.open(QIODevice::ReadOnly) || !start.open(QIODevice::ReadOnly) || whole.size() < start.size())
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!start.atEnd()) {
        const QByteArray expected = start.read(kChunk);
        // An empty read before the end is a failed read and counts as a mismatch; an empty prefix
        // file never gets here and matches.
        if (expected.isEmpty() || whole.read(expected.size()) != expected)
            return false;
    }
    return true;
}

bool isPlainFile(const QString &path)
{
    struct stat st;
    // lstat looks at the link itself, so a link to a regular file is refused.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool ReceiveFolder::open(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        if (error)
            *error = QStringLiteral("The folder %1 does not exist").arg(folder);
        return false;
    }
    m_folder = QDir::cleanPath(info.absoluteFilePath());
    m_resumed.clear();
    // Being inside the destination keeps later renames on one file system, where they need no
    // copying.
    m_work = std::make_unique<QTemporaryDir>(m_folder + QStringLiteral("/.receiving-XXXXXX"));
    if (!m_work->isValid()) {
        if (error)
            *error = QStringLiteral("Cannot write into %1: %2").arg(folder, m_work->errorString());
        m_work.reset();
        return false;
    }
    return true;
}

QString ReceiveFolder::confinedName(const QString &peerName)
{
    QString name = peerName;
    // Both separators count, whatever the peer's system: "a\b/c.txt" becomes "c.txt". With neither
    // present, cut is -1 and the whole name stays.
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    name = name.mid(cut + 1);
    for (QChar &c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = '_';
    if (name.isEmpty() || name == "." || name == "..")
        name = QStringLiteral("received");
    return name;
}

QStringList ReceiveFolder::pendingFiles() const
{
    if (!isOpen())
        return {};
    struct Entry { QString path; qint64 stamp; };
    QList<Entry> found;
    const QDir work(workPath());
    QDirIterator it(workPath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        found.append({work.relativeFilePath(it.filePath()),
                      it.fileInfo().lastModified().toMSecsSinceEpoch()});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry &a, const Entry &b) { return a.stamp < b.stamp; });
    QStringList out;
    for (const Entry &e : found)
        out.append(e.path);
    return out;
}

QString ReceiveFolder::keep(const QString &relativePath, const QString &name)
{
    if (!isOpen())
        return {};
    const QString source = workPath() + '/' + relativePath;
    const QString base = confinedName(name.isEmpty() ? relativePath : name);
    for (int n = 0; n < 10000; ++n) {
        const QString target = m_folder + '/' + (n ? base + '.' + QString::number(n) : base);
        // QFile::rename never replaces an existing file.
        if (QFile::rename(source, target)) {
            setReceivedMode(target);
            return target;
        }
        // A failed rename usually means the name is taken, so the next number is tried; a missing
        // source would fail for each of them.
        if (!QFileInfo::exists(source))
            return {};
    }
    return {};
}

bool ReceiveFolder::replace(const QString &relativePath, const QString &target)
{
    const QString source = workPath() + '/' + relativePath;
    // Unlike QFile::rename, this call overwrites an existing file, in one step.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    setReceivedMode(target);
    return true;
}

QString ReceiveFolder::place(const QString &relativePath, const QString &target)
{
    if (!isOpen())
        return {};
    if (replace(relativePath, target))
        return target;
    // A target that ends in a separator names no file: it is kept as "received".
    const QString kept = keep(relativePath, confinedName(QFileInfo(target).fileName()));
    if (!kept.isEmpty())
        return kept;
    const QString source = workPath() + '/' + relativePath;
    if (!QFileInfo::exists(source))
        return {};
    // The only copy is still in the work folder, which would otherwise be deleted on close.
    m_work->setAutoRemove(false);
    return source;
}

bool ReceiveFolder::prepareResume(const QString &peerName)
{
    if (!isOpen() || peerName != confinedName(peerName) || m_resumed.contains(peerName))
        return false;
    const QString original = m_folder + '/' + peerName;
    const QString copy = workPath() + '/' + peerName;
    // exists() follows links and reports false for a dangling one, hence the separate link test.
    if (!isPlainFile(original) || QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        return false;
    if (!QFile::copy(original, copy))
        return false;
    m_resumed.append(peerName);
    return true;
}

QString ReceiveFolder::keepReceived(const QString &relativePath)
{
    // The entry goes whatever the outcome, so a later file of the same name is treated as new
    // unless it is prepared again.
    if (m_resumed.removeOne(relativePath)) {
        const QString original = m_folder + '/' + relativePath;
        const QString source = workPath() + '/' + relativePath;
        // If the original holds "abc", a result of "abcdef" replaces it, while "abX" or "ab" falls
        // through to a free name and leaves it untouched.
        if (isPlainFile(original) && beginsWith(source, original) && replace(relativePath, original))
            return original;
    }
    return keep(relativePath);
}

} // namespace transfer

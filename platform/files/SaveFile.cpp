#include "platform/files/SaveFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file QSaveFile replaces when given name: the end of a chain of symbolic links is
// written, not the link.
QString finalName(const QString &name)
{
    QFileInfo info(name);
    if (!info.isSymLink())
        return name;
    int depth = 128;
    while (--depth && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : name;
}

// Whether entry is a name QSaveFile gives a temporary file of base: base, a dot and six
// letters.
bool temporaryName(const QString &entry, const QString &base)
{
    if (entry.size() != base.size() + 7 || !entry.startsWith(base) || entry.at(base.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = base.size() + 1; i < entry.size(); ++i) {
        const char16_t c = entry.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

// Removes path when it is a regular file of ours that no process holds locked and that has
// not changed lately.
bool removeWhenStale(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && std::time(nullptr) - held.st_mtime >= SaveFile::RecentChange.count()) {
        // Still the file locked: no other file has taken its name meanwhile.
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

SaveFile::SaveFile(const QString &name, QObject *parent)
    : QSaveFile(name, parent)
{
}

bool SaveFile::open(OpenMode mode)
{
    removeStaleTemporaryFiles(fileName());
    if (!QSaveFile::open(mode))
        return false;
    // Marks the temporary file as being written, for any process that cleans up; on a file
    // system without locks it stays unmarked and is judged by its age alone.
    if (handle() >= 0)
        ::flock(handle(), LOCK_EX | LOCK_NB);
    return true;
}

int SaveFile::removeStaleTemporaryFiles(const QString &file)
{
    if (file.isEmpty())
        return 0;
    const QFileInfo target(finalName(file));
    const QString base = target.fileName();
    if (base.isEmpty())
        return 0;
    int removed = 0;
    QDirIterator entries(target.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (temporaryName(entries.fileName(), base) && removeWhenStale(entries.filePath()))
            ++removed;
    }
    return removed;
}

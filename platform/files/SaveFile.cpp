#include "platform/files/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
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
bool temporaryName(std::string_view entry, std::string_view base)
{
    if (entry.size() != base.size() + 7 || entry.substr(0, base.size()) != base || entry[base.size()] != '.')
        return false;
    for (const char c : entry.substr(base.size() + 1)) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Removes path when it is a regular file of ours that no process holds locked and that has
// not changed lately.
bool removeWhenStale(const QByteArray &name)
{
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
    const QByteArray base = QFile::encodeName(target.fileName());
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    if (base.isEmpty())
        return 0;
    // Names only: a folder of many files is read without a look at each.
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    QList<QByteArray> candidates;
    while (const dirent *entry = ::readdir(dir)) {
        if (temporaryName(entry->d_name, std::string_view(base.constData(), size_t(base.size()))))
            candidates.append(folder + '/' + entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray &path : candidates)
        removed += removeWhenStale(path) ? 1 : 0;
    return removed;
}

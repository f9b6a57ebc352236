/*
 * Redirects Qt's user-scope settings to the given folder, then creates the dialogs' file there or
 * tightens the mode of an existing one.
 */
#include "platform/ui/DialogState.h"

#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

QString dialogStateFile(const QString &folder)
{
    return folder + QStringLiteral("/QtProject.conf");
}

bool keepDialogStateIn(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
    // Made (or put back) owner-only before any dialog writes it.
    const QByteArray name = QFile::encodeName(dialogStateFile(folder));
    // Without O_EXCL an existing file keeps its contents; O_NOFOLLOW refuses a symbolic link in
    // its place.
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The mode passed to open() counts for a new file only.
    const bool ownerOnly = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ownerOnly;
}

} // namespace ui

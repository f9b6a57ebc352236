#include "platform/transfer/ReceiveFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace transfer {

bool ReceiveFolder::open(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        if (error)
            *error = QStringLiteral("The folder %1 does not exist").arg(folder);
        return false;
    }
    m_folder = QDir::cleanPath(info.absoluteFilePath());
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

QString ReceiveFolder::keep(const QString &relativePath)
{
    if (!isOpen())
        return {};
    const QString source = workPath() + '/' + relativePath;
    const QString name = confinedName(relativePath);
    for (int n = 0; n < 10000; ++n) {
        const QString target = m_folder + '/' + (n ? name + '.' + QString::number(n) : name);
        // QFile::rename never replaces an existing file.
        if (QFile::rename(source, target))
            return target;
        if (!QFileInfo::exists(source))
            return {};
    }
    return {};
}

bool ReceiveFolder::replace(const QString &relativePath, const QString &target)
{
    const QString source = workPath() + '/' + relativePath;
    return std::rename(QFile::encodeName(source).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

} // namespace transfer

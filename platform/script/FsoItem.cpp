/*
 * Gives scripts one object for a file or a folder: a stored absolute path plus a kind flag, with
 * nothing else kept about the item. Size, dates and attributes are read from the disk on each
 * call, so they follow changes made elsewhere. Delete, Copy, Move and the text stream members pass
 * the path to one shared FileSystemObject. Renaming or moving through the object also updates the
 * stored path, so it goes on naming the same item.
 */
#include "platform/script/FsoItem.h"

#include "platform/automation/Conversions.h"
#include "platform/script/FileSystemObject.h"
#include "platform/script/RuntimeLibrary.h"
#include "platform/script/TextStream.h"
#include "platform/script/ValueCollection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace script {

using automation::ObjectRef;
using automation::Variant;

namespace {

Variant dateOf(const QDateTime &t)
{
    return Variant::fromDate(scriptDate(t));
}

// Adds up file sizes by calling itself for each subfolder. Leaving out "." and ".." keeps it from
// entering the same folder again, and Hidden brings in the dot files. A folder with a 10-byte file
// and a subfolder with a 5-byte file gives 15.
qint64 treeSize(const QString &path)
{
    qint64 total = 0;
    for (const QFileInfo &e : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        total += e.isDir() ? treeSize(e.absoluteFilePath()) : e.size();
    return total;
}

Variant sizeValue(qint64 n)
{
    // Sizes up to 2147483647 fit a Long. From 2147483648 on the value goes out as a Double, which
    // is exact for whole numbers up to 2^53, where a cast to 32 bits would give a wrong number.
    if (n <= std::numeric_limits<std::int32_t>::max()) return Variant(std::int32_t(n));
    return Variant(double(n));
}

// The file operations live on the FileSystemObject; one shared instance serves the items.
const FileSystemObject &fso()
{
    // The static ObjectRef holds the instance until the program ends, so the reference returned
    // below stays valid between calls.
    static const ObjectRef instance(new FileSystemObject);
    return *static_cast<const FileSystemObject *>(instance.get());
}

} // namespace

FsoItem::FsoItem(const QString &path, bool folder) : m_path(QFileInfo(path).absoluteFilePath()), m_folder(folder) {}

const automation::MemberTable<FsoItem> &FsoItem::memberTable()
{
    using I = FsoItem;
    // One table serves both kinds, so a script finds Files by name on a File object too; the call
    // itself then fails in requireFolder.
    static const automation::MemberTable<I> table =
        automation::MemberTable<I>(QStringLiteral("File"))
            .property(QStringLiteral("Path"), &I::path)
            .defaultMember(QStringLiteral("Path"))
            .property(QStringLiteral("Name"), &I::name, &I::setName)
            .property(QStringLiteral("Size"), &I::size)
            .property(QStringLiteral("DateLastModified"), &I::dateLastModified)
            .property(QStringLiteral("DateCreated"), &I::dateCreated)
            .property(QStringLiteral("Attributes"), &I::attributes)
            .property(QStringLiteral("ParentFolder"), &I::parentFolder)
            .property(QStringLiteral("IsRootFolder"), &I::isRootFolder)
            .property(QStringLiteral("Files"), &I::files)
            .property(QStringLiteral("SubFolders"), &I::subFolders)
            .method(QStringLiteral("Delete"), &I::Delete)
            .method(QStringLiteral("Copy"), &I::Copy)
            .method(QStringLiteral("Move"), &I::Move)
            .method(QStringLiteral("OpenAsTextStream"), &I::OpenAsTextStream)
            .method(QStringLiteral("CreateTextFile"), &I::CreateTextFile);
    return table;
}

void FsoItem::requireFolder(bool folder) const
{
    if (m_folder != folder) automation::raiseError(automation::Errors::NotSupported);
}

QString FsoItem::name() const
{
    return m_path == u"/" ? QString() : QFileInfo(m_path).fileName();
}

void FsoItem::setName(const QString &name)
{
    // The new name is resolved against the item's own folder: "b.txt" on /tmp/a.txt gives
    // /tmp/b.txt. The existence test comes before the rename so that a taken name raises
    // FileAlreadyExists, not the PermissionDenied that stands for a failed rename.
    const QString to = QFileInfo(m_path).absoluteDir().filePath(FileSystemObject::nativePath(name));
    if (QFileInfo::exists(to)) fsoError(FsoErrors::FileAlreadyExists);
    if (!QDir().rename(m_path, to)) fsoError(FsoErrors::PermissionDenied);
    m_path = to;
}

QString FsoItem::path() const { return m_path; }

Variant FsoItem::size() const
{
    return sizeValue(m_folder ? treeSize(m_path) : QFileInfo(m_path).size());
}

Variant FsoItem::dateLastModified() const { return dateOf(QFileInfo(m_path).lastModified()); }

Variant FsoItem::dateCreated() const
{
    const QFileInfo info(m_path);
    const QDateTime born = info.birthTime();
    // Not every file system records a birth time; without one the last metadata change stands in
    // for it.
    return dateOf(born.isValid() ? born : info.metadataChangeTime());
}

std::int32_t FsoItem::attributes() const
{
    // Normal 0, ReadOnly 1, Hidden 2, Directory 16, Archive 32.
    const QFileInfo info(m_path);
    // The bits add up: a hidden file that cannot be written gives 32 + 1 + 2 = 35. isWritable asks
    // about the current user, so bit 1 depends on who runs the program.
    std::int32_t a = m_folder ? 16 : 32;
    if (!info.isWritable()) a |= 1;
    if (info.isHidden()) a |= 2;
    return a;
}

Variant FsoItem::parentFolder() const
{
    // The parent path of "/" is "/" again, so without this test a script that walks up through
    // ParentFolder would not come to an end.
    if (isRootFolder()) return Variant::nothing();
    return Variant(ObjectRef(new FsoItem(QFileInfo(m_path).absolutePath(), true)));
}

bool FsoItem::isRootFolder() const
{
    return m_folder && QDir(m_path).isRoot();
}

Variant FsoItem::listing(bool folders, const Variant &index) const
{
    requireFolder(true);
    QList<Variant> items;
    QStringList names;
    const QDir::Filters filter = folders ? QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden : QDir::Files | QDir::Hidden;
    // Each call reads the folder anew, also when only one item is asked for. items and names grow
    // together, so that name i belongs to item i.
    for (const QFileInfo &e : QDir(m_path).entryInfoList(filter, QDir::Name)) {
        items << Variant(ObjectRef(new FsoItem(e.absoluteFilePath(), folders)));
        names << e.fileName();
    }
    const ObjectRef list(new ValueCollection(folders ? QStringLiteral("Folders") : QStringLiteral("Files"), items, names));
    if (index.isMissing()) return Variant(list);
    return static_cast<ValueCollection *>(list.get())->item(index);
}

Variant FsoItem::files(const Variant &index) const
{
    return listing(false, index);
}

Variant FsoItem::subFolders(const Variant &index) const
{
    return listing(true, index);
}

void FsoItem::Delete(std::optional<bool> force)
{
    if (m_folder) fso().DeleteFolder(m_path, force);
    else fso().DeleteFile(m_path, force);
}

void FsoItem::Copy(const QString &destination, std::optional<bool> overwrite)
{
    if (m_folder) fso().CopyFolder(m_path, destination, overwrite);
    else fso().CopyFile(m_path, destination, overwrite);
}

void FsoItem::Move(const QString &destination)
{
    const QString dest = FileSystemObject::nativePath(destination);
    // The target must be worked out before the move: moving folder a to a new path b makes b a
    // folder, and the isDir test would then give b/a. A destination that is a folder or ends in
    // "/" takes the item under its present name, so /tmp/a.txt moved to /srv/ becomes /srv/a.txt.
    const QString to = dest.endsWith(u'/') || QFileInfo(dest).isDir() ? QDir(dest).filePath(QFileInfo(m_path).fileName()) : dest;
    if (m_folder) fso().MoveFolder(m_path, destination);
    else fso().MoveFile(m_path, destination);
    m_path = QFileInfo(to).absoluteFilePath();
}

Variant FsoItem::OpenAsTextStream(std::optional<std::int32_t> mode, std::optional<std::int32_t> format)
{
    requireFolder(false);
    return fso().OpenTextFile(m_path, mode, false, format);
}

Variant FsoItem::CreateTextFile(const QString &name, std::optional<bool> overwrite, std::optional<bool> unicode)
{
    requireFolder(true);
    return fso().CreateTextFile(QDir(m_path).filePath(FileSystemObject::nativePath(name)), overwrite, unicode);
}

} // namespace script

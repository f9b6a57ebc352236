/*
 * Gives scripts file and folder operations on top of Qt's file classes. Script paths may use
 * backslashes, so the methods that touch the disk pass them through nativePath() first. Copy, move
 * and delete expand a path with wildcards through matching() and then handle the results one by
 * one; a failure partway raises an error and leaves the earlier items done. Checks made before an
 * operation pick the specific error, and what still fails afterwards is reported as
 * PermissionDenied. The path-name methods work on text, apart from GetAbsolutePathName, which
 * needs the current folder.
 */
#include "platform/script/FileSystemObject.h"

#include "platform/automation/AutomationError.h"
#include "platform/script/FsoItem.h"
#include "platform/script/TextStream.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace script {

using automation::ObjectRef;
using automation::Variant;

// Has external linkage, unlike the helpers in the unnamed namespace below.
void fsoError(int number)
{
    automation::raiseError(number);
}

namespace {

// The files (or folders) a path names: a plain path, or wildcards in its last part.
QStringList matching(const QString &pathPattern, bool folders)
{
    const QFileInfo info(pathPattern);
    const QString pattern = info.fileName();
    if (!pattern.contains(u'*') && !pattern.contains(u'?')) {
        const QFileInfo one(pathPattern);
        // The kind must match as well: a file's path gives an empty list when folders are wanted,
        // and the reverse. The callers turn an empty list into their own error.
        if (one.exists() && one.isDir() == folders) return {one.absoluteFilePath()};
        return {};
    }
    const QDir dir = info.absoluteDir();
    // With wildcards, a missing parent folder is an error of its own, distinct from a pattern that
    // matches nothing.
    if (!dir.exists()) fsoError(FsoErrors::PathNotFound);
    QStringList out;
    // Hidden entries are listed too, so "*" also takes names that begin with a dot.
    for (const QFileInfo &e : dir.entryInfoList({pattern}, (folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden))
        out << e.absoluteFilePath();
    return out;
}

// Where a copy or move of source goes: into destination when it is a folder (or ends in a
// separator), else to destination itself.
QString target(const QString &source, const QString &destination)
{
    // With an existing folder /b, /a/x.txt goes to /b/x.txt; if /b does not exist it becomes the
    // new name itself. The trailing separator asks for a folder without looking at the disk.
    if (destination.endsWith(u'/') || QFileInfo(destination).isDir())
        return QDir(destination).filePath(QFileInfo(source).fileName());
    return destination;
}

void copyOne(const QString &from, const QString &to, bool overwrite)
{
    if (QFileInfo::exists(to)) {
        if (!overwrite) fsoError(FsoErrors::FileAlreadyExists);
        // QFile::copy refuses an existing target, so overwriting means removing it first.
        if (!QFile::remove(to)) fsoError(FsoErrors::PermissionDenied);
    }
    if (!QFile::copy(from, to)) fsoError(FsoErrors::PermissionDenied);
}

// Copies the contents of from into to, creating to if needed. An existing folder is merged into,
// not replaced; overwrite decides only about files that are already there.
void copyTree(const QString &from, const QString &to, bool overwrite)
{
    if (!QDir().mkpath(to)) fsoError(FsoErrors::PermissionDenied);
    const QDir dir(from);
    for (const QFileInfo &e : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString dest = QDir(to).filePath(e.fileName());
        if (e.isDir()) copyTree(e.absoluteFilePath(), dest, overwrite);
        else copyOne(e.absoluteFilePath(), dest, overwrite);
    }
}

bool textFormatUnicode(std::optional<std::int32_t> format)
{
    // Only -1 selects Unicode. A format left out counts as 0 and, like the other numbers, does
    // not.
    return format.value_or(0) == -1;
}

} // namespace

// Turns each backslash into a slash, one character for one, so positions in the result are also
// positions in the original; GetParentFolderName() depends on that.
QString FileSystemObject::nativePath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

const automation::MemberTable<FileSystemObject> &FileSystemObject::memberTable()
{
    using F = FileSystemObject;
    // Built on the first call and shared by all instances afterwards. Each entry ties the name
    // given as a string to a member function, so renaming the function alone does not change the
    // table's name for it.
    static const automation::MemberTable<F> table =
        automation::MemberTable<F>(QStringLiteral("FileSystemObject"))
            .method(QStringLiteral("FileExists"), &F::FileExists)
            .method(QStringLiteral("FolderExists"), &F::FolderExists)
            .method(QStringLiteral("DriveExists"), &F::DriveExists)
            .method(QStringLiteral("GetFile"), &F::GetFile)
            .method(QStringLiteral("GetFolder"), &F::GetFolder)
            .method(QStringLiteral("CreateFolder"), &F::CreateFolder)
            .method(QStringLiteral("CreateTextFile"), &F::CreateTextFile)
            .method(QStringLiteral("OpenTextFile"), &F::OpenTextFile)
            .method(QStringLiteral("DeleteFile"), &F::DeleteFile)
            .method(QStringLiteral("DeleteFolder"), &F::DeleteFolder)
            .method(QStringLiteral("CopyFile"), &F::CopyFile)
            .method(QStringLiteral("MoveFile"), &F::MoveFile)
            .method(QStringLiteral("CopyFolder"), &F::CopyFolder)
            .method(QStringLiteral("MoveFolder"), &F::MoveFolder)
            .method(QStringLiteral("BuildPath"), &F::BuildPath)
            .method(QStringLiteral("GetAbsolutePathName"), &F::GetAbsolutePathName)
            .method(QStringLiteral("GetBaseName"), &F::GetBaseName)
            .method(QStringLiteral("GetExtensionName"), &F::GetExtensionName)
            .method(QStringLiteral("GetFileName"), &F::GetFileName)
            .method(QStringLiteral("GetParentFolderName"), &F::GetParentFolderName)
            .method(QStringLiteral("GetTempName"), &F::GetTempName)
            .method(QStringLiteral("GetSpecialFolder"), &F::GetSpecialFolder);
    return table;
}

bool FileSystemObject::FileExists(const QString &path) const
{
    const QFileInfo info(nativePath(path));
    // Links are followed, so a link whose target is missing does not exist here.
    return info.exists() && !info.isDir();
}

bool FileSystemObject::FolderExists(const QString &path) const
{
    return QFileInfo(nativePath(path)).isDir();
}

bool FileSystemObject::DriveExists(const QString &drive) const
{
    // One file system, rooted at "/".
    return nativePath(drive).startsWith(u'/') && QFileInfo(nativePath(drive)).isDir();
}

Variant FileSystemObject::GetFile(const QString &path) const
{
    if (!FileExists(path)) fsoError(FsoErrors::FileNotFound);
    return Variant(ObjectRef(new FsoItem(nativePath(path), false)));
}

Variant FileSystemObject::GetFolder(const QString &path) const
{
    if (!FolderExists(path)) fsoError(FsoErrors::PathNotFound);
    return Variant(ObjectRef(new FsoItem(nativePath(path), true)));
}

Variant FileSystemObject::CreateFolder(const QString &path) const
{
    const QString p = nativePath(path);
    // A file of that name blocks the folder as well.
    if (QFileInfo::exists(p)) fsoError(FsoErrors::FileAlreadyExists);
    const QFileInfo info(p);
    // Only the last part of the path is created; its parent must exist.
    if (!info.absoluteDir().exists()) fsoError(FsoErrors::PathNotFound);
    if (!QDir().mkdir(p)) fsoError(FsoErrors::PermissionDenied);
    return Variant(ObjectRef(new FsoItem(p, true)));
}

Variant FileSystemObject::CreateTextFile(const QString &path, std::optional<bool> overwrite, std::optional<bool> unicode) const
{
    const QString p = nativePath(path);
    // Overwriting is the default: only an explicit false protects an existing file.
    if (QFileInfo::exists(p) && !overwrite.value_or(true)) fsoError(FsoErrors::FileAlreadyExists);
    if (!QFileInfo(p).absoluteDir().exists()) fsoError(FsoErrors::PathNotFound);
    return Variant(ObjectRef(new TextStream(p, TextStream::ForWriting, unicode.value_or(false))));
}

Variant FileSystemObject::OpenTextFile(const QString &path, std::optional<std::int32_t> mode, std::optional<bool> create,
                                       std::optional<std::int32_t> format) const
{
    const QString p = nativePath(path);
    const std::int32_t m = mode.value_or(TextStream::ForReading);
    // The number is checked before the cast to TextStream::Mode below, so no other value reaches
    // the stream.
    if (m != TextStream::ForReading && m != TextStream::ForWriting && m != TextStream::ForAppending)
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    // The folder is tested before the file, so a missing folder gives PathNotFound even when
    // create is true.
    if (!QFileInfo(p).absoluteDir().exists()) fsoError(FsoErrors::PathNotFound);
    // Without create a missing file is an error in each of the modes, writing and appending
    // included.
    if (!QFileInfo::exists(p) && !create.value_or(false)) fsoError(FsoErrors::FileNotFound);
    return Variant(ObjectRef(new TextStream(p, TextStream::Mode(m), textFormatUnicode(format))));
}

void FileSystemObject::DeleteFile(const QString &pathPattern, std::optional<bool>) const
{
    // The list is complete before the first removal, so deleting does not disturb the search.
    const QStringList files = matching(nativePath(pathPattern), false);
    if (files.isEmpty()) fsoError(FsoErrors::FileNotFound);
    for (const QString &f : files)
        if (!QFile::remove(f)) fsoError(FsoErrors::PermissionDenied);
}

void FileSystemObject::DeleteFolder(const QString &pathPattern, std::optional<bool>) const
{
    const QStringList folders = matching(nativePath(pathPattern), true);
    if (folders.isEmpty()) fsoError(FsoErrors::PathNotFound);
    // Removes the folder with everything in it; it need not be empty.
    for (const QString &f : folders)
        if (!QDir(f).removeRecursively()) fsoError(FsoErrors::PermissionDenied);
}

void FileSystemObject::CopyFile(const QString &source, const QString &destination, std::optional<bool> overwrite) const
{
    const QStringList files = matching(nativePath(source), false);
    if (files.isEmpty()) fsoError(FsoErrors::FileNotFound);
    const QString dest = nativePath(destination);
    // Several files need a folder as destination, so a separator is added to make target() treat
    // it as one: a.txt and b.txt copied to "out" aim at out/a.txt and out/b.txt, not both at
    // "out". A single file may be given a new name.
    for (const QString &f : files) copyOne(f, target(f, files.size() > 1 && !dest.endsWith(u'/') ? dest + u'/' : dest),
                                           overwrite.value_or(true));
}

void FileSystemObject::MoveFile(const QString &source, const QString &destination) const
{
    const QStringList files = matching(nativePath(source), false);
    if (files.isEmpty()) fsoError(FsoErrors::FileNotFound);
    for (const QString &f : files) {
        const QString to = target(f, nativePath(destination));
        // A move has no overwrite option, so an existing target stops it.
        if (QFileInfo::exists(to)) fsoError(FsoErrors::FileAlreadyExists);
        if (!QFile::rename(f, to)) fsoError(FsoErrors::PermissionDenied);
    }
}

void FileSystemObject::CopyFolder(const QString &source, const QString &destination, std::optional<bool> overwrite) const
{
    const QStringList folders = matching(nativePath(source), true);
    if (folders.isEmpty()) fsoError(FsoErrors::PathNotFound);
    const QString dest = nativePath(destination);
    // A single folder copied to a destination without a trailing separator puts its contents
    // straight there, even if the destination exists: /a/src to /b puts /a/src/x at /b/x, while
    // /b/ gives /b/src/x.
    for (const QString &f : folders)
        copyTree(f, folders.size() > 1 || dest.endsWith(u'/') ? target(f, dest) : dest, overwrite.value_or(true));
}

void FileSystemObject::MoveFolder(const QString &source, const QString &destination) const
{
    const QStringList folders = matching(nativePath(source), true);
    if (folders.isEmpty()) fsoError(FsoErrors::PathNotFound);
    for (const QString &f : folders) {
        // Unlike in CopyFolder(), an existing destination folder receives the source inside it
        // even without a trailing separator: /a/src moved to /b becomes /b/src.
        const QString to = target(f, nativePath(destination));
        if (QFileInfo::exists(to)) fsoError(FsoErrors::FileAlreadyExists);
        if (!QDir().rename(f, to)) fsoError(FsoErrors::PermissionDenied);
    }
}

QString FileSystemObject::BuildPath(const QString &path, const QString &name) const
{
    if (path.isEmpty()) return name;
    if (path.endsWith(u'/') || path.endsWith(u'\\')) return path + name;
    // Follows the style of the path: a backslash if it contains backslashes and no slash,
    // otherwise a slash. "a\b" and "c" give "a\b\c", while "a" and "c" give "a/c".
    return path + (path.contains(u'\\') && !path.contains(u'/') ? u'\\' : u'/') + name;
}

QString FileSystemObject::GetAbsolutePathName(const QString &path) const
{
    // A relative path is taken from the current folder, and "." and ".." are resolved in the text;
    // the path need not exist.
    return QDir::cleanPath(QFileInfo(nativePath(path)).absoluteFilePath());
}

QString FileSystemObject::GetBaseName(const QString &path) const
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Cuts at the last dot only: "a.tar.gz" gives "a.tar", and ".profile" gives an empty name.
    return dot < 0 ? name : name.left(dot);
}

QString FileSystemObject::GetExtensionName(const QString &path) const
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The text after the last dot, without the dot: "gz" for "a.tar.gz", empty for a name that
    // ends in a dot or has none.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileSystemObject::GetFileName(const QString &path) const
{
    QString p = nativePath(path);
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    // Trailing separators are gone by now, so "/a/b/" gives "b". The root has no file name and
    // gives an empty string.
    return p == u"/" ? QString() : p.section(u'/', -1);
}

QString FileSystemObject::GetParentFolderName(const QString &path) const
{
    QString p = nativePath(path);
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0) return QString();
    // Cut from the path as it was passed, so its backslashes survive: "a\b\c" gives "a\b". A
    // parent that is the root is returned as "/", since cutting at position 0 would leave nothing.
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString FileSystemObject::GetTempName() const
{
    // Draws from 0 to 0xFFFFF, at most five hex digits, and shorter ones are padded: 0x2AF gives
    // rad002AF.tmp. This is only a name; no file is created and none is looked for.
    const QString hex = QString::number(QRandomGenerator::global()->bounded(0x100000), 16).toUpper();
    return QStringLiteral("rad") + hex.rightJustified(5, u'0') + QStringLiteral(".tmp");
}

Variant FileSystemObject::GetSpecialFolder(std::int32_t which) const
{
    // 0 the Windows folder, 1 the system folder, 2 the temporary folder: only the last
    // exists here; the others give the root folder.
    if (which < 0 || which > 2) automation::raiseError(automation::Errors::InvalidProcedureCall);
    return Variant(ObjectRef(new FsoItem(which == 2 ? QDir::tempPath() : QStringLiteral("/"), true)));
}

} // namespace script

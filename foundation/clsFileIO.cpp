/*
 * Answers path questions by cutting text and does file work through direct system calls, with Qt
 * for copying, decoding and launching. Most public methods first pass their path through
 * toLinuxPath, refuse a blank or empty one, and then look at the entry with stat or lstat before
 * they act on it. Text loading runs from readWhole through a decoder to keptLines, which drops
 * blank lines. Files that replace others are written through SaveFile and count only once commit
 * succeeds. Nothing is remembered between calls, so methods may be used in any order, and failures
 * come back as false, an empty string or the caller's error text.
 */
#include "foundation/clsFileIO.h"
#include "foundation/OwnerOnlyFiles.h"

#include "foundation/BlankText.h"
#include "foundation/modINIFile.h"
#include "platform/process/ChildDescriptors.h"
#include "platform/files/SaveFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

clsFileIO objFileIO;

namespace {

const QChar kSep = QLatin1Char('/');

// The returned array owns the bytes handed to the system calls, so each caller uses constData
// within the same expression, while the temporary still lives.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Looks at the entry itself, so a symbolic link is reported as a link. The deleting functions
// depend on this to avoid acting on what a link points to.
bool lstatPath(const QString &path, struct stat &st)
{
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// Follows links, so a link to a regular file counts as that file, and a dangling link counts as
// nothing there.
bool statPath(const QString &path, struct stat &st)
{
    return ::stat(encoded(path).constData(), &st) == 0;
}

// A regular file without the owner's write bit stands for a read-only file: the platform
// refuses to delete or overwrite it.
bool isReadOnlyFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// The cut of a path-cutting step, with the root kept: a path that began with "/" and was
// cut at its first character is the root itself; one trailing "/" goes, never the root's.
QString keepRoot(const QString &path, QString cut)
{
    // For "/x.ztf" the cut before the name is empty, which would read as "no folder"; the answer
    // is "/" instead.
    if (cut.isEmpty() && path.startsWith(kSep))
        return QString(kSep);
    if (cut.size() > 1 && cut.endsWith(kSep))
        cut.chop(1);
    return cut;
}

// Matches a name against a pattern with "*" and "?" as wild cards.
bool wildcardMatch(QStringView name, QStringView pattern)
{
    // n and p walk the name and the pattern; starP and starN remember the last "*" and where in
    // the name its share ends, so that a later mismatch can be retried.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // On a mismatch the last "*" takes one more character and matching resumes just after
            // it. With "abcb" against "*b", the "*" first grows past "a", "b" matches at 1, the
            // leftover "c" forces a retry, and the "b" at 3 then ends the match.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only "*" may remain in the pattern, each standing for nothing.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool hasWildcards(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The name of the first regular file (or, with folders, folder) that path names; wild
// cards in its last part are matched against the folder's entries, dot names excluded.
QString firstMatchingEntry(const QString &path, bool folders)
{
    const qsizetype cut = path.lastIndexOf(kSep);
    const QString name = path.mid(cut + 1);
    // A path ending in "/" has no last part and so matches nothing here; DirectoryExists handles
    // that form itself.
    if (name.isEmpty())
        return QString();
    const auto fits = [folders](const struct stat &st) {
        return S_ISREG(st.st_mode) || (folders && S_ISDIR(st.st_mode));
    };
    // Without wild cards the path is tested directly, so a dot name given in full is found, though
    // the listing below would leave it out.
    if (!hasWildcards(name)) {
        struct stat st;
        return statPath(path, st) && fits(st) ? name : QString();
    }
    // A bare pattern is looked up in the current folder, and one directly under the root in "/",
    // where the text before the cut would be empty.
    const QString folder = cut < 0 ? QStringLiteral(".") : cut == 0 ? QString(kSep) : path.left(cut);
    // Sorting by name makes "first" repeatable when several entries match. The System filter also
    // lists pipes and dangling links, which the stat test below then rejects.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Name);
    for (const QString &entry : std::as_const(entries)) {
        struct stat st;
        if (wildcardMatch(entry, name) && statPath(folder + kSep + entry, st) && fits(st))
            return entry;
    }
    return QString();
}

// Declared ahead because removeEntry and removeTree call each other.
bool removeTree(const QString &path);

// Removes one entry met inside a folder being deleted: links go themselves (never what
// they point to), folders recursively, files unless read-only.
void removeEntry(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, st))
        return;
    if (S_ISDIR(st.st_mode))
        removeTree(path);
    else if (!isReadOnlyFile(st))
        ::unlink(encoded(path).constData());
}

bool removeTree(const QString &path)
{
    struct stat st;
    // A link to a folder is not a folder to lstat, so it is refused here and its target stays
    // untouched.
    if (!lstatPath(path, st) || !S_ISDIR(st.st_mode))
        return false;
    const QDir dir(path);
    // Hidden entries must be listed too, since one left behind would make the final rmdir fail.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        removeEntry(path + kSep + entry);
    // rmdir succeeds only on an empty folder, so its result also reports any entry that
    // removeEntry had to leave, such as a read-only file. Entries already removed by then stay
    // removed.
    return ::rmdir(encoded(path).constData()) == 0;
}

bool copyContent(QFile &in, QSaveFile &out)
{
    QByteArray chunk;
    while (!in.atEnd()) {
        // Reading in pieces of 256 KiB keeps memory use bounded whatever the file's size. An empty
        // piece is a failure only when the file also reports an error.
        chunk = in.read(256 * 1024);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

} // namespace

QString clsFileIO::toLinuxPath(const QString &path)
{
    // Only a path with backslashes and no "/" is taken as Windows form: "C:\a\b" becomes "C:/a/b".
    // Once a "/" is present, a backslash is a legal character of a Linux name and must stay.
    if (!path.contains(QLatin1Char('\\')) || path.contains(kSep))
        return path;
    QString converted = path;
    converted.replace(QLatin1Char('\\'), kSep);
    return converted;
}

QString clsFileIO::ExtractDirectoryPath(const QString &sPath) const
{
    const QString path = toLinuxPath(sPath);
    if (!path.contains(kSep))
        return QString();
    QString text = path;
    bool dot = false;
    // Scans backwards for a dot and then for the "/" before it, and cuts there: "/home/u/x.ztf"
    // gives "/home/u". A path without a dot is taken as a folder and kept whole, so "/home/u/"
    // also gives "/home/u". The scan starts at the last but one character, which passes over a
    // closing "/".
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        if (path.at(i) == QLatin1Char('.')) {
            dot = true;
        } else if (path.at(i) == kSep && dot) {
            text = path.left(i);
            break;
        }
    }
    return keepRoot(path, text);
}

QString clsFileIO::GetParentDirectory(const QString &sPath) const
{
    const QString path = toLinuxPath(sPath);
    if (!path.contains(kSep))
        return QString();
    QString text = path;
    // The search starts before the last character so that a closing "/" is not taken for the cut:
    // "/home/u/" gives "/home". The size test keeps "/" itself from being searched from a negative
    // position, which Qt would count from the end.
    const qsizetype cut = path.size() >= 2 ? path.lastIndexOf(kSep, path.size() - 2) : -1;
    if (cut >= 0)
        text = path.left(cut);
    return keepRoot(path, text);
}

QString clsFileIO::ExtractDirectoryName(const QString &sPath) const
{
    const QString folder = ExtractDirectoryPath(sPath);
    const qsizetype cut = folder.lastIndexOf(kSep);
    // A folder without any "/" gives an empty name, as does the root, where nothing follows the
    // cut.
    if (cut < 0)
        return QString();
    return folder.mid(cut + 1);
}

QString clsFileIO::ExtractFileNameWOExtension(const QString &sPath) const
{
    if (isBlankText(sPath))
        return QString();
    // The name comes from an existing regular file, so a missing file gives an empty string, and a
    // wild card gives the first match's name. Only the last extension goes: "a.tar.gz" becomes
    // "a.tar".
    const QString name = firstMatchingEntry(toLinuxPath(sPath), false);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool clsFileIO::DirectoryDelete(const QString &DirPath) const
{
    if (isBlankText(DirPath))
        return false;
    return removeTree(toLinuxPath(DirPath));
}

bool clsFileIO::DirectoryCreate(const QString &DirPath) const
{
    if (isBlankText(DirPath))
        return false;
    return OwnerOnlyFiles::makeFolder(toLinuxPath(DirPath));
}

bool clsFileIO::DirectoryExists(const QString &DirPath) const
{
    if (isBlankText(DirPath))
        return false;
    const QString path = toLinuxPath(DirPath);
    // With a closing "/" only a folder will do. Without one, the last part may hold wild cards,
    // and a regular file of that name counts as well.
    if (path.endsWith(kSep)) {
        struct stat st;
        return statPath(path, st) && S_ISDIR(st.st_mode);
    }
    return !firstMatchingEntry(path, true).isEmpty();
}

bool clsFileIO::FileExists(const QString &fname) const
{
    if (isBlankText(fname))
        return false;
    // Non-blocking, so that a pipe's name cannot stall the caller; only a regular file counts.
    const int fd = ::open(encoded(toLinuxPath(fname)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening also tests access: a file the process cannot read is reported as absent, which
    // readWhole relies on.
    if (fd < 0)
        return false;
    struct stat st;
    // The type is taken from the open descriptor, so it describes the very file that was opened.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool clsFileIO::FileDelete(const QString &sPath) const
{
    const QString path = toLinuxPath(sPath);
    struct stat st;
    // Because lstat is used, a link is removed itself, whatever its target's permissions are.
    if (path.isEmpty() || !lstatPath(path, st) || S_ISDIR(st.st_mode) || isReadOnlyFile(st))
        return false;
    return ::unlink(encoded(path).constData()) == 0;
}

bool clsFileIO::FileCopy(const QString &sExistingFile, const QString &sNewFile, bool bOverwriteExiting) const
{
    const QString from = toLinuxPath(sExistingFile);
    const QString to = toLinuxPath(sNewFile);
    struct stat source;
    if (from.isEmpty() || to.isEmpty() || !statPath(from, source) || !S_ISREG(source.st_mode))
        return false;
    struct stat target;
    const bool targetExists = statPath(to, target);
    // Without leave to overwrite, an existing target ends the copy. Overwriting leads to the
    // replacing path below only when there is something to replace.
    if (!bOverwriteExiting || !targetExists) {
        if (targetExists)
            return false;
        // Qt copies into a temporary file and renames it without replacing.
        return QFile::copy(from, to);
    }
    // The write bit is checked explicitly because replacing a file by renaming needs write access
    // to its folder, not to the file.
    if (!S_ISREG(target.st_mode) || isReadOnlyFile(target))
        return false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The new content is written aside and takes the target's name at commit, so a failed read or
    // write leaves the old target whole.
    SaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || !copyContent(in, out)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    // Done after commit, when the target's name refers to the new file. The copy has succeeded by
    // then, so a failure here does not change the answer.
    QFile::setPermissions(to, QFile::permissions(from));
    return true;
}

bool clsFileIO::FileMove(const QString &sExistingFile, const QString &sNewFile) const
{
    const QString from = toLinuxPath(sExistingFile);
    const QString to = toLinuxPath(sNewFile);
    if (from.isEmpty() || to.isEmpty())
        return false;
    // The kernel checks for an existing target and renames in one step, so no file that appears in
    // between is overwritten.
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    // Only a move across file systems goes on to copying; any other error, an existing target
    // included, ends the move.
    if (errno != EXDEV)
        return false;
    // Another file system: a regular file is copied, then the original removed.
    struct stat st;
    if (!lstatPath(from, st) || !S_ISREG(st.st_mode) || !QFile::copy(from, to))
        return false;
    // If the original cannot be removed, the copy is taken away again, so that a failed move does
    // not leave two files.
    if (::unlink(encoded(from).constData()) == 0)
        return true;
    ::unlink(encoded(to).constData());
    return false;
}

namespace {

// The lines of text that hold more than blanks, in order, each followed by CR LF when asked.
// Lines end at CR LF or at a lone CR; a lone LF belongs to the line.
QString keptLines(QStringView text, bool bIncludeCR)
{
    // "a", CR LF, two spaces, CR LF, "b" gives "a" and "b", each with CR LF when asked; otherwise
    // the kept lines run together as "ab".
    QString result;
    result.reserve(text.size() + text.size() / 8 + 2);
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r')
            ++end;
        // Starts true so that an empty line counts as blank. Only spaces are blanks here, so a
        // line holding a tab is kept.
        bool blank = true;
        for (qsizetype i = start; i < end && blank; ++i)
            blank = text[i] == u' ';
        if (!blank) {
            result.append(text.mid(start, end - start));
            if (bIncludeCR)
                result.append(QLatin1String("\r\n"));
        }
        // Steps over the CR, then over an LF directly after it, so that CR LF ends one line and
        // not two.
        start = end + 1;
        if (start < size && text[start] == u'\n')
            ++start;
    }
    return result;
}

} // namespace

QString clsFileIO::FileLoadText(const QString &sFilePath, const QString &ErrString, bool bIncludeCR) const
{
    QByteArray data;
    return readWhole(sFilePath, &data) ? keptLines(QString::fromLatin1(data), bIncludeCR) : ErrString;
}

QString clsFileIO::FileLoadScriptText(const QString &sFilePath, const QString &ErrString, bool bIncludeCR) const
{
    QByteArray data;
    return readWhole(sFilePath, &data) ? keptLines(scriptText(data), bIncludeCR) : ErrString;
}

bool clsFileIO::readWhole(const QString &sFilePath, QByteArray *data) const
{
    // Turns away folders, devices and pipes before readAll, which could otherwise wait or read
    // without end.
    if (!FileExists(sFilePath))
        return false;
    QFile file(toLinuxPath(sFilePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *data = file.readAll();
    return true;
}

QString clsFileIO::scriptText(const QByteArray &bytes)
{
    static const struct {
        QByteArrayView mark;
        QStringConverter::Encoding encoding;
    } marks[] = {
        {"\xEF\xBB\xBF", QStringConverter::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const auto &m : marks) {
        if (bytes.startsWith(m.mark)) {
            // Stateless decoding keeps no partial character for a later call, as the whole file is
            // given at once. The mark is sliced off first: the bytes FF FE 41 00 give "A".
            QStringDecoder decode(m.encoding, QStringConverter::Flag::Stateless);
            return decode(QByteArrayView(bytes).sliced(m.mark.size()));
        }
    }
    return QString::fromLatin1(bytes);
}

bool clsFileIO::FileSaveText(const QString &sFilePath, const QString &sData) const
{
    // Blank text is refused before the file is opened, so an existing file is not emptied by it.
    if (isBlankText(sFilePath) || isBlankText(sData))
        return false;
    SaveFile file(toLinuxPath(sFilePath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Stands between opening and the first write, so it takes effect before any text is in the
    // file.
    OwnerOnlyFiles::protectNew(file);
    // One byte per character, as FileLoadText reads it back; only characters up to code 255
    // survive the round trip.
    QByteArray bytes = sData.toLatin1();
    bytes.append("\r\n", 2);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool clsFileIO::FileLaunch(QWidget *hwnd, const QString &sPath, const QString &sArguments) const
{
    Q_UNUSED(hwnd)
    const QString trimmed = trimBlanks(sPath);
    if (trimmed.isEmpty())
        return false;
    // Web and mail links open in the desktop's handler; nothing else that is not a local
    // file or folder is opened.
    // Whatever starts, the opener or the program, gets the standard streams alone.
    ChildDescriptors::closeAboveStandardStreamsOnExec();
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    // Another scheme is not rejected here but falls to the existence test below, where it fails
    // unless a local entry bears that very name.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto"))
        return QDesktopServices::openUrl(url);

    const QString path = toLinuxPath(trimmed);
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // A program with arguments is started directly, its arguments split as a command line
    // would be, but never by a shell.
    if (!trimBlanks(sArguments).isEmpty() && info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(sArguments));
    // Arguments are dropped for a folder or a file that is not executable. The absolute path is
    // needed because a file URL has no current folder to start from.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

QString clsFileIO::System_GetSpecialPath(int PathID) const
{
    QStandardPaths::StandardLocation location;
    switch (PathID) {
    case 0: location = QStandardPaths::DesktopLocation; break;     // desktop
    case 5: location = QStandardPaths::DocumentsLocation; break;   // documents
    case 13: location = QStandardPaths::MusicLocation; break;      // music
    case 14: location = QStandardPaths::MoviesLocation; break;     // videos
    case 26: location = QStandardPaths::GenericConfigLocation; break; // roaming application data
    case 28:                                                       // local application data
    case 35: location = QStandardPaths::GenericDataLocation; break;   // common application data
    case 39: location = QStandardPaths::PicturesLocation; break;   // pictures
    case 40: location = QStandardPaths::HomeLocation; break;       // profile
    default: return QString();
    }
    // The location is only named, not created, so the folder may not exist yet.
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return QString();
    // The closing "/" lets callers append a file name directly.
    if (!path.endsWith(kSep))
        path += kSep;
    return path;
}

bool clsFileIO::SaveWebLink(const QString &sFile, const QString &urlAddress) const
{
    // INIWriteKey's answer of 1 is the only one taken as success.
    return INIWriteKey(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), urlAddress,
                       toLinuxPath(sFile)) == 1;
}

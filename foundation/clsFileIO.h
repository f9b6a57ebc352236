#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The program's one service for paths, files and folders. Paths use "/" between their
// parts; a Windows-form path (backslashes, no "/") read from an old file is converted
// first. Path cutting keeps a path's root: "/home/u/x.ztf" gives "/home/u". Small text
// files are single-byte text (a byte is the character of the same code), lines ended by
// CR LF. No operation throws: each answers with its failure value. There is no state.
class clsFileIO
{
public:
    QString ExtractDirectoryPath(const QString &sPath) const;
    QString GetParentDirectory(const QString &sPath) const;
    QString ExtractDirectoryName(const QString &sPath) const;
    QString ExtractFileNameWOExtension(const QString &sPath) const;
    bool DirectoryDelete(const QString &DirPath) const;
    bool DirectoryCreate(const QString &DirPath) const;
    bool DirectoryExists(const QString &DirPath) const;
    bool FileExists(const QString &fname) const;
    bool FileDelete(const QString &sPath) const;
    bool FileCopy(const QString &sExistingFile, const QString &sNewFile,
                  bool bOverwriteExiting = false) const;
    bool FileMove(const QString &sExistingFile, const QString &sNewFile) const;
    QString FileLoadText(const QString &sFilePath, const QString &ErrString, bool bIncludeCR) const;
    // A script file, read as FileLoadText reads text but decoded by its byte-order mark when
    // it has one (UTF-8, UTF-16LE, UTF-16BE; the mark is no part of the text).
    QString FileLoadScriptText(const QString &sFilePath, const QString &ErrString, bool bIncludeCR) const;
    // A script file's bytes as text that way: by the mark, else a byte to a character.
    static QString scriptText(const QByteArray &bytes);
    bool FileSaveText(const QString &sFilePath, const QString &sData) const;
    bool FileLaunch(QWidget *hwnd, const QString &sPath, const QString &sArguments) const;
    QString System_GetSpecialPath(int PathID) const;
    bool SaveWebLink(const QString &sFile, const QString &urlAddress) const;

    // A path as stored by the Windows program ("C:\a\b", "\\srv\s") in "/" form; a path
    // that already holds a "/" is returned unchanged.
    static QString toLinuxPath(const QString &path);

private:
    // The whole of an existing file; false when it is missing or cannot be read.
    bool readWhole(const QString &sFilePath, QByteArray *data) const;
};

extern clsFileIO objFileIO;

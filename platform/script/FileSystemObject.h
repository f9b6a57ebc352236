#pragma once

#include "platform/automation/DispatchClass.h"

namespace script {

// The run-time errors of file operations, with the numbers scripts test Err.Number for.
namespace FsoErrors {
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyExists = 58;
constexpr int InputPastEnd = 62;
constexpr int PermissionDenied = 70;
constexpr int PathNotFound = 76;
} // namespace FsoErrors

[[noreturn]] void fsoError(int number);

// "Scripting.FileSystemObject": files, folders and text streams on the local file system,
// on the script's behalf (paths as the script gives them, "\" or "/" separated). Nothing
// runs a program or a shell.
class FileSystemObject : public automation::DispatchClass<FileSystemObject>
{
public:
    static const automation::MemberTable<FileSystemObject> &memberTable();

    bool FileExists(const QString &path) const;
    bool FolderExists(const QString &path) const;
    bool DriveExists(const QString &drive) const;
    automation::Variant GetFile(const QString &path) const;
    automation::Variant GetFolder(const QString &path) const;
    automation::Variant CreateFolder(const QString &path) const;
    automation::Variant CreateTextFile(const QString &path, std::optional<bool> overwrite, std::optional<bool> unicode) const;
    automation::Variant OpenTextFile(const QString &path, std::optional<std::int32_t> mode, std::optional<bool> create,
                                     std::optional<std::int32_t> format) const;
    void DeleteFile(const QString &pathPattern, std::optional<bool> force) const;
    void DeleteFolder(const QString &pathPattern, std::optional<bool> force) const;
    void CopyFile(const QString &source, const QString &destination, std::optional<bool> overwrite) const;
    void MoveFile(const QString &source, const QString &destination) const;
    void CopyFolder(const QString &source, const QString &destination, std::optional<bool> overwrite) const;
    void MoveFolder(const QString &source, const QString &destination) const;
    QString BuildPath(const QString &path, const QString &name) const;
    QString GetAbsolutePathName(const QString &path) const;
    QString GetBaseName(const QString &path) const;
    QString GetExtensionName(const QString &path) const;
    QString GetFileName(const QString &path) const;
    QString GetParentFolderName(const QString &path) const;
    QString GetTempName() const;
    automation::Variant GetSpecialFolder(std::int32_t which) const;

    // A script's path in our form ("\" becomes "/").
    static QString nativePath(const QString &path);
};

} // namespace script

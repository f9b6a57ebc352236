#pragma once

#include "platform/automation/DispatchClass.h"

namespace script {

// A File or Folder object of the FileSystemObject: one class for both, told apart by the
// kind given when made (the members that belong to the other kind raise 438).
class FsoItem : public automation::DispatchClass<FsoItem>
{
public:
    FsoItem(const QString &path, bool folder);
    static const automation::MemberTable<FsoItem> &memberTable();
    QString className() const override { return m_folder ? QStringLiteral("Folder") : QStringLiteral("File"); }

    QString name() const;
    void setName(const QString &name);
    QString path() const;
    automation::Variant size() const;
    automation::Variant dateLastModified() const;
    automation::Variant dateCreated() const;
    std::int32_t attributes() const;
    automation::Variant parentFolder() const;
    bool isRootFolder() const;
    // Files(name) and SubFolders(name) give the item directly.
    automation::Variant files(const automation::Variant &index) const;
    automation::Variant subFolders(const automation::Variant &index) const;
    void Delete(std::optional<bool> force);
    void Copy(const QString &destination, std::optional<bool> overwrite);
    void Move(const QString &destination);
    automation::Variant OpenAsTextStream(std::optional<std::int32_t> mode, std::optional<std::int32_t> format);
    automation::Variant CreateTextFile(const QString &name, std::optional<bool> overwrite, std::optional<bool> unicode);

private:
    void requireFolder(bool folder) const;
    automation::Variant listing(bool folders, const automation::Variant &index) const;
    QString m_path;
    bool m_folder;
};

} // namespace script

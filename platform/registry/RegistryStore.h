#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The per-user stand-in for the system registry: roots, keys with "\" between their parts,
// and named values, kept in one JSON file. Key and value names compare without regard to
// letter case and keep the case they were created with; sub-keys list in alphabetical
// order, values in the order they were first written.
//
// Every call reads the file afresh (bytes read before are not parsed again). A change takes
// a lock file beside the store, reads the file, changes it and writes it whole and
// atomically, so several running programs can write into one store without losing each
// other's values. The store holds credentials: a missing folder on its path is made 0700
// and the file 0600 before anything is written to it; an empty file is an empty store.
class RegistryStore
{
public:
    // The predefined roots, numbered as the program passes them.
    enum Root : quint32 {
        ClassesRoot = 0x80000000u,
        CurrentUser = 0x80000001u,
        LocalMachine = 0x80000002u,
        Users = 0x80000003u,
        CurrentConfig = 0x80000005u,
    };

    // Value types, numbered as the program passes them.
    enum Type : quint32 {
        String = 1,
        ExpandString = 2,
        Binary = 3,
        DWord = 4,
        MultiString = 7,
    };

    // A stored value: text for the string types, bytes for every other type (a DWord is
    // four bytes, least significant first).
    struct Value
    {
        quint32 type = String;
        QString text;
        QByteArray data;

        static Value string(const QString &text, quint32 type = String);
        static Value dword(quint32 number);
        static Value bytes(const QByteArray &data, quint32 type = Binary);
        bool operator==(const Value &) const = default;
    };

    // The store's file inside folder (the per-user configuration folder).
    static QString fileIn(const QString &folder);

    explicit RegistryStore(const QString &filePath);
    QString filePath() const { return m_filePath; }

    // Creates the key and every missing key of its path; true when it exists afterwards.
    bool createKey(quint32 root, const QString &key);
    bool keyExists(quint32 root, const QString &key) const;
    // Writes a value into an existing key (a missing key is not created: false).
    bool setValue(quint32 root, const QString &key, const QString &name, const Value &value);
    // The value, or nothing when the key or the value is missing.
    std::optional<Value> value(quint32 root, const QString &key, const QString &name) const;
    // True when the value existed and is gone.
    bool deleteValue(quint32 root, const QString &key, const QString &name);
    // Names of the key's sub-keys / values, or nothing when the key is missing.
    std::optional<QStringList> subKeyNames(quint32 root, const QString &key) const;
    std::optional<QStringList> valueNames(quint32 root, const QString &key) const;

    struct Node;

private:
    bool change(const std::function<bool(Node &)> &edit);
    std::shared_ptr<const Node> read() const;
    std::optional<QStringList> names(quint32 root, const QString &key, bool subKeys) const;

    QString m_filePath;
    // The file's bytes as last parsed and what they held: a read that finds the same bytes
    // again takes the parsed tree instead of parsing them again.
    struct Parsed;
    std::shared_ptr<Parsed> m_parsed;
};

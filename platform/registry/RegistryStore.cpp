/*
 * Keeps a tree of keys and values in a JSON file and edits it in a read, modify and write cycle.
 * Queries go through read(), which shares a read-only tree and parses only when the file's bytes
 * differ from the last ones; changes go through change(), which takes the lock file, parses the
 * current file itself, runs the caller's edit on that tree and writes the result. Both turn a root
 * number and key into a list of names with keyPath() and walk the tree with find(). The top node
 * has no name, and its sub-keys are the roots.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/files/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

// One key with its values and sub-keys, held by value, so a parent owns its whole subtree.
// Inserting into or erasing from a vector invalidates pointers to the nodes in it.
struct RegistryStore::Node
{
    QString name;
    std::vector<std::pair<QString, Value>> values;
    std::vector<Node> keys;
};

namespace {

using Node = RegistryStore::Node;

// Longest wait for the store's lock file, in milliseconds: 10 seconds, after which change() gives
// up and returns false.
const int kLockWaitMs = 10000;

// An unknown number gives an empty name, which keyPath() turns into an empty path and the callers
// into a failure.
QString rootName(quint32 root)
{
    switch (root) {
    case RegistryStore::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryStore::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryStore::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryStore::Users: return QStringLiteral("HKEY_USERS");
    case RegistryStore::CurrentConfig: return QStringLiteral("HKEY_CURRENT_CONFIG");
    default: return QString();
    }
}

// Decides whether a value lives in text or in data. toJson() and fromJson() both ask here, so what
// one writes under "text" or "hex" the other looks for in the same place.
bool isStringType(quint32 type)
{
    return type == RegistryStore::String || type == RegistryStore::ExpandString
           || type == RegistryStore::MultiString;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The root's node followed by the key's parts, or an empty list for an unknown root.
QStringList keyPath(quint32 root, const QString &key)
{
    const QString name = rootName(root);
    if (name.isEmpty())
        return {};
    // Empty parts are dropped, so leading, trailing and doubled separators do not matter:
    // CurrentUser with "\A\\B\" gives HKEY_CURRENT_USER, A, B. An empty key gives the root alone,
    // a path of size 1.
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts.prepend(name);
    return parts;
}

// The sub-key of that name, or null when it is missing and create is false. The pointer refers
// into node.keys and holds only until that vector changes.
Node *child(Node &node, const QString &name, bool create)
{
    auto it = std::find_if(node.keys.begin(), node.keys.end(),
                           [&](const Node &n) { return sameName(n.name, name); });
    if (it != node.keys.end())
        return &*it;
    if (!create)
        return nullptr;
    // A new key goes before the first one that sorts after it, so "Beta" lands between "alpha" and
    // "Gamma". This keeps the order only if the keys were sorted before, because loading takes
    // them in file order.
    auto at = std::find_if(node.keys.begin(), node.keys.end(), [&](const Node &n) {
        return n.name.compare(name, Qt::CaseInsensitive) > 0;
    });
    return &*node.keys.insert(at, Node{name, {}, {}});
}

// Walks down from top one name at a time. With create, each missing key on the way is added;
// without it, the first missing key ends the walk with null. An empty path, as from an unknown
// root, gives null and not the top node.
Node *find(Node &top, const QStringList &path, bool create)
{
    if (path.isEmpty())
        return nullptr;
    Node *node = &top;
    for (const QString &part : path) {
        node = child(*node, part, create);
        if (!node)
            return nullptr;
    }
    return node;
}

const Node *find(const Node &top, const QStringList &path)
{
    // Casting the const away holds because child() does not insert when create is false; the
    // result is const again for the caller.
    return find(const_cast<Node &>(top), path, false);
}

QJsonObject toJson(const Node &node)
{
    QJsonArray values;
    for (const auto &[name, value] : node.values) {
        // The type is widened to qint64 so that a quint32 above the range of int keeps its value
        // in JSON.
        QJsonObject v{{"name", name}, {"type", qint64(value.type)}};
        if (isStringType(value.type))
            v.insert("text", value.text);
        else
            v.insert("hex", QString::fromLatin1(value.data.toHex()));
        values.append(v);
    }
    QJsonArray keys;
    for (const Node &k : node.keys)
        keys.append(toJson(k));
    QJsonObject o{{"name", node.name}};
    if (!values.isEmpty())
        o.insert("values", values);
    if (!keys.isEmpty())
        o.insert("keys", keys);
    return o;
}

// The reverse of toJson(). A missing field falls back to an empty one and a missing type to
// String, so an incomplete entry still loads.
Node fromJson(const QJsonObject &o)
{
    Node node;
    node.name = o.value("name").toString();
    for (const QJsonValue &item : o.value("values").toArray()) {
        const QJsonObject v = item.toObject();
        RegistryStore::Value value;
        value.type = quint32(v.value("type").toInteger(RegistryStore::String));
        if (isStringType(value.type))
            value.text = v.value("text").toString();
        else
            value.data = QByteArray::fromHex(v.value("hex").toString().toLatin1());
        node.values.emplace_back(v.value("name").toString(), value);
    }
    for (const QJsonValue &item : o.value("keys").toArray())
        node.keys.push_back(fromJson(item.toObject()));
    return node;
}

QByteArray serialize(const Node &top)
{
    QJsonArray roots;
    for (const Node &r : top.keys)
        roots.append(toJson(r));
    // QJsonObject keeps its members sorted by name, so equal trees give equal bytes; change()
    // relies on this to notice that an edit altered nothing.
    return QJsonDocument(QJsonObject{{"format", 1}, {"roots", roots}}).toJson();
}

// The store held by the bytes of its file; ok false when they are not a store.
Node parseBytes(const QByteArray &raw, bool *ok)
{
    *ok = true;
    if (raw.isEmpty())
        return {}; // made owner-only before its first write
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    // The outermost JSON value must be an object. An object without "roots" passes as a store with
    // no keys.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *ok = false;
        return {};
    }
    Node top;
    for (const QJsonValue &item : doc.object().value("roots").toArray())
        top.keys.push_back(fromJson(item.toObject()));
    return top;
}

// The store's tree from its file; ok is false when the file exists but cannot be read
// or parsed.
Node parse(const QString &path, QByteArray *raw, bool *ok)
{
    *ok = true;
    QFile file(path);
    // A missing file is an empty store, not an error: ok stays true and raw is left as the caller
    // had it.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *raw = file.readAll();
    return parseBytes(*raw, ok);
}

// Creates the folder and any missing folder above it owner-only from the start.
bool makeOwnerOnlyPath(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // The parent is made first, since mkdir creates one level only. The recursion ends at an
    // existing folder, or at the file system root, whose parent is itself.
    if (parent != info.absoluteFilePath() && !makeOwnerOnlyPath(parent))
        return false;
    // When mkdir fails, the second test still accepts a folder that another program created in the
    // meantime.
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
           || QFileInfo(folder).isDir();
}

// The store holds credentials: the file is owner-only before anything is written to it.
// The atomic write takes the mode of the file it replaces, so a missing store is first made
// as an empty owner-only file.
bool makeOwnerOnlyFile(const QString &path)
{
    QFile file(path);
    if (file.exists())
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // NewOnly makes the open fail if the file has appeared since the test above, so a file made by
    // someone else is not taken over.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// Pass one of the string types here: toJson() saves text for those and data for the others.
RegistryStore::Value RegistryStore::Value::string(const QString &text, quint32 type)
{
    return Value{type, text, {}};
}

RegistryStore::Value RegistryStore::Value::dword(quint32 number)
{
    // Least significant byte first, whatever the machine's own order: 0x12345678 becomes 78 56 34
    // 12.
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char((number >> (8 * i)) & 0xFF);
    return Value{DWord, {}, data};
}

RegistryStore::Value RegistryStore::Value::bytes(const QByteArray &data, quint32 type)
{
    return Value{type, {}, data};
}

QString RegistryStore::fileIn(const QString &folder)
{
    return folder + QStringLiteral("/registry.json");
}

// The lock guards raw and top together, as top must be the tree parsed from exactly these bytes.
// Copies of a RegistryStore share one Parsed through the shared pointer.
struct RegistryStore::Parsed
{
    std::mutex lock;
    QByteArray raw;
    std::shared_ptr<const Node> top;
};

RegistryStore::RegistryStore(const QString &filePath)
    : m_filePath(filePath)
    , m_parsed(std::make_shared<Parsed>())
{
}

// The caller must hold the returned pointer for as long as it uses nodes of the tree. Another
// thread may replace the cached tree meanwhile, but the old one lives on until its last holder
// lets go. A file that is missing or cannot be opened reads as empty and leaves the cache alone.
std::shared_ptr<const RegistryStore::Node> RegistryStore::read() const
{
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::make_shared<const Node>();
    const QByteArray raw = file.readAll();
    file.close();
    const std::lock_guard<std::mutex> hold(m_parsed->lock);
    // Comparing the bytes, not a time stamp, also catches a change made within the clock's
    // resolution.
    if (!m_parsed->top || raw != m_parsed->raw) {
        bool ok = false;
        m_parsed->top = std::make_shared<const Node>(parseBytes(raw, &ok));
        m_parsed->raw = raw;
    }
    return m_parsed->top;
}

// The edit returns false to abandon the change, and then nothing is written. The lock is held from
// before the parse until the return, so no other program using it can write between this read and
// this write.
bool RegistryStore::change(const std::function<bool(Node &)> &edit)
{
    const QFileInfo info(m_filePath);
    // The folder has to exist before the lock, because the lock file is created in it.
    if (m_filePath.isEmpty() || !makeOwnerOnlyPath(info.absolutePath()))
        return false;
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;

    QByteArray before;
    bool readable = false;
    // Parsed afresh instead of through read(), since the edit needs a tree of its own to modify.
    Node top = parse(m_filePath, &before, &readable);
    if (!edit(top))
        return false;
    const QByteArray after = serialize(top);
    // An edit that leaves the content as it was, such as setting a value to what it already is,
    // does not touch the file.
    if (readable && after == before)
        return true;
    if (!readable) {
        // Keep a damaged store for the user instead of writing over it.
        const QString aside = m_filePath + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
        QFile::rename(m_filePath, aside);
    }
    if (!makeOwnerOnlyFile(m_filePath))
        return false;
    SaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(after);
    return file.commit();
}

bool RegistryStore::createKey(quint32 root, const QString &key)
{
    const QStringList path = keyPath(root, key);
    if (path.isEmpty())
        return false;
    // Answers without the lock or a write when the key is there already.
    if (keyExists(root, key))
        return true;
    return change([&](Node &top) { return find(top, path, true) != nullptr; });
}

bool RegistryStore::keyExists(quint32 root, const QString &key) const
{
    const QStringList path = keyPath(root, key);
    if (path.isEmpty())
        return false;
    if (path.size() == 1)
        return true; // a root always exists
    // The temporary pointer from read() lasts until the end of this statement, long enough for the
    // test against null.
    return find(*read(), path) != nullptr;
}

bool RegistryStore::setValue(quint32 root, const QString &key, const QString &name,
                             const Value &value)
{
    const QStringList path = keyPath(root, key);
    if (path.isEmpty())
        return false;
    return change([&](Node &top) {
        // Only a bare root is created on demand, because roots count as existing even when the
        // file does not list them yet; any deeper key must be present.
        Node *node = find(top, path, path.size() == 1);
        if (!node)
            return false;
        auto it = std::find_if(node->values.begin(), node->values.end(),
                               [&](const auto &v) { return sameName(v.first, name); });
        // An existing value keeps its place and the letter case of its name; only the content is
        // replaced.
        if (it != node->values.end())
            it->second = value;
        else
            node->values.emplace_back(name, value);
        return true;
    });
}

std::optional<RegistryStore::Value> RegistryStore::value(quint32 root, const QString &key,
                                                         const QString &name) const
{
    // Holding parsed keeps the tree alive while node points into it.
    const std::shared_ptr<const Node> parsed = read();
    const Node &top = *parsed;
    const Node *node = find(top, keyPath(root, key));
    if (!node)
        return std::nullopt;
    for (const auto &[n, v] : node->values) {
        if (sameName(n, name))
            return v;
    }
    return std::nullopt;
}

bool RegistryStore::deleteValue(quint32 root, const QString &key, const QString &name)
{
    const QStringList path = keyPath(root, key);
    // A first look without the lock spares a change that would do nothing. The edit below searches
    // again, as another program may have removed the value in between.
    if (path.isEmpty() || !value(root, key, name))
        return false;
    return change([&](Node &top) {
        Node *node = find(top, path, false);
        if (!node)
            return false;
        const auto before = node->values.size();
        std::erase_if(node->values, [&](const auto &v) { return sameName(v.first, name); });
        return node->values.size() != before;
    });
}

std::optional<QStringList> RegistryStore::names(quint32 root, const QString &key,
                                                 bool subKeys) const
{
    const std::shared_ptr<const Node> parsed = read();
    const Node &top = *parsed;
    const QStringList path = keyPath(root, key);
    const Node *node = find(top, path);
    if (!node) {
        // Size 1 is a known root that the file does not list; size 0 is an unknown root and a
        // larger size a missing key, and both of these give nothing.
        if (path.size() != 1)
            return std::nullopt;
        return QStringList(); // a root that holds nothing yet
    }
    QStringList names;
    if (subKeys) {
        for (const Node &k : node->keys)
            names.append(k.name);
    } else {
        for (const auto &[n, v] : node->values)
            names.append(n);
    }
    return names;
}

std::optional<QStringList> RegistryStore::subKeyNames(quint32 root, const QString &key) const
{
    return names(root, key, true);
}

std::optional<QStringList> RegistryStore::valueNames(quint32 root, const QString &key) const
{
    return names(root, key, false);
}

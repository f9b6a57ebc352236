/*
 * Keeps accepted host keys as text lines in a file and answers lookups by reading that file again
 * each time. Lookups and changes build their line with the same key() function, so both sides
 * compare in one normal form. Storing and replacing share rewrite(), which holds a lock file from
 * before the read until after the commit.
 */
#include "session/connection/clsSSHFingerprintCache.h"
#include "foundation/OwnerOnlyFiles.h"

#include "preferences/clsProgramPreferences.h"
#include "platform/files/SaveFile.h"

#include <QFile>
#include <QLockFile>
#include <QRegularExpression>

namespace {

// A change that cannot get the lock within 5 seconds is given up without a message.
constexpr int kLockWaitMs = 5000;
constexpr int kSshPort = 22;
// Digest lengths in bytes; displayForm() tells the two kinds apart by them alone.
constexpr qsizetype kSha256Size = 32;
constexpr qsizetype kMd5Size = 16;

QString hostOf(const QString &line)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    return bar < 0 ? line : line.left(bar);
}

} // namespace

clsSSHFingerprintCache::clsSSHFingerprintCache(const QString &folder)
    : m_folder(folder)
{
}

QString clsSSHFingerprintCache::filePath() const
{
    const QString folder = m_folder.isEmpty() ? objPreferences.ConfigurationDirectory : m_folder;
    return folder + QStringLiteral("/fingerprints.dat");
}

QString clsSSHFingerprintCache::hostEntry(const QString &host, int port)
{
    // Zero and negative ports count as none given. Host "srv" with port 2222 gives "[srv]:2222",
    // with port 22 plain "srv".
    if (port <= 0 || port == kSshPort)
        return host.trimmed();
    return QLatin1Char('[') + host.trimmed() + QStringLiteral("]:") + QString::number(port);
}

QString clsSSHFingerprintCache::displayForm(const QString &fingerprint)
{
    const QString text = fingerprint.trimmed();
    static const QRegularExpression hexPairs(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2})*$"));
    // Text in another form, such as one already starting with "SHA256:", is returned untouched,
    // blanks included.
    if (!hexPairs.match(text).hasMatch())
        return fingerprint;
    // fromHex skips characters that are not hexadecimal digits, so the colons may stay: 95
    // characters (64 digits, 31 colons) give 32 bytes.
    const QByteArray digest = QByteArray::fromHex(text.toLatin1());
    if (digest.size() == kSha256Size)
        return QStringLiteral("SHA256:")
               + QString::fromLatin1(digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
    if (digest.size() == kMd5Size)
        return QStringLiteral("MD5:") + text.toLower();
    return fingerprint;
}

QString clsSSHFingerprintCache::key(const QString &host, const QString &fingerprint)
{
    // Trimming and lower-casing here must match readLines(), or stored lines would not be found: "
    // Srv " and "AB:CD" give "srv|ab:cd".
    return (host.trimmed() + QLatin1Char('|') + fingerprint.trimmed()).toLower();
}

// Every line of the file, trimmed and in lower case; blank lines left out.
QStringList clsSSHFingerprintCache::readLines(bool *ok) const
{
    QStringList lines;
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is a good, empty result; only one that exists and cannot be opened counts
        // as a failure.
        if (ok)
            *ok = !file.exists();
        return lines;
    }
    const QByteArray bytes = file.readAll();
    if (ok)
        *ok = file.error() == QFileDevice::NoError;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed().toLower();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

bool clsSSHFingerprintCache::IsFingerprintCached(const QString &host, const QString &fingerprint) const
{
    bool ok = false;
    const QStringList lines = readLines(&ok);
    // After a read error the answer is no, even when the line was among those that could be read.
    return ok && lines.contains(key(host, fingerprint));
}

QStringList clsSSHFingerprintCache::fingerprintsOf(const QString &host) const
{
    const QString wanted = host.trimmed().toLower();
    QStringList out;
    for (const QString &line : readLines()) {
        if (hostOf(line) == wanted)
            out.append(line.mid(wanted.size() + 1));
    }
    return out;
}

void clsSSHFingerprintCache::StoreFingerprint(const QString &host, const QString &fingerprint)
{
    // The pair is appended without a search for it, so storing it twice gives two equal lines;
    // lookups answer the same.
    rewrite(host, fingerprint, false);
}

void clsSSHFingerprintCache::replaceFingerprint(const QString &host, const QString &fingerprint)
{
    rewrite(host, fingerprint, true);
}

// Reads the file, changes it and writes it whole, all under the lock; a file that cannot be
// read, locked or written stays as it was.
void clsSSHFingerprintCache::rewrite(const QString &host, const QString &fingerprint, bool dropHost)
{
    const QString path = filePath();
    // The lock must be taken before the read, or another program's line added in between would be
    // overwritten. Its destructor releases it on every return below.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return;
    QByteArray content;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            return;
        content = current.readAll();
        if (current.error() != QFileDevice::NoError)
            return;
        current.close();
    }
    if (dropHost) {
        const QString wanted = host.trimmed().toLower();
        QByteArray kept;
        for (const QByteArray &raw : content.split('\n')) {
            const QString line = QString::fromLatin1(raw).trimmed().toLower();
            if (line.isEmpty() || hostOf(line) == wanted)
                continue;
            // Kept lines stay byte for byte as they were; only the ending is completed. A split at
            // LF leaves the CR on the piece, so adding CR LF there would double it.
            kept += raw.endsWith('\r') ? raw + '\n' : raw + "\r\n";
        }
        content = kept;
    } else if (!content.isEmpty() && !content.endsWith('\n')) {
        // Without this, the new entry would run on into a last line that has no line end.
        content += "\r\n";
    }
    content += key(host, fingerprint).toLatin1() + "\r\n";
    SaveFile out(path);
    if (out.open(QIODevice::WriteOnly))
        OwnerOnlyFiles::protectNew(out);
    // A failed open or a short write leaves before commit(), so the incomplete content does not
    // replace the file.
    if (!out.isOpen() || out.write(content) != content.size())
        return;
    out.commit();
}

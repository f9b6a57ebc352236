#pragma once

#include <QString>
#include <QStringList>

// The SSH host keys the user accepted for good, in fingerprints.dat of the configuration
// folder: one "host|fingerprint" line per accepted key, lower case, without blanks around
// either part, each line ended by CR LF. The host part of a server on a port other than 22
// is "[host]:port", as in OpenSSH's known-hosts files (hostEntry()); the fingerprint is the
// network client's (SHA-256 as hexadecimal pairs), shown to users in OpenSSH's form
// (displayForm()). Nothing is kept in memory: every question reads
// the file. Every change rewrites the file whole under a lock file, so windows of this and
// of other running programs never lose each other's lines. No operation reports an error:
// a file that is missing or unreadable holds nothing, one that cannot be written stays as
// it was.
class clsSSHFingerprintCache
{
public:
    // folder: where fingerprints.dat lies; empty means the program's configuration folder,
    // read at each use.
    explicit clsSSHFingerprintCache(const QString &folder = QString());

    bool IsFingerprintCached(const QString &host, const QString &fingerprint) const;
    void StoreFingerprint(const QString &host, const QString &fingerprint);

    // The fingerprints stored for a host (as stored, in file order).
    QStringList fingerprintsOf(const QString &host) const;
    // Drops every line of the host and stores the pair in their place.
    void replaceFingerprint(const QString &host, const QString &fingerprint);

    // The host part of the entries of a server: the host name for port 22 (and for no port),
    // "[host]:port" for any other.
    static QString hostEntry(const QString &host, int port);
    // A fingerprint as OpenSSH shows it: a SHA-256 one as "SHA256:" and unpadded base64 (what
    // ssh-keygen -lf prints), an MD5 one as "MD5:" and its pairs; any other text as it stands.
    static QString displayForm(const QString &fingerprint);

    QString filePath() const;
    // The line a pair is stored as, and looked up by.
    static QString key(const QString &host, const QString &fingerprint);

private:
    QStringList readLines(bool *ok = nullptr) const;
    void rewrite(const QString &host, const QString &fingerprint, bool dropHost);

    QString m_folder;
};

#ifndef SECRETSTORE_H
#define SECRETSTORE_H

#include <QByteArray>
#include <QString>

// Protects secrets at rest (tokens, remembered passwords) with AES-256-GCM under a random
// per-user key kept in a file of mode 0600 in the user's configuration folder. A protected
// value carries the prefix "enc1:"; a value without it is clear text left by an earlier
// installation and is returned unchanged; a value that starts like a protected one of any version
// ("enc<version>:", any case) but does not decrypt is refused (empty). protect() returns an empty text when
// the value cannot be protected (no key file could be written, for example): callers store nothing
// then.
class SecretStore
{
public:
    static QString protect(const QString &clear);
    static QString unprotect(const QString &stored);
    static bool isProtected(const QString &stored);
    // Starts like a protected value of any version ("enc" in any case + letters or digits + ":").
    static bool looksProtected(const QString &stored);

    // Where the per-user key lives: <config>/zorv/secret.key, <config> being XDG_CONFIG_HOME or ~/.config.
    static QString keyFilePath();

    static const QLatin1String prefix;

private:
    static bool loadKey(QByteArray *key);
};

#endif // SECRETSTORE_H

/*
 * Turns clear text into a prefixed base64 value and back with AES-256-GCM. Both directions get
 * their key from loadKey(), which reads the key file once, creates or replaces it through
 * writeNewKey() when it is missing or has the wrong size, and then answers from a cache shared by
 * all threads under one mutex. unprotect() sorts its input by prefix before any decryption. The
 * stored bytes are nonce, ciphertext and tag in that order, so changing a length, the order or the
 * bound version text makes existing values unreadable.
 */
#include "base/secretstore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QLatin1String SecretStore::prefix("enc1:");

namespace {
// AES-256 takes a 32-byte key. The nonce and tag lengths also fix where unprotect() cuts a stored
// value apart.
constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
// Binds every ciphertext to the format version.
const QByteArray kAad("vantrel-secret-v1");

// Guards the two cached values below and is held through the whole key file handling, so threads
// of one process cannot create keys side by side.
QMutex s_keyMutex;
QString s_cachedPath;
QByteArray s_cachedKey;

// Writes a fresh key. A first key is linked into place so that two processes starting at once
// agree on one (the loser reads the winner's); a damaged key is replaced by rename.
enum class KeyWrite { Written, AlreadyThere, Failed };

// Fills `key` only when the result is Written. After AlreadyThere the caller has to read the file,
// because the key made here was dropped.
KeyWrite writeNewKey(const QString &path, bool replace, QByteArray *key)
{
    unsigned char fresh[kKeyLen];
    if (RAND_bytes(fresh, kKeyLen) != 1) {
        qDebug() << "SecretStore: no random bytes for a new key";
        return KeyWrite::Failed;
    }
    const QByteArray target = QFile::encodeName(path);
    // The process id keeps two processes off each other's temporary file; the unlink clears one
    // left by an earlier run with the same id, on which O_EXCL would fail.
    const QByteArray tmp = target + ".new." + QByteArray::number(qint64(::getpid()));
    ::unlink(tmp.constData());
    // Created 0600 from the start so the key is never readable by others.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        OPENSSL_cleanse(fresh, kKeyLen);
        qDebug() << "SecretStore: cannot create the key file" << path << strerror(errno);
        return KeyWrite::Failed;
    }
    // A short write counts as a failure. The fsync comes before the link or rename so that the
    // final name does not point at a key that has not reached the disk.
    bool ok = ::write(fd, fresh, kKeyLen) == kKeyLen && ::fsync(fd) == 0;
    // close() stands on the left so that it runs even when the write has failed.
    ok = (::close(fd) == 0) && ok;
    KeyWrite result = KeyWrite::Failed;
    if (ok) {
        if (replace)
            result = ::rename(tmp.constData(), target.constData()) == 0 ? KeyWrite::Written : KeyWrite::Failed;
        else if (::link(tmp.constData(), target.constData()) == 0)
            result = KeyWrite::Written;
        else if (errno == EEXIST)
            result = KeyWrite::AlreadyThere;
    }
    ::unlink(tmp.constData());
    if (result == KeyWrite::Written)
        *key = QByteArray(reinterpret_cast<const char *>(fresh), kKeyLen);
    else if (result == KeyWrite::Failed)
        qDebug() << "SecretStore: cannot write the key file" << path;
    // The stack copy is wiped on this path whatever the result, as on the failed open above.
    OPENSSL_cleanse(fresh, kKeyLen);
    return result;
}
} // namespace

QString SecretStore::keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/zorv/secret.key");
}

bool SecretStore::loadKey(QByteArray *key)
{
    const QString path = keyFilePath();
    QMutexLocker lock(&s_keyMutex);
    // The cached key counts only for the path it came from; if the configuration folder changes,
    // the file there is read instead.
    if (path == s_cachedPath && s_cachedKey.size() == kKeyLen) {
        *key = s_cachedKey;
        return true;
    }
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        qDebug() << "SecretStore: cannot create" << dir;
        return false;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    QByteArray loaded;
    // The second pass serves one case: no file was found, but another process linked its key
    // first. The next pass then reads that key.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile f(path);
        const bool exists = f.exists();
        if (exists) {
            // An unreadable key is never replaced: that would lose every value protected under it.
            if (!f.open(QIODevice::ReadOnly)) {
                qDebug() << "SecretStore: cannot read the key file" << path;
                return false;
            }
            // Asking for one byte more than a key shows up a file that is too long: 40 bytes on
            // disk give 33 here, which is not 32, so the file counts as damaged.
            loaded = f.read(kKeyLen + 1);
            f.close();
            struct stat st;
            // The mask 077 covers the group and other bits: mode 0644 leaves 044 and is
            // restricted, 0600 leaves 0 and is kept.
            if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077)) {
                qDebug() << "SecretStore: key file was readable by others, restricting it";
                ::chmod(QFile::encodeName(path).constData(), 0600);
            }
            if (loaded.size() == kKeyLen)
                break;
            qDebug() << "SecretStore: key file is damaged, a new key replaces it";
        }
        // `exists` picks the way in: a missing file is linked, which cannot overwrite another
        // process's key, and a damaged one is renamed over.
        const KeyWrite written = writeNewKey(path, exists, &loaded);
        if (written == KeyWrite::Written)
            break;
        if (written == KeyWrite::Failed)
            return false;
        // Another process created the key meanwhile: read that one.
    }
    if (loaded.size() != kKeyLen)
        return false;
    // Cached only after success, so a failed load is tried again on the next call.
    s_cachedPath = path;
    s_cachedKey = loaded;
    *key = loaded;
    return true;
}

bool SecretStore::isProtected(const QString &stored)
{
    // The match is exact in case: "ENC1:" fails here and is left to looksProtected().
    return stored.startsWith(prefix);
}

bool SecretStore::looksProtected(const QString &stored)
{
    // "enc" in any case, a version tag of letters and digits, ":" - whatever the version or its
    // length, such a value was protected once and is never clear text.
    if (!stored.startsWith(QLatin1String("enc"), Qt::CaseInsensitive))
        return false;
    int i = 3;
    while (i < stored.size() && stored.at(i).isLetterOrNumber())
        ++i;
    // "enc1:" stops at index 4 on the colon and matches; "enc:" stops at 3 without a version, and
    // "encoder" runs to its end without a colon.
    return i > 3 && i < stored.size() && stored.at(i) == QLatin1Char(':');
}

QString SecretStore::protect(const QString &clear)
{
    QByteArray key;
    if (!loadKey(&key))
        return QString(); // never fall back to clear text

    const QByteArray plain = clear.toUtf8();
    // GCM must not see the same nonce twice under one key, so each call draws a new one. Equal
    // texts therefore give different stored values.
    QByteArray nonce(kNonceLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceLen) != 1) {
        qDebug() << "SecretStore: no random bytes for a nonce";
        return QString();
    }
    QByteArray cipher(plain.size() + kTagLen, '\0');
    QByteArray tag(kTagLen, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int total = 0;
    // The chain stops at the first failing step. The cipher is chosen before the key and nonce are
    // given, because the nonce length has to be set in between; the null output buffer marks kAad
    // as authenticated but not encrypted.
    bool ok = ctx
              && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
              && EVP_EncryptInit_ex(ctx, nullptr, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kAad.constData()),
                                   kAad.size()) == 1
              && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len,
                                   reinterpret_cast<const unsigned char *>(plain.constData()), plain.size()) == 1;
    if (ok) {
        total = len;
        // The tag can be read only after the final step.
        ok = EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(cipher.data()) + total, &len) == 1
             && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
        total += len;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        qDebug() << "SecretStore: encryption failed";
        return QString();
    }
    cipher.truncate(total);
    // Three bytes of text give 12 + 3 + 16 = 31 bytes, 44 base64 characters and 49 with the
    // prefix.
    return prefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString SecretStore::unprotect(const QString &stored)
{
    if (!isProtected(stored)) {
        if (!looksProtected(stored))
            return stored;
        // A damaged prefix or a version this build does not know: handing it on as clear text
        // would send protected bytes as a token.
        qDebug() << "SecretStore: a protected value of unknown version is refused";
        return QString();
    }

    // A character outside base64 makes the result empty, which the length check below then
    // refuses.
    const QByteArray raw = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the least a value can have: a nonce and a tag around an empty text.
    if (raw.size() < kNonceLen + kTagLen) {
        qDebug() << "SecretStore: a protected value is malformed";
        return QString();
    }
    QByteArray key;
    // Without a key file this creates a new key, under which a value protected earlier fails the
    // tag check below.
    if (!loadKey(&key))
        return QString();

    const QByteArray nonce = raw.left(kNonceLen);
    const QByteArray tag = raw.right(kTagLen);
    const QByteArray cipher = raw.mid(kNonceLen, raw.size() - kNonceLen - kTagLen);
    QByteArray plain(cipher.size() + kTagLen, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int total = 0;
    bool ok = ctx
              && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
              && EVP_DecryptInit_ex(ctx, nullptr, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kAad.constData()),
                                   kAad.size()) == 1
              && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &len,
                                   reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size()) == 1;
    if (ok) {
        total = len;
        // The tag must be set before the final step, which compares it. Until that succeeds the
        // bytes in `plain` are unverified, so a failure returns none of them.
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen,
                                 const_cast<char *>(tag.constData())) == 1
             && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + total, &len) == 1;
        total += len;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        qDebug() << "SecretStore: a protected value failed its integrity check";
        return QString();
    }
    plain.truncate(total);
    return QString::fromUtf8(plain);
}

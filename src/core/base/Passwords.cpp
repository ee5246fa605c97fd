#include "base/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace core {

namespace {

QByteArray normalised(const QString& typed) {
    return typed.trimmed().toCaseFolded().toUtf8();
}

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hashPassword(const QString& typed) {
    ensureSodium();
    const QByteArray plain = normalised(typed);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

bool passwordMatches(const QString& stored, const QString& typed) {
    if (!isPasswordHash(stored))
        return stored.compare(typed.trimmed(), Qt::CaseInsensitive) == 0;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray plain = normalised(typed);
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

} // namespace core

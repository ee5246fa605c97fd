#pragma once

#include <QString>

namespace core {

// Passwords are kept as argon2id hashes of the trimmed, case-folded text, so the login's
// case-insensitive rule holds without storing the password.
QString hashPassword(const QString& typed);
bool isPasswordHash(const QString& stored);
// Checks a typed password against a stored hash, or against an older plain-text value
// (letter case ignored).
bool passwordMatches(const QString& stored, const QString& typed);

} // namespace core

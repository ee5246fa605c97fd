#pragma once

#include <QString>

namespace core {

// Passwords are kept as argon2id hashes of the trimmed, case-folded text, so the login's
// case-insensitive rule holds without storing the password.
QString HashPassword(const QString& typed);
bool IsPasswordHash(const QString& stored);
// Checks a typed password against a stored hash, or against an older plain-text value
// (letter case ignored).
bool PasswordMatches(const QString& stored, const QString& typed);

} // namespace core

#pragma once

#include <QString>

namespace core {

// The password a user's database account is given and signed in with: the typed text trimmed
// and its letter case folded, so that the login's habit of ignoring case and surrounding blanks
// holds. The server keeps only its ed25519 verifier.
QString accountPassword(const QString& typed);

} // namespace core

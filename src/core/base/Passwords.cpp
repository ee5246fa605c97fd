/*
 * Derives the account password by trimming the typed text and folding its case.
 */
#include "base/Passwords.h"

namespace core {

QString accountPassword(const QString& typed) {
    return typed.trimmed().toCaseFolded();
}

} // namespace core

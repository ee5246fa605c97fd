#pragma once

#include <QVariant>

namespace core {

// The roles of tb_user.role and tb_role, by their numbers.
enum class Role : short { Admin = 1, Manager = 2, Normal = 3, Guest = 4 };

// A stored role number; a missing one counts as Normal.
Role roleFromNumber(const QVariant& number);
short roleNumber(Role role);

// What a role may do. (The correction time limit, which binds Normal users, is a rule of the
// corrections and part maintenance modules.)
// Guests only look: no corrections, no part maintenance, no export.
bool canCorrectPostings(Role role);
bool canExport(Role role);
// Only administrators check and repair the ledger, delete users and edit them in full.
bool canCheckLedger(Role role);
// Only administrators read the audit of changes to the books.
bool canReadAudit(Role role);
bool canAdministerUsers(Role role);
// Administrators and managers list users and set their roles.
bool canManageUsers(Role role);
// Managers give only the roles Normal and Guest (or disable).
bool mayGrantAdminOrManager(Role role);
// Guests have no system menu at all.
bool canUseSystemMenu(Role role);
// Exchange rates and the money queries are for administrators and managers.
bool canSeeMoney(Role role);
// Guests register nothing and post nothing; adjustments are for administrators and managers.
bool canPost(Role role);
bool canAdjustStock(Role role);
// Administrators and managers may confirm a save that leaves a balance of a part below zero.
bool canConfirmNegativeBalance(Role role);

} // namespace core

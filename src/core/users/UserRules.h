#pragma once

#include "data/Recordset.h"
#include "session/Role.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace data {
class Connection;
}

// Statements and rules of the user windows and the time-limit command, without widgets.
namespace users {

// Entries of the role list by position: 0..3 are roles 1..4, 4 disables the user.
inline constexpr int kInvalidEntry = 4;
const QStringList& roleEntries();

// "user name padded to 50 blanks login_id=user id", and the id back from such an entry.
QString userListEntry(const QString& userName, const QString& userId);
QString userIdFromEntry(const QString& entry);

// Users the signed-in user may see in the rights window: every user for an Admin, those with a
// higher role number for a Manager, none for anyone else (the server decides).
data::Recordset userList(data::Connection& conn);

// A user's id, name and description as stored.
struct UserText {
    QString userId;
    QString userName;
    QString userDesc;
};
// The user with this id, when the signed-in user may see him (himself, or one of his list).
std::optional<UserText> readUser(data::Connection& conn, const QString& userId);

// Before sign-in: the user a typed id or name stands for, and his database account. An exact id
// wins over a name; nothing unless exactly one active user answers.
struct LoginAccount {
    QString userId;
    QString userName;
    QString account; // empty when the user has no account yet
};
std::optional<LoginAccount> findLoginAccount(data::Connection& conn, const QString& typed);

// After sign-in, on the user's own link: who he is and his role.
struct SignedInUser {
    QString userId;
    QString userName;
    core::Role role = core::Role::Normal;
};
std::optional<SignedInUser> readSignedInUser(data::Connection& conn);
// The database role of a program role.
QString databaseRole(core::Role role);

// Role-list position that shows a user: "Invalid" when disabled, else the role (NULL counts as
// Normal); -1 for a role outside 1..4.
int roleEntryFor(const QVariant& status, const QVariant& role);

// What a user's save did. Users are written only by the server's own routines, which take one
// lock that holds across a cluster's nodes, check again what the windows checked, and refuse
// what the caller's role may not do.
enum class UserSaveOutcome {
    Saved,
    Gone,
    IdInLedger,
    IdTaken,
    IdIsOthersName,
    NameIsOthersIdOrName,
    NotAllowed
};

// Gives the role of positions 0..3 and activates the user, or disables the user (position 4,
// role kept); his account follows. A Manager changes only users below him and gives only Normal,
// Guest or disabled. Gone when there is no such user for this caller. Throws DbError.
UserSaveOutcome applyRoleEntry(data::Connection& conn, const QString& userId, int position);

// Deletes the user and drops his account (Admins only). Gone when there was no such user.
// Throws DbError.
UserSaveOutcome deleteUser(data::Connection& conn, const QString& userId);

// The windows' check before a save: IdTaken (when adding), a login clash, or Saved for none. The
// login takes the typed text as an id first, then as a name, so no id may equal another user's
// name and no name another user's id or name (letter case aside). `ownId` is the user's stored
// id (empty for a new user). Throws DbError.
UserSaveOutcome checkUser(data::Connection& conn, const QString& ownId, const QString& userId,
                          const QString& userName, bool adding);

// New active user without a role, with an account signing in with `password`; the caller is
// recorded as his creator. Throws DbError.
UserSaveOutcome insertUser(data::Connection& conn, const QString& userId, const QString& userName,
                           const QString& userDesc, const QString& password);

// Rewrites a user's id, name, description and password and re-activates him: the signed-in
// user's own row, or any row for an Admin. Refuses a changed id (letter case aside) that the
// ledger or its archive records as a clerk (IdInLedger) or that another user has (IdTaken), and
// a login clash; Gone when the original id no longer exists. Throws DbError.
UserSaveOutcome saveUserChanges(data::Connection& conn, const QString& originalId,
                                const QString& userId, const QString& userName,
                                const QString& userDesc, const QString& password);

enum class TimeLimitVerdict { Ignore, TooLarge, TooLittle, Accept };
// Judges a typed correction time limit; `days` receives the accepted number of whole days.
TimeLimitVerdict checkTimeLimit(const QString& answer, short* days);
// Stores the limit for everybody (the row of role 3). False when that row is missing.
bool saveTimeLimit(data::Connection& conn, short days);
// The limit stored for everybody. Throws DbError, also when the row of role 3 is missing.
short readTimeLimit(data::Connection& conn);

} // namespace users

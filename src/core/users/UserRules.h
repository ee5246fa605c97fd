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

// Users the viewer may see: every user for an Admin, otherwise those with a higher role number.
data::Recordset userList(data::Connection& conn, core::Role viewer);

// A user's id, name and description as stored.
struct UserText {
    QString userId;
    QString userName;
    QString userDesc;
};
// The user with this id; nothing unless exactly one row has it.
std::optional<UserText> readUser(data::Connection& conn, const QString& userId);

// The statement the login runs: every active user, the list it then picks the typed user from.
inline constexpr char kLoginUsersSql[] =
    "select * from tb_user where status='Y' order by user_name desc";
data::Recordset loginUsers(data::Connection& conn);
// After a login matched `typed` against an older plain-text password, stores its hash instead.
// False when nothing needed changing (a hash already, or no password at all).
bool upgradeStoredPassword(data::Connection& conn, const QString& userId, const QVariant& stored,
                           const QString& typed);

// Role-list position that shows a user: "Invalid" when disabled, else the role (NULL counts as
// Normal); -1 for a role outside 1..4.
int roleEntryFor(const QVariant& status, const QVariant& role);

// Gives the role of positions 0..3 and activates the user, or disables the user (position 4,
// role kept). A viewer other than an Admin changes only users below him. False when there is no
// such user for this viewer. Throws DbError.
bool applyRoleEntry(data::Connection& conn, const QString& userId, int position, core::Role viewer);

// Rows deleted (0 when the user no longer exists). Throws DbError.
qint64 DeleteUser(data::Connection& conn, const QString& userId);

bool userIdExists(data::Connection& conn, const QString& userId);

// Why a login id or user name would make a login ambiguous: the login takes the typed text as an
// id first, then as a name, so no id may equal another user's name and no name another user's id
// or name (letter case aside).
enum class LoginClash { None, IdIsOthersName, NameIsOthersIdOrName };
// Checks the id and name a user would have; `ownId` is the user's id as stored (empty for a new
// user), whose own row does not count. Throws DbError.
LoginClash findLoginClash(data::Connection& conn, const QString& ownId, const QString& userId,
                          const QString& userName);

// Rewrites a user's id, name, description and password and re-activates the user. Rows changed
// (0 when the original id no longer exists). Throws DbError.
qint64 UpdateUser(data::Connection& conn, const QString& originalId, const QString& userId,
                  const QString& userName, const QString& userDesc, const QString& password);

// What a user's save did. Every user write takes one lock that holds across a cluster's nodes,
// and the checks that keep logins unambiguous run again under it.
enum class UserSaveOutcome {
    Saved,
    Gone,
    IdInLedger,
    IdTaken,
    IdIsOthersName,
    NameIsOthersIdOrName
};

// New active user without a role; the password is stored as its hash. IdTaken or a login clash
// when another user has the id or clashes with it meanwhile. Throws DbError.
UserSaveOutcome insertUser(data::Connection& conn, const QString& userId, const QString& userName,
                           const QString& userDesc, const QString& password, const QString& filler);

// UpdateUser as one unit of work that first refuses what would break a login or orphan postings:
// a changed id (letter case aside) that the ledger or its archive records as a clerk (IdInLedger),
// or that another user has (IdTaken), and a login clash. Gone when the original id no longer
// exists. Throws DbError.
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

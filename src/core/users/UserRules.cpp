/*
 * Does the user windows' database work on a connection the caller passes in: listing and reading
 * users, resolving a typed login, mapping roles to list positions and database roles, and writing
 * users only through server routines. A routine call binds its arguments, names a session variable
 * as its last argument, and reads that variable back with a second statement on the same
 * connection. Only the rights errors that the code catches become NotAllowed or an empty result;
 * every other DbError reaches the caller. The correction time limit lives in the tb_role row of
 * role 3.
 */
#include "users/UserRules.h"

#include "base/Passwords.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"

#include <QLocale>

#include <cmath>

namespace users {

namespace {

// The leading blank keeps the mark apart from the padded name in a list entry.
const QString kLoginIdMark = QStringLiteral(" login_id=");
// The server's refusals of a routine and of a table or view the role may not use.
constexpr int kNoExecuteRight = 1370;
constexpr int kNoTableRight = 1142;

// The user routines' outcome codes (db/routines/30_accounts.sql); an unknown code is a refusal.
UserSaveOutcome outcomeOf(int code) {
    // Codes 0..5 map one to one onto the first six outcomes; anything else, negative codes
    // included, is NotAllowed.
    switch (code) {
    case 0:
        return UserSaveOutcome::Saved;
    case 1:
        return UserSaveOutcome::Gone;
    case 2:
        return UserSaveOutcome::IdInLedger;
    case 3:
        return UserSaveOutcome::IdTaken;
    case 4:
        return UserSaveOutcome::IdIsOthersName;
    case 5:
        return UserSaveOutcome::NameIsOthersIdOrName;
    default:
        return UserSaveOutcome::NotAllowed;
    }
}

// Calls one of the server's user routines, whose last argument is its outcome.
UserSaveOutcome callUserRoutine(data::Connection& conn, const QString& routine,
                                const QVariantList& arguments) {
    // One "?" per argument, then the outcome variable: three arguments give "call
    // name(?,?,?,@korvane_outcome)".
    QStringList marks;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        marks << QStringLiteral("?");
    marks << QStringLiteral("@korvane_outcome");
    try {
        conn.execute(data::Statement(
            QStringLiteral("call %1(%2)").arg(routine, marks.join(QLatin1Char(','))), arguments));
    } catch (const data::DbError& error) {
        // A role that may not call the routine at all.
        if (error.nativeError() == kNoExecuteRight)
            return UserSaveOutcome::NotAllowed;
        // Any other server error, including a lost connection, is left to the caller.
        throw;
    }
    // The variable lives in the connection's server session, so it must be read on the same
    // connection that made the call.
    return outcomeOf(
        conn.scalar(data::Statement(QStringLiteral("select @korvane_outcome"))).toInt());
}

const char kUserColumns[] = "user_id,user_name,user_desc,status,filler,role";

} // namespace

// The order matters: positions 0..3 are roles 1..4 and position 4 is kInvalidEntry.
const QStringList& roleEntries() {
    static const QStringList entries{QStringLiteral("Admin"), QStringLiteral("Manager"),
                                     QStringLiteral("Normal"), QStringLiteral("Guest"),
                                     QStringLiteral("Invalid")};
    return entries;
}

QString userListEntry(const QString& userName, const QString& userId) {
    // leftJustified pads but does not cut, so a name longer than 50 characters keeps its full
    // length and only shifts the mark.
    return userName.leftJustified(50, QLatin1Char(' ')) + kLoginIdMark + userId;
}

QString userIdFromEntry(const QString& entry) {
    // lastIndexOf takes the final mark, so a name that itself contains "login_id=" still yields
    // the right id; 9 skips the mark's own length.
    const qsizetype at = entry.lastIndexOf(QStringLiteral("login_id="));
    return at < 0 ? QString() : entry.mid(at + 9).trimmed();
}

data::Recordset userList(data::Connection& conn) {
    return conn.query(data::Statement(
        QStringLiteral("select %1 from v_user_list").arg(QLatin1String(kUserColumns))));
}

std::optional<UserText> readUser(data::Connection& conn, const QString& userId) {
    data::Recordset user = conn.query(data::Statement::of(
        QStringLiteral("select user_id,user_name,user_desc from v_my_user where user_id=?"),
        userId));
    // No row from the signed-in user's own view means the id is someone else's, so the list view
    // is tried next.
    if (user.recordCount() == 0) {
        try {
            user = conn.query(data::Statement::of(
                QStringLiteral(
                    "select user_id,user_name,user_desc from v_user_list where user_id=?"),
                userId));
        } catch (const data::DbError& error) {
            // Only Admins and Managers have a list of users.
            if (error.nativeError() != kNoTableRight)
                throw;
        }
    }
    // Zero rows after a rights refusal, or more than one row, both give nothing.
    if (user.recordCount() != 1)
        return std::nullopt;
    user.moveFirst();
    return UserText{user.text(QStringLiteral("user_id")), user.text(QStringLiteral("user_name")),
                    user.text(QStringLiteral("user_desc"))};
}

std::optional<LoginAccount> findLoginAccount(data::Connection& conn, const QString& typed) {
    // The id column is tried before the name column, so an exact id match wins.
    for (const char* column : {"user_id", "user_name"}) {
        data::Recordset users = conn.query(data::Statement::of(
            QStringLiteral("select user_id,user_name,db_account from v_login_user where %1=?")
                .arg(QLatin1String(column)),
            typed));
        if (users.recordCount() == 0)
            continue;
        // Two or more matches end the search at once; a name is not tried after an ambiguous id.
        if (users.recordCount() != 1)
            return std::nullopt;
        users.moveFirst();
        return LoginAccount{users.text(QStringLiteral("user_id")),
                            users.text(QStringLiteral("user_name")),
                            users.text(QStringLiteral("db_account"))};
    }
    return std::nullopt;
}

std::optional<SignedInUser> readSignedInUser(data::Connection& conn) {
    data::Recordset me =
        conn.query(data::Statement(QStringLiteral("select user_id,user_name,role from v_my_user")));
    if (me.recordCount() != 1)
        return std::nullopt;
    me.moveFirst();
    return SignedInUser{me.text(QStringLiteral("user_id")), me.text(QStringLiteral("user_name")),
                        core::roleFromNumber(me.field(QStringLiteral("role")))};
}

// Normal, and any value the switch does not list, ends at the normal role.
QString databaseRole(core::Role role) {
    switch (role) {
    case core::Role::Admin:
        return QStringLiteral("korvane_admin");
    case core::Role::Manager:
        return QStringLiteral("korvane_manager");
    case core::Role::Guest:
        return QStringLiteral("korvane_guest");
    case core::Role::Normal:
        break;
    }
    return QStringLiteral("korvane_normal");
}

// Status must be exactly "Y"; otherwise the result is 4 whatever the role. With "Y": role 2 gives
// 1, a NULL role gives 3 and so 2, and role 5 gives -1.
int roleEntryFor(const QVariant& status, const QVariant& role) {
    if (status.toString() != QLatin1String("Y"))
        return kInvalidEntry;
    const int number = role.isNull() ? 3 : role.toInt();
    return number >= 1 && number <= 4 ? number - 1 : -1;
}

UserSaveOutcome applyRoleEntry(data::Connection& conn, const QString& userId, int position) {
    return callUserRoutine(conn, QStringLiteral("korvane_set_role"), {userId, position});
}

// Code 1 reads as Gone and means one row was deleted, so it becomes Saved. Code 0 reads as Saved
// and means none was, so it becomes Gone. Every other outcome becomes NotAllowed.
UserSaveOutcome deleteUser(data::Connection& conn, const QString& userId) {
    // The routine's outcome is the number of rows deleted: 1 or 0.
    switch (callUserRoutine(conn, QStringLiteral("korvane_delete_user"), {userId})) {
    case UserSaveOutcome::Gone:
        return UserSaveOutcome::Saved;
    case UserSaveOutcome::Saved:
        return UserSaveOutcome::Gone;
    default:
        return UserSaveOutcome::NotAllowed;
    }
}

// A stored function whose result is the outcome code, so no session variable is used, and a
// refused call is thrown rather than turned into NotAllowed.
UserSaveOutcome checkUser(data::Connection& conn, const QString& ownId, const QString& userId,
                          const QString& userName, bool adding) {
    return outcomeOf(
        conn.scalar(data::Statement(QStringLiteral("select korvane_check_user(?,?,?,?)"),
                                    {ownId, userId, userName, adding ? 1 : 0}))
            .toInt());
}

// The typed password goes through core::accountPassword before it is bound; the routine never sees
// it as typed.
UserSaveOutcome insertUser(data::Connection& conn, const QString& userId, const QString& userName,
                           const QString& userDesc, const QString& password) {
    return callUserRoutine(conn, QStringLiteral("korvane_add_user"),
                           {userId, userName, userDesc, core::accountPassword(password)});
}

UserSaveOutcome saveUserChanges(data::Connection& conn, const QString& originalId,
                                const QString& userId, const QString& userName,
                                const QString& userDesc, const QString& password) {
    return callUserRoutine(
        conn, QStringLiteral("korvane_change_user"),
        {originalId, userId, userName, userDesc, core::accountPassword(password)});
}

// The C locale is used, so "2,5" is Ignore while "2.5" is Accept with 3, since lround rounds
// halves away from zero. "30000" is accepted and "30000.4" is TooLarge. `days` is written only on
// Accept.
TimeLimitVerdict checkTimeLimit(const QString& answer, short* days) {
    bool ok = false;
    const double value = QLocale::c().toDouble(answer.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return TimeLimitVerdict::Ignore;
    if (value > 30000)
        return TimeLimitVerdict::TooLarge;
    if (value < 0)
        return TimeLimitVerdict::TooLittle;
    *days = static_cast<short>(std::lround(value));
    return TimeLimitVerdict::Accept;
}

namespace {

// Exactly one role-3 row is success; a missing row, or duplicate rows, give false.
bool writeTimeLimit(data::Connection& conn, short days) {
    if (conn.execute(data::Statement::of(
            QStringLiteral("update tb_role set chgErrDays=? where role_id=3"), int(days))) > 0)
        return true;
    // An unchanged value changes no row; only a missing row is a failure.
    return conn.scalar(
                   data::Statement(QStringLiteral("select count(*) from tb_role where role_id=3")))
               .toLongLong() == 1;
}

} // namespace

// The update and the follow-up count run together as one unit through data::runInTransaction.
bool saveTimeLimit(data::Connection& conn, short days) {
    return data::runInTransaction(conn, [&] { return writeTimeLimit(conn, days); });
}

short readTimeLimit(data::Connection& conn) {
    data::Recordset limit = conn.query(
        data::Statement(QStringLiteral("select chgErrDays as num from tb_role where role_id=3")));
    limit.moveFirst();
    // Only the first row is read; the value is narrowed to short, a range that checkTimeLimit's
    // upper limit of 30000 stays within.
    return static_cast<short>(limit.field(QStringLiteral("num")).toInt());
}

} // namespace users

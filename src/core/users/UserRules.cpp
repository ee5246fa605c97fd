#include "users/UserRules.h"

#include "base/Passwords.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"
#include "data/WriteLocks.h"

#include <QLocale>

#include <cmath>

namespace users {

namespace {

const QString kLoginIdMark = QStringLiteral(" login_id=");

// Postings carry the clerk's id: the return check and the user filter of the lists find them by it.
bool IdInLedger(data::Connection& conn, const QString& userId) {
    return conn.scalar(data::Statement::of(
                           QStringLiteral("select exists(select 1 from tb_store where staff=?) or "
                                          "exists(select 1 from tb_store_old where staff=?)"),
                           userId, userId))
               .toLongLong() != 0;
}

} // namespace

const QStringList& roleEntries() {
    static const QStringList entries{QStringLiteral("Admin"), QStringLiteral("Manager"),
                                     QStringLiteral("Normal"), QStringLiteral("Guest"),
                                     QStringLiteral("Invalid")};
    return entries;
}

QString userListEntry(const QString& userName, const QString& userId) {
    return userName.leftJustified(50, QLatin1Char(' ')) + kLoginIdMark + userId;
}

QString userIdFromEntry(const QString& entry) {
    const qsizetype at = entry.lastIndexOf(QStringLiteral("login_id="));
    return at < 0 ? QString() : entry.mid(at + 9).trimmed();
}

data::Recordset userList(data::Connection& conn, core::Role viewer) {
    if (viewer == core::Role::Admin)
        return conn.query(data::Statement(QStringLiteral("select * from tb_user ")));
    return conn.query(data::Statement::of(QStringLiteral("select * from tb_user where role>?"),
                                          int(core::roleNumber(viewer))));
}

std::optional<UserText> readUser(data::Connection& conn, const QString& userId) {
    data::Recordset user = conn.query(
        data::Statement::of(QStringLiteral("select * from tb_user where user_id=?"), userId));
    if (user.recordCount() != 1)
        return std::nullopt;
    user.moveFirst();
    return UserText{user.text(QStringLiteral("user_id")), user.text(QStringLiteral("user_name")),
                    user.text(QStringLiteral("user_desc"))};
}

data::Recordset loginUsers(data::Connection& conn) {
    return conn.query(data::Statement(QString::fromUtf8(kLoginUsersSql)));
}

bool upgradeStoredPassword(data::Connection& conn, const QString& userId, const QVariant& stored,
                           const QString& typed) {
    if (stored.isNull() || core::isPasswordHash(stored.toString()))
        return false;
    const QString hash = core::hashPassword(typed);
    data::runInTransaction(conn, [&] {
        conn.execute(data::Statement::of(QStringLiteral("update tb_user set pwd=? where user_id=?"),
                                         hash, userId));
    });
    return true;
}

int roleEntryFor(const QVariant& status, const QVariant& role) {
    if (status.toString() != QLatin1String("Y"))
        return kInvalidEntry;
    const int number = role.isNull() ? 3 : role.toInt();
    return number >= 1 && number <= 4 ? number - 1 : -1;
}

namespace {

bool writeRoleEntry(data::Connection& conn, const QString& userId, int position,
                    core::Role viewer) {
    // A Manager's list may be stale: the user may have been promoted since, so the guard is
    // checked again here.
    data::Statement which = data::Statement::of(QStringLiteral(" where user_id=?"), userId);
    if (viewer != core::Role::Admin)
        which.append(QStringLiteral(" and role>?"), {int(core::roleNumber(viewer))});
    data::Statement count(QStringLiteral("select count(*) from tb_user"));
    count.append(which);
    if (conn.scalar(count).toLongLong() != 1)
        return false;
    data::Statement update =
        position == kInvalidEntry
            ? data::Statement(QStringLiteral("update tb_user set status='N'"))
            : data::Statement::of(QStringLiteral("update tb_user set role=?,status='Y'"),
                                  position + 1);
    update.append(which);
    conn.execute(update);
    return true;
}

} // namespace

bool applyRoleEntry(data::Connection& conn, const QString& userId, int position,
                    core::Role viewer) {
    return data::runInTransaction(conn, [&] {
        core::lockWrites(conn, core::kUsersLock);
        return writeRoleEntry(conn, userId, position, viewer);
    });
}

qint64 DeleteUser(data::Connection& conn, const QString& userId) {
    return data::runInTransaction(conn, [&] {
        core::lockWrites(conn, core::kUsersLock);
        return conn.execute(
            data::Statement::of(QStringLiteral("delete from tb_user where user_id=?"), userId));
    });
}

bool userIdExists(data::Connection& conn, const QString& userId) {
    return conn
               .scalar(data::Statement::of(
                   QStringLiteral("select count(*) as num from tb_user where user_id=?"), userId))
               .toLongLong() != 0;
}

LoginClash findLoginClash(data::Connection& conn, const QString& ownId, const QString& userId,
                          const QString& userName) {
    auto anyOther = [&conn](const data::Statement& statement) {
        return conn.scalar(statement).toLongLong() != 0;
    };
    if (anyOther(data::Statement::of(
            QStringLiteral("select count(*) from tb_user where user_id<>? and user_name=?"), ownId,
            userId)))
        return LoginClash::IdIsOthersName;
    if (anyOther(data::Statement::of(QStringLiteral("select count(*) from tb_user where "
                                                    "user_id<>? and (user_name=? or user_id=?)"),
                                     ownId, userName, userName)))
        return LoginClash::NameIsOthersIdOrName;
    return LoginClash::None;
}

namespace {

// The login clash of findLoginClash as a save's outcome; Saved when there is none.
UserSaveOutcome clashOutcome(data::Connection& conn, const QString& ownId, const QString& userId,
                             const QString& userName) {
    switch (findLoginClash(conn, ownId, userId, userName)) {
    case LoginClash::IdIsOthersName:
        return UserSaveOutcome::IdIsOthersName;
    case LoginClash::NameIsOthersIdOrName:
        return UserSaveOutcome::NameIsOthersIdOrName;
    case LoginClash::None:
        break;
    }
    return UserSaveOutcome::Saved;
}

} // namespace

UserSaveOutcome insertUser(data::Connection& conn, const QString& userId, const QString& userName,
                           const QString& userDesc, const QString& password,
                           const QString& filler) {
    const QString hash = core::hashPassword(password);
    return data::runUnitOfWork(conn, [&] {
        data::Transaction unit(conn);
        core::lockWrites(conn, core::kUsersLock);
        if (userIdExists(conn, userId))
            return UserSaveOutcome::IdTaken;
        const UserSaveOutcome clash = clashOutcome(conn, QString(), userId, userName);
        if (clash != UserSaveOutcome::Saved)
            return clash;
        conn.execute(data::Statement::of(
            QStringLiteral("insert into tb_user(user_id,user_name,user_desc,pwd,status,filler) "
                           "values(?,?,?,?,'Y',?)"),
            userId, userName, userDesc, hash, filler));
        unit.commit();
        return UserSaveOutcome::Saved;
    });
}

namespace {

qint64 updateUserRow(data::Connection& conn, const QString& originalId, const QString& userId,
                     const QString& userName, const QString& userDesc, const QString& hash) {
    return conn.execute(data::Statement::of(
        QStringLiteral("update tb_user set user_id=?,user_name=?,user_desc=?,pwd=?,status='Y' "
                       "where user_id=? "),
        userId, userName, userDesc, hash, originalId));
}

} // namespace

qint64 UpdateUser(data::Connection& conn, const QString& originalId, const QString& userId,
                  const QString& userName, const QString& userDesc, const QString& password) {
    const QString hash = core::hashPassword(password);
    return data::runInTransaction(conn, [&] {
        core::lockWrites(conn, core::kUsersLock);
        return updateUserRow(conn, originalId, userId, userName, userDesc, hash);
    });
}

UserSaveOutcome saveUserChanges(data::Connection& conn, const QString& originalId,
                                const QString& userId, const QString& userName,
                                const QString& userDesc, const QString& password) {
    const QString hash = core::hashPassword(password);
    return data::runUnitOfWork(conn, [&] {
        data::Transaction unit(conn);
        // A second save of any user, on any node, waits for this one or is run again after it.
        core::lockWrites(conn, core::kUsersLock);
        if (!userIdExists(conn, originalId))
            return UserSaveOutcome::Gone;
        if (userId.compare(originalId, Qt::CaseInsensitive) != 0) {
            if (IdInLedger(conn, originalId))
                return UserSaveOutcome::IdInLedger;
            if (userIdExists(conn, userId))
                return UserSaveOutcome::IdTaken;
        }
        const UserSaveOutcome clash = clashOutcome(conn, originalId, userId, userName);
        if (clash != UserSaveOutcome::Saved)
            return clash;
        const qint64 changed = updateUserRow(conn, originalId, userId, userName, userDesc, hash);
        unit.commit();
        return changed == 0 ? UserSaveOutcome::Gone : UserSaveOutcome::Saved;
    });
}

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

bool saveTimeLimit(data::Connection& conn, short days) {
    return data::runInTransaction(conn, [&] { return writeTimeLimit(conn, days); });
}

short readTimeLimit(data::Connection& conn) {
    data::Recordset limit = conn.query(
        data::Statement(QStringLiteral("select chgErrDays as num from tb_role where role_id=3")));
    limit.moveFirst();
    return static_cast<short>(limit.field(QStringLiteral("num")).toInt());
}

} // namespace users

// The ledger's triggers of today's set-up against those from before the server held signed-in
// users to the program's rules and wrote down every change (only the running stock-in sums).
#include "Bench.h"

#include "base/Passwords.h"
#include "users/UserRules.h"

#include <QFile>
#include <QProcessEnvironment>

#include <stdexcept>

namespace bench {
namespace {

// The stock-in sums as the ledger's triggers kept them before.
constexpr char kBeforeAudit[] = R"SQL(
DROP TRIGGER IF EXISTS tr_store_user_rules;
DROP TRIGGER IF EXISTS tr_store_after_insert;
DROP TRIGGER IF EXISTS tr_store_after_update;
DROP TRIGGER IF EXISTS tr_store_after_delete;
DELIMITER //
CREATE OR REPLACE TRIGGER tr_store_in_sums_insert AFTER INSERT ON tb_store FOR EACH ROW
BEGIN
    IF NEW.actions = 1 THEN
        INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
        VALUES (NEW.part_no, COALESCE(NEW.min_qty, 0), COALESCE(NEW.local_money, 0))
        ON DUPLICATE KEY UPDATE in_qty = in_qty + VALUES(in_qty),
                                in_money = in_money + VALUES(in_money);
    END IF;
END //
CREATE OR REPLACE TRIGGER tr_store_in_sums_delete AFTER DELETE ON tb_store FOR EACH ROW
BEGIN
    IF OLD.actions = 1 THEN
        UPDATE tb_part_in_sums
           SET in_qty = in_qty - COALESCE(OLD.min_qty, 0),
               in_money = in_money - COALESCE(OLD.local_money, 0)
         WHERE part_no = OLD.part_no;
    END IF;
END //
CREATE OR REPLACE TRIGGER tr_store_in_sums_update AFTER UPDATE ON tb_store FOR EACH ROW
BEGIN
    IF (OLD.actions = 1 OR NEW.actions = 1)
       AND NOT (OLD.actions <=> NEW.actions AND OLD.part_no <=> NEW.part_no
                AND OLD.min_qty <=> NEW.min_qty AND OLD.local_money <=> NEW.local_money) THEN
        IF OLD.actions = 1 THEN
            UPDATE tb_part_in_sums
               SET in_qty = in_qty - COALESCE(OLD.min_qty, 0),
                   in_money = in_money - COALESCE(OLD.local_money, 0)
             WHERE part_no = OLD.part_no;
        END IF;
        IF NEW.actions = 1 THEN
            INSERT INTO tb_part_in_sums (part_no, in_qty, in_money)
            VALUES (NEW.part_no, COALESCE(NEW.min_qty, 0), COALESCE(NEW.local_money, 0))
            ON DUPLICATE KEY UPDATE in_qty = in_qty + VALUES(in_qty),
                                    in_money = in_money + VALUES(in_money);
        END IF;
    END IF;
END //
DELIMITER ;
)SQL";

// One trigger's statement as the set-up's file holds it, from its CREATE to its END.
QString triggerFromFile(const QString& file, const QString& trigger) {
    // KORVANE_SOURCE_DIR is fixed at build time, so the set-up's SQL is read from the source
    // tree's db folder.
    QFile sql(QStringLiteral(KORVANE_SOURCE_DIR "/db/") + file);
    if (!sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/" + file.toStdString());
    const QString text = QString::fromUtf8(sql.readAll());
    // The name must be followed straight by a newline, so a longer trigger name that starts the
    // same way does not match.
    const qsizetype name = text.indexOf(QStringLiteral(" TRIGGER ") + trigger + QLatin1Char('\n'));
    // The statement's start is the nearest CREATE OR REPLACE before the name. If the name was not
    // found, this result is not used, because the check below throws on name < 0 first.
    const qsizetype start = text.lastIndexOf(QLatin1String("CREATE OR REPLACE"), name);
    // The first END line after the name closes the trigger, so the body must not hold a line
    // starting with "END //" of its own.
    const qsizetype end = text.indexOf(QLatin1String("\nEND //"), name);
    if (name < 0 || start < 0 || end < 0)
        throw std::runtime_error("no trigger " + trigger.toStdString() + " in db/" +
                                 file.toStdString());
    // The 7 characters of "\nEND //" are kept, so the text ends with its delimiter. For example,
    // CREATE at 100 and end at 500 give 407 characters, up to index 506.
    return text.mid(start, end + 7 - start);
}

// The earlier stock-in sum triggers are dropped first. The four current statements end in "END
// //", so they sit between DELIMITER lines, as kBeforeAudit does.
QString currentTriggers() {
    return QStringLiteral("DROP TRIGGER IF EXISTS tr_store_in_sums_insert;"
                          "DROP TRIGGER IF EXISTS tr_store_in_sums_update;"
                          "DROP TRIGGER IF EXISTS tr_store_in_sums_delete;\nDELIMITER //\n") +
           triggerFromFile(QStringLiteral("accounts.sql"), QStringLiteral("tr_store_user_rules")) +
           QLatin1Char('\n') +
           triggerFromFile(QStringLiteral("audit.sql"), QStringLiteral("tr_store_after_insert")) +
           QLatin1Char('\n') +
           triggerFromFile(QStringLiteral("audit.sql"), QStringLiteral("tr_store_after_update")) +
           QLatin1Char('\n') +
           triggerFromFile(QStringLiteral("audit.sql"), QStringLiteral("tr_store_after_delete")) +
           QStringLiteral("\nDELIMITER ;\n");
}

} // namespace

void useLedgerTriggers(Context& context, LedgerTriggers which) {
    // The files are read once, on the first call. If that read throws, the static is left
    // uninitialised and the next call reads again.
    static const QString current = currentTriggers();
    context.adminSql(which == LedgerTriggers::Current ? current
                                                      : QString::fromLatin1(kBeforeAudit));
}

// The user row is upserted with the given role and its password is set through the stored
// procedure. Its database account is then read back, and a new connection is opened as that
// account, acting in the matching role. The caller owns the returned connection.
std::unique_ptr<data::Connection> userLink(Context& context, const QString& userId,
                                           core::Role role) {
    // The same text feeds accountPassword both when the password is set and when the link signs
    // in, so the two agree.
    const QString typed = QStringLiteral("bench-") + userId;
    // Our own constants: nothing from outside reaches this text.
    context.adminSql(
        QStringLiteral("INSERT INTO tb_user (user_id, user_name, status, role) VALUES "
                       "('%1', '%1', 'Y', %2) ON DUPLICATE KEY UPDATE status='Y', role=%2;"
                       "CALL korvane_set_password('%1', '%3')")
            .arg(userId)
            .arg(static_cast<int>(role))
            .arg(core::accountPassword(typed)));
    // The account to sign in with is read from the stored row, not built from userId, so whatever
    // the set-up assigned is used.
    const QString account = context.adminSql(
        QStringLiteral("SELECT db_account FROM tb_user WHERE user_id='%1'").arg(userId));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto link = std::make_unique<data::Connection>();
    // An unset KORVANE_TEST_DSN or KORVANE_TEST_SERVER comes back as an empty string, not an
    // error.
    link->open(data::Connection::connectionString(env.value(QStringLiteral("KORVANE_TEST_DSN")),
                                                  env.value(QStringLiteral("KORVANE_TEST_SERVER")),
                                                  account, core::accountPassword(typed)));
    // The role is set only after open, since it applies to the session this link has just started.
    link->setSessionRole(users::databaseRole(role));
    return link;
}

} // namespace bench

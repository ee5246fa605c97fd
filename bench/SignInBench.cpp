/*
 * Measures signing in through a user's own database account against a plain link on the
 * benchmark's account. It sets the admin's password with a stored procedure and reads the database
 * account tied to that user. It then builds a connection string from environment variables and
 * times the two kinds of link in turns. It reports the own-account time and the ratio of the two.
 * The static Registration object adds the benchmark under "sign_in".
 */
#include "Bench.h"

#include "base/Passwords.h"
#include "data/Connection.h"
#include "users/UserRules.h"

#include <QProcessEnvironment>

#include <stdexcept>

namespace {

// Signing in: a link on the user's own account (ed25519), the look-up of who he is and the role
// taken up, beside a plain link on the set-up's account.
void signInBench(bench::Context& context) {
    const QString typed = QStringLiteral("bench-sign-in");
    // The stored password is the one derived from the typed text by accountPassword; connecting
    // later uses the same derivation, so the two must stay alike.
    context.adminSql(QStringLiteral("CALL korvane_set_password('admin', '%1')")
                         .arg(core::accountPassword(typed)));
    const QString account =
        context.adminSql(QStringLiteral("SELECT db_account FROM tb_user WHERE user_id='admin'"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString own = data::Connection::connectionString(
        env.value(QStringLiteral("KORVANE_TEST_DSN")),
        env.value(QStringLiteral("KORVANE_TEST_SERVER")), account, core::accountPassword(typed));
    // Only the first lambda does the user look-up and role switch, so the ratio isolates their
    // cost on top of opening a link.
    const bench::Comparison comparison = bench::compareInTurns(
        41,
        [&own](int) {
            data::Connection conn;
            conn.open(own);
            const std::optional<users::SignedInUser> me = users::readSignedInUser(conn);
            // Throwing ends the benchmark when the account maps to no user row, rather than timing
            // a half sign-in.
            if (!me)
                throw std::runtime_error("the account answers for no user");
            conn.setSessionRole(users::databaseRole(me->role));
        },
        [&context](int) {
            data::Connection conn;
            conn.open(context.connectionString);
        });
    // Only the own-account time is reported in milliseconds; the plain link shows up only through
    // the ratio.
    context.report(QStringLiteral("sign_in_own_account_ms"), comparison.aMs, QStringLiteral("ms"));
    context.ratio(QStringLiteral("sign_in_own_account_vs_plain_link"), comparison);
}

// Being a namespace-scope object, it registers during static initialisation, before any benchmark
// runs.
bench::Registration signIn("sign_in", signInBench);

} // namespace

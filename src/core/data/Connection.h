#pragma once

#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/Statement.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace data {

// How long one wait on the server may take before the link counts as lost. 0: no limit.
struct LinkTimeouts {
    int readSeconds = 60;
    int writeSeconds = 60;
};

// A session that stays idle this long inside a transaction (a frozen or stopped workstation) is
// ended by the server, so the part locks it holds do not stall the other clerks.
constexpr int kIdleTransactionSeconds = 30;

// A lost link noticed within this time was cut (a restart, a killed session), not timed out:
// only then is it worth opening a new one at once.
constexpr qint64 kQuickLossMs = 1500;

// Faults a test can make happen at the next commit, to see what the clerk is told.
enum class CommitFault {
    None,
    DropBeforeCommit,     // the link is cut just before COMMIT is sent: nothing is stored
    LoseReplyAfterCommit, // the COMMIT is done, then the link is cut before its reply is read
    SlowCommit,           // the COMMIT counts as under way for kSlowCommitMs before it is sent
};
constexpr int kSlowCommitMs = 1500;

// The isolation a unit of work runs at; the server's own default (repeatable read) otherwise.
enum class IsolationLevel { ServerDefault, ReadCommitted, RepeatableRead };

// One ODBC connection on the UTF-8 API. Every statement's outside values are bound parameters.
// A failure throws DbError with the driver's description.
class Connection final {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "DSN=…;SERVER=…;UID=…;PWD=…;CHARSET=utf8mb4". Holds the password: never log or show it.
    static QString connectionString(const QString& dsn, const QString& server, const QString& uid,
                                    const QString& pwd, const LinkTimeouts& timeouts = {});

    // The log-in ends within loginTimeoutSeconds (0: no limit) whatever the driver does: a server
    // that accepted the link but answers nothing is reported as unreachable.
    void open(const QString& connectionString, int loginTimeoutSeconds = 15);
    void close();

    // What another link of the same kind needs: server, account, role and session settings.
    // Holds the password: never log or show it.
    struct LinkSettings {
        QString connectionString;
        int loginTimeoutSeconds = 15;
        QString sessionRole;
        int idleTransactionSeconds = kIdleTransactionSeconds;
    };
    LinkSettings linkSettings() const;
    // Opens a link of its own with `settings` (taken from another connection on that one's
    // thread), so that a long read can run beside the other's work. Throws DbError.
    void openLike(const LinkSettings& settings);
    // Opens again with the same string, dropping whatever the old link held.
    void reopen();
    bool isOpen() const { return m_dbc != nullptr; }

    // Runs a statement that returns no rows; the result is the number of rows it changed.
    qint64 execute(const Statement& statement);
    // Runs a query and copies all its rows to the client. Outside a transaction a query whose
    // link was lost (a server restart) runs once more on a new link.
    Recordset query(const Statement& statement);
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const Statement& statement);

    void beginTransaction();
    // The session's transactions from now on run at `level`. Set on the session, so the
    // statement goes to the server only when the level changes; a new link starts at the
    // server's default.
    void useIsolation(IsolationLevel level);
    // Once the server has committed, nothing here reports a failure. A failure thrown means the
    // server refused the commit (rolled back) or the link was lost before its reply.
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // The server is a node of a multi-primary cluster (read when the link was opened).
    bool isClusterNode() const { return m_clusterNode; }
    // On a cluster node a unit of work can start by waiting until the node has applied what the
    // cluster committed before it began (a causal start). A unit that commits needs none: the
    // cluster certifies what it wrote against what others committed. A refusal commits nothing,
    // so the runner decides a refused unit again with a causal start (OnRefusal).
    enum class CausalStart { OnRefusal, Always, Never };
    void setCausalStart(CausalStart mode) { m_causalStart = mode; }
    CausalStart causalStart() const { return m_causalStart; }
    // Whether the next unit of work starts causally.
    bool causalUnitStart() const {
        return m_clusterNode && m_causalStart != CausalStart::Never &&
               (m_causalStart == CausalStart::Always || m_causalOnce);
    }
    // The runner's switch for the runs of one refused unit.
    void setCausalOnce(bool on) { m_causalOnce = on; }
    // A unit of work on this connection ended without commit and without an error: a refusal.
    bool unitRefused() const { return m_unitRefused; }
    void setUnitRefused(bool refused) { m_unitRefused = refused; }
    // Whether the node can answer for the cluster: ready, in the majority, and synced.
    bool clusterNodeAnswersForCluster();

    // Asks the server to reopen the tables that carry triggers, dropping a copy whose trigger it
    // failed to read (DbError::isTriggerUnreadable). Outside a unit of work; a refusal or failure
    // is left for the next run of the unit to meet.
    void reopenTriggerTables();

    // The server's id for this session (tests kill it to simulate a dropped link).
    qint64 serverThreadId();
    // The same id as read when the link was opened, without asking the server. Safe to read from
    // another thread: a reopened link changes it.
    qint64 sessionId() const { return m_sessionId.load(); }

    // Test hook: the next commit suffers `fault`.
    void injectCommitFault(CommitFault fault) { m_commitFault = fault; }
    // Test hook: called once, just before the next COMMIT is sent (to freeze or pause the server
    // while the COMMIT is on its way).
    void injectBeforeCommit(std::function<void()> hook) { m_beforeCommit = std::move(hook); }
    // The idle bound inside a transaction for links opened from now on (0: the server's own).
    void setIdleTransactionSeconds(int seconds) { m_idleTransactionSeconds = seconds; }
    // The database role the session takes up now and after every reopening: a signed-in user's
    // account holds one role, which the server does not switch on by itself. A name of letters,
    // digits and '_' only (it is one of the program's own); empty for none. Throws DbError.
    void setSessionRole(const QString& role);
    // Stops the statement that session `threadId` of this connection is running, from any
    // thread: a short second session asks the server to kill the query. The running call then
    // fails with the server's "interrupted" error; the connection itself stays usable.
    void cancelQuery(qint64 threadId) const;

    // Stopping a call that runs on another thread (data::runCancellable). armCancel() and
    // disarmCancel() are called on the thread that owns the connection, before the call starts
    // and after it has ended.
    void armCancel();
    void disarmCancel();
    // From any thread while armed. Refused (false, nothing sent) when not armed, and once the
    // unit's COMMIT is under way: interrupting it would leave its outcome unclear. Otherwise the
    // running statement is interrupted, and until disarmCancel() no transaction begins and none
    // commits, so the interrupted unit is neither run again nor committed.
    bool cancelRunning();
    // A COMMIT has been sent and its reply is not in yet.
    bool commitUnderWay() const;
    // The unit's COMMIT and, when its reply was lost, the look-up of its outcome are over.
    void endCommitUnderWay();

    // Raw handle for benchmarks that compare against plain ODBC calls.
    void* nativeHandle() const { return m_dbc; }

private:
    void ensureUsable();
    void setAutocommit(bool on);
    Recordset queryOnce(const Statement& statement);
    // Cuts this session from a second one, as a dropped network link would.
    void dropLink();
    // The commit's failure, if any.
    std::optional<DbError> sendCommit();
    // Binds and executes on a statement handle; false when the statement touched no row.
    bool run(void* stmt, const Statement& statement);
    [[noreturn]] void fail(short handleType, void* handle, const QString& statement);
    // A statement handle on the link; a link that cannot give one any more counts as lost.
    void* newStatementHandle();

    void* m_dbc = nullptr;
    QString m_connectionString;
    int m_loginTimeout = 15;
    std::atomic<qint64> m_sessionId{0};
    CommitFault m_commitFault = CommitFault::None;
    std::function<void()> m_beforeCommit;
    int m_idleTransactionSeconds = kIdleTransactionSeconds;
    QString m_sessionRole;
    bool m_inTransaction = false;
    IsolationLevel m_isolation = IsolationLevel::ServerDefault;
    bool m_clusterNode = false;
    CausalStart m_causalStart = CausalStart::OnRefusal;
    bool m_causalOnce = false;
    bool m_unitRefused = false;
    // Reopened before the next unit of work: the link dropped, or a transaction could not be
    // ended and must not be committed by switching autocommit back on.
    bool m_broken = false;
    // Shared by the commit and a cancel from another thread: a cancel either comes before the
    // COMMIT, which is then not sent, or is refused.
    mutable std::mutex m_cancelMutex;
    bool m_cancelArmed = false;
    bool m_commitUnderWay = false;
    bool m_cancelled = false;
    // Read when armed, on the owning thread: a cancel never reads what a reopen may rewrite.
    QString m_cancelTarget;
    int m_cancelLoginTimeout = 15;
};

// A unit of work: rolls back when it leaves scope without commit(). The caller takes the locks
// it needs inside it (core::lockPart) before reading what it will change.
// Each unit writes a token of its own (tb_commit_token) with its changes. When the link is lost
// while committing, commit() reconnects and looks the token up: it returns normally when the
// unit was stored, and throws a DbError whose unitOutcome() says NotSaved, or Unknown when the
// server cannot be asked. Run units through runUnitOfWork (data/UnitOfWork.h) to have them
// retried.
class Transaction final {
public:
    using Isolation = IsolationLevel;

    explicit Transaction(Connection& connection, Isolation isolation = Isolation::ServerDefault);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    const QString& token() const { return m_token; }

private:
    void ensureStillOneTransaction();
    void resolveLostCommit(const DbError& lost);

    Connection& m_connection;
    QString m_token;
    bool m_done = false;
    // Exceptions in flight when the unit began: more at its end means it failed, not refused.
    int m_uncaught = 0;
};

} // namespace data

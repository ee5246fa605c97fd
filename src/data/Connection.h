#pragma once

#include "data/Recordset.h"
#include "data/Statement.h"

#include <QString>
#include <QVariant>

namespace data {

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
                                    const QString& pwd);

    void open(const QString& connectionString, int loginTimeoutSeconds = 15);
    void close();
    bool isOpen() const { return m_dbc != nullptr; }

    // Runs a statement that returns no rows; the result is the number of rows it changed.
    qint64 execute(const Statement& statement);
    // Runs a query and copies all its rows to the client.
    Recordset query(const Statement& statement);
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const Statement& statement);

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // The server's id for this session (tests kill it to simulate a dropped link).
    qint64 serverThreadId();
    // Stops the statement that session `threadId` of this connection is running, from any
    // thread: a short second session asks the server to kill the query. The running call then
    // fails with the server's "interrupted" error; the connection itself stays usable.
    void cancelQuery(qint64 threadId) const;

    // Raw handle for benchmarks that compare against plain ODBC calls.
    void* nativeHandle() const { return m_dbc; }

private:
    void ensureUsable();
    void setAutocommit(bool on);
    // Binds and executes on a statement handle; false when the statement touched no row.
    bool run(void* stmt, const Statement& statement);
    void fail(short handleType, void* handle, const QString& statement);

    void* m_dbc = nullptr;
    QString m_connectionString;
    int m_loginTimeout = 15;
    bool m_inTransaction = false;
    // Reopened before the next unit of work: the link dropped, or a transaction could not be
    // ended and must not be committed by switching autocommit back on.
    bool m_broken = false;
};

// A unit of work: rolls back when it leaves scope without commit(). The caller takes the locks
// it needs inside it (core::LockPart) before reading what it will change.
class Transaction final {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace data

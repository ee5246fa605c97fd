#include "data/Connection.h"

#include "data/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace data {

namespace {

SQLHENV environment() {
    static SQLHENV env = [] {
        SQLHENV handle = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle);
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

struct Diagnostics {
    QString text;
    QString sqlState;
    int nativeError = 0;
    bool hasNativeError = false;
};

Diagnostics readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    Diagnostics diag;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                           sizeof(message), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (record == 1) {
            diag.sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state));
            diag.nativeError = native;
        }
        if (native != 0)
            diag.hasNativeError = true;
        if (!diag.text.isEmpty())
            diag.text += QLatin1Char('\n');
        diag.text += QString::fromUtf8(reinterpret_cast<const char*>(message));
    }
    return diag;
}

QString passwordOf(const QString& connectionString) {
    for (const QString& part : connectionString.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            part.left(eq).trimmed().compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

// The value of one bound parameter, kept alive until the statement has run.
struct ParamBuffer {
    QByteArray text;
    SQLBIGINT integer = 0;
    double real = 0.0;
    SQLLEN indicator = 0;
};

class StatementHandle {
public:
    explicit StatementHandle(SQLHSTMT handle)
        : m_handle(handle) {}
    ~StatementHandle() {
        if (m_handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return m_handle; }

private:
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

QByteArray textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

// False when the driver refused a parameter (its diagnostics are on the statement handle).
bool bindParameters(SQLHSTMT stmt, const QVariantList& params, std::vector<ParamBuffer>& buffers) {
    buffers.resize(static_cast<std::size_t>(params.size()));
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        ParamBuffer& buffer = buffers[static_cast<std::size_t>(i)];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        if (value.isNull()) {
            buffer.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                                  nullptr, 0, &buffer.indicator);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                buffer.integer = value.toLongLong();
                rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                      0, &buffer.integer, 0, nullptr);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                buffer.real = value.toDouble();
                rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                      &buffer.real, 0, nullptr);
                break;
            default:
                buffer.text = textOf(value);
                buffer.indicator = buffer.text.size();
                rc = SQLBindParameter(
                    stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                    static_cast<SQLULEN>(std::max<qsizetype>(buffer.text.size(), 1)), 0,
                    buffer.text.data(), buffer.indicator, &buffer.indicator);
                break;
            }
        }
        if (!SQL_SUCCEEDED(rc))
            return false;
    }
    return true;
}

// How a result column is fetched and kept.
struct ColumnPlan {
    ColumnKind kind = ColumnKind::Text;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0; // bytes per cell in the fetch buffer
    bool isLong = false;
};

ColumnPlan planColumn(SQLSMALLINT sqlType, SQLULEN size) {
    ColumnPlan plan;
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        plan.kind = ColumnKind::Integer;
        plan.cType = SQL_C_SBIGINT;
        plan.width = sizeof(SQLBIGINT);
        return plan;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        plan.kind = ColumnKind::Double;
        plan.cType = SQL_C_DOUBLE;
        plan.width = sizeof(double);
        return plan;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        plan.kind = ColumnKind::Decimal;
        plan.width = static_cast<SQLLEN>(size) + 4;
        return plan;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        plan.kind = ColumnKind::DateTime;
        plan.cType = SQL_C_TYPE_TIMESTAMP;
        plan.width = sizeof(SQL_TIMESTAMP_STRUCT);
        return plan;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        plan.kind = ColumnKind::Date;
        plan.cType = SQL_C_TYPE_TIMESTAMP;
        plan.width = sizeof(SQL_TIMESTAMP_STRUCT);
        return plan;
    default:
        break;
    }
    plan.kind = ColumnKind::Text;
    constexpr SQLULEN longLimit = 16384;
    if (size == 0 || size > longLimit) {
        plan.isLong = true;
        return plan;
    }
    // Sizes are in characters; a utf8mb4 character takes up to 4 bytes.
    plan.width = static_cast<SQLLEN>(std::max<SQLULEN>(size, 16) * 4 + 1);
    return plan;
}

void appendCell(Recordset::Column& column, const ColumnPlan& plan, std::size_t row,
                const char* cell, SQLLEN indicator) {
    const bool isNull = indicator == SQL_NULL_DATA;
    if (isNull)
        column.setNull(row, true);
    switch (plan.kind) {
    case ColumnKind::Integer: {
        SQLBIGINT value = 0;
        if (!isNull)
            std::memcpy(&value, cell, sizeof(value));
        column.integers.push_back(value);
        return;
    }
    case ColumnKind::Double: {
        double value = 0;
        if (!isNull)
            std::memcpy(&value, cell, sizeof(value));
        column.doubles.push_back(value);
        return;
    }
    case ColumnKind::DateTime:
    case ColumnKind::Date: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!isNull)
            std::memcpy(&ts, cell, sizeof(ts));
        column.integers.push_back(
            isNull ? 0 : packDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
        return;
    }
    case ColumnKind::Decimal:
    case ColumnKind::Text: {
        column.appendText(cell, isNull ? 0 : static_cast<std::size_t>(indicator));
        return;
    }
    }
}

// Sizes the text arenas from the first block, so a large result is not copied while it grows.
void reserveTextArenas(std::vector<Recordset::Column>& columns, SQLULEN sampleRows,
                       SQLLEN expectedRows) {
    for (auto& column : columns) {
        if (column.kind != ColumnKind::Text && column.kind != ColumnKind::Decimal)
            continue;
        const double perRow =
            static_cast<double>(column.arena.size()) / static_cast<double>(sampleRows);
        column.arena.reserve(
            static_cast<std::size_t>(perRow * 1.05 * static_cast<double>(expectedRows)) + 64);
    }
}

// A log-in that runs on a thread of its own, so that the caller can stop waiting for it.
struct PendingLogIn {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN rc = SQL_ERROR;
    Diagnostics diag;
};

void logIn(const std::shared_ptr<PendingLogIn>& pending, QByteArray text) {
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnect(pending->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                         out, sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');
    std::memset(out, 0, sizeof(out));
    Diagnostics diag;
    if (!SQL_SUCCEEDED(rc))
        diag = readDiagnostics(SQL_HANDLE_DBC, pending->dbc);
    std::unique_lock lock(pending->mutex);
    if (pending->abandoned) {
        // Nobody waits for this link any more: it is closed as soon as the driver lets go.
        lock.unlock();
        if (SQL_SUCCEEDED(rc))
            SQLDisconnect(pending->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, pending->dbc);
        return;
    }
    pending->rc = rc;
    pending->diag = std::move(diag);
    pending->done = true;
    pending->finished.notify_one();
}

// Logs in on `dbc` within `timeoutSeconds` (0: no limit). The driver's own log-in time-out covers
// only the TCP connect: a server that accepted the link and then froze holds its log-in until it
// thaws. Past the limit the log-in is left to finish on its own thread, which then frees `dbc`;
// the caller must not touch `dbc` again. Returns false with the driver's diagnostics on failure;
// `timedOut` tells the limit passed.
bool logInWithin(SQLHDBC dbc, const QString& connectionString, int timeoutSeconds,
                 Diagnostics& diag, bool& timedOut) {
    auto pending = std::make_shared<PendingLogIn>();
    pending->dbc = dbc;
    std::thread(logIn, pending, connectionString.toUtf8()).detach();
    std::unique_lock lock(pending->mutex);
    const auto isDone = [&pending] { return pending->done; };
    if (timeoutSeconds <= 0)
        pending->finished.wait(lock, isDone);
    else if (!pending->finished.wait_for(lock, std::chrono::seconds(timeoutSeconds), isDone)) {
        pending->abandoned = true;
        timedOut = true;
        return false;
    }
    timedOut = false;
    diag = std::move(pending->diag);
    return SQL_SUCCEEDED(pending->rc);
}

// What the server reports for a statement stopped by KILL QUERY; a cancelled unit gets the same.
DbError interruptedError() {
    return DbError(QStringLiteral("Query execution was interrupted"), QStringLiteral("70100"),
                   1317);
}

// Stops what session `threadId` runs, from a short second session.
void killQuery(const QString& connectionString, int loginTimeout, qint64 threadId) {
    Connection killer;
    killer.open(connectionString, loginTimeout);
    // The id is the server's own number read from the session, never outside text.
    killer.execute(Statement(QStringLiteral("KILL QUERY ") + QString::number(threadId)));
}

} // namespace

// ---------------------------------------------------------------- Connection

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

QString Connection::connectionString(const QString& dsn, const QString& server, const QString& uid,
                                     const QString& pwd, const LinkTimeouts& timeouts) {
    // Values with ';' or braces would change the string's meaning: brace them as ODBC allows.
    auto quoted = [](const QString& value) {
        if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
            !value.contains(QLatin1Char('}')) && value.trimmed() == value)
            return value;
        QString escaped = value;
        escaped.replace(QLatin1String("}"), QLatin1String("}}"));
        return QStringLiteral("{%1}").arg(escaped);
    };
    QString text = QStringLiteral("DSN=%1;SERVER=%2;UID=%3;PWD=%4;CHARSET=utf8mb4")
                       .arg(quoted(dsn), quoted(server), quoted(uid), quoted(pwd));
    // Without them a frozen server holds a call, and the window, for as long as it stays frozen.
    if (timeouts.readSeconds > 0)
        text += QStringLiteral(";READ_TIMEOUT=%1").arg(timeouts.readSeconds);
    if (timeouts.writeSeconds > 0)
        text += QStringLiteral(";WRITE_TIMEOUT=%1").arg(timeouts.writeSeconds);
    return text;
}

void Connection::open(const QString& connectionString, int loginTimeoutSeconds) {
    close();
    m_connectionString = connectionString;
    m_loginTimeout = loginTimeoutSeconds;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
        throw DbError(QStringLiteral("Cannot allocate an ODBC connection handle."));
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(loginTimeoutSeconds)), 0);
    Diagnostics diag;
    bool timedOut = false;
    if (!logInWithin(dbc, connectionString, loginTimeoutSeconds, diag, timedOut)) {
        if (timedOut)
            throw DbError(QStringLiteral("Can't connect to server: it gave no answer within %1 "
                                         "seconds.")
                              .arg(loginTimeoutSeconds),
                          QStringLiteral("08001"), 2002);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        const QString password = passwordOf(connectionString);
        if (!password.isEmpty())
            diag.text.replace(password, QStringLiteral("***"));
        throw DbError(diag.text, diag.sqlState, diag.nativeError);
    }
    m_dbc = dbc;
    m_broken = false;
    m_inTransaction = false;
    m_isolation = IsolationLevel::ServerDefault;
    // The driver reports a server warning as plain success, without diagnostics, so a value cut
    // to fit its column would pass unnoticed: strict mode turns those warnings into errors.
    QString settings = QStringLiteral(
        "SET SESSION sql_mode=CONCAT_WS(',',NULLIF(@@sql_mode,''),'STRICT_ALL_TABLES',"
        "'ERROR_FOR_DIVISION_BY_ZERO','NO_ZERO_DATE','NO_ZERO_IN_DATE')");
    // A workstation that stops inside a unit of work must not keep its locks: the server ends
    // the session. Our own number, not outside text.
    if (m_idleTransactionSeconds > 0)
        settings +=
            QStringLiteral(", SESSION idle_transaction_timeout=%1").arg(m_idleTransactionSeconds);
    execute(Statement(settings));
    if (!m_sessionRole.isEmpty())
        execute(Statement(QStringLiteral("SET ROLE ") + m_sessionRole));
    // Read once, directly: a lost link here fails the open instead of opening again.
    const Recordset session = queryOnce(Statement(QStringLiteral(
        "select connection_id(), (select variable_value from information_schema.global_variables "
        "where variable_name='WSREP_ON')")));
    m_sessionId = session.value(0, 0).toLongLong();
    m_clusterNode =
        session.value(0, 1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

Connection::LinkSettings Connection::linkSettings() const {
    return {m_connectionString, m_loginTimeout, m_sessionRole, m_idleTransactionSeconds};
}

void Connection::openLike(const LinkSettings& settings) {
    // The role came from a connection that checked it when it was set.
    m_sessionRole = settings.sessionRole;
    m_idleTransactionSeconds = settings.idleTransactionSeconds;
    open(settings.connectionString, settings.loginTimeoutSeconds);
}

void Connection::setSessionRole(const QString& role) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]{0,64}$"));
    if (!name.match(role).hasMatch())
        throw DbError(QStringLiteral("Not a role name: ") + role);
    m_sessionRole = role;
    if (isOpen())
        execute(Statement(QStringLiteral("SET ROLE ") +
                          (role.isEmpty() ? QStringLiteral("NONE") : role)));
}

bool Connection::clusterNodeAnswersForCluster() {
    const Recordset status = queryOnce(Statement(
        QStringLiteral("select variable_name, variable_value from information_schema.global_status "
                       "where variable_name in ('WSREP_READY','WSREP_CLUSTER_STATUS',"
                       "'WSREP_LOCAL_STATE_COMMENT')")));
    int sound = 0;
    for (int row = 0; row < status.recordCount(); ++row) {
        const QString name = status.value(row, 0).toString().toUpper();
        const QString value = status.value(row, 1).toString();
        const QString wanted = name == QLatin1String("WSREP_READY") ? QStringLiteral("ON")
                               : name == QLatin1String("WSREP_CLUSTER_STATUS")
                                   ? QStringLiteral("Primary")
                                   : QStringLiteral("Synced");
        if (value.compare(wanted, Qt::CaseInsensitive) == 0)
            ++sound;
    }
    return sound == 3;
}

void Connection::reopenTriggerTables() {
    if (!isOpen() || m_inTransaction)
        return;
    try {
        execute(Statement(QStringLiteral("call korvane_reopen_trigger_tables()")));
    } catch (const DbError&) {
        // A database set up before the routine, or a lost link: the next run says what is wrong.
    }
}

void Connection::reopen() {
    open(m_connectionString, m_loginTimeout);
}

void Connection::close() {
    if (!m_dbc)
        return;
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
    m_inTransaction = false;
}

void Connection::ensureUsable() {
    // After a dropped link the old handle keeps failing; reopen, but only between units of work.
    if (m_broken && !m_inTransaction && !m_connectionString.isEmpty())
        open(m_connectionString, m_loginTimeout);
    if (!m_dbc)
        throw DbError(QStringLiteral("The connection is not open."), QStringLiteral("08003"));
}

void Connection::fail(short handleType, void* handle, const QString& statement) {
    const Diagnostics diag = readDiagnostics(handleType, handle);
    const QString text =
        diag.text.isEmpty() ? QStringLiteral("Unknown database error.") : diag.text;
    DbError error(text, diag.sqlState, diag.nativeError, statement);
    if (error.isConnectionLost())
        m_broken = true;
    if (diag.sqlState.isEmpty() && diag.nativeError == 0) {
        // An error without a reason is not trusted: the link is renewed before the next unit.
        // One that cannot even give a new statement handle is gone, and said so, or every later
        // call would fail the same way for good.
        m_broken = true;
        SQLHSTMT probe = SQL_NULL_HSTMT;
        if (!m_dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &probe)))
            throw DbError(text, QStringLiteral("08S01"), 2006, statement);
        SQLFreeHandle(SQL_HANDLE_STMT, probe);
    }
    throw error;
}

void* Connection::newStatementHandle() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        m_broken = true;
        const Diagnostics diag = readDiagnostics(SQL_HANDLE_DBC, m_dbc);
        throw DbError(diag.text.isEmpty()
                          ? QStringLiteral("The link to the server can run no statement any more.")
                          : diag.text,
                      QStringLiteral("08S01"), 2006);
    }
    return stmt;
}

bool Connection::run(void* stmt, const Statement& statement) {
    std::vector<ParamBuffer> buffers;
    if (!bindParameters(stmt, statement.params(), buffers))
        fail(SQL_HANDLE_STMT, stmt, statement.sql());
    QByteArray sql = statement.sql().toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    if (rc == SQL_NO_DATA)
        return false;
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE)
        fail(SQL_HANDLE_STMT, stmt, statement.sql());
    if (rc == SQL_SUCCESS_WITH_INFO) {
        // A warning from the server (e.g. 1265 data truncated) means data was not stored as given.
        const Diagnostics diag = readDiagnostics(SQL_HANDLE_STMT, stmt);
        if (diag.hasNativeError)
            throw DbError(diag.text, diag.sqlState, diag.nativeError, statement.sql());
    }
    return true;
}

qint64 Connection::execute(const Statement& statement) {
    ensureUsable();
    StatementHandle stmt(newStatementHandle());
    if (!run(stmt.get(), statement))
        return 0;
    SQLLEN rows = 0;
    SQLRowCount(stmt.get(), &rows);
    return rows;
}

Recordset Connection::query(const Statement& statement) {
    QElapsedTimer timer;
    timer.start();
    try {
        return queryOnce(statement);
    } catch (const DbError& error) {
        // A read on its own changes nothing, so after a restart of the server it simply runs
        // again on a new link. Inside a transaction the whole unit must start over instead.
        // A link that ran into its timeout is not reopened here: the server is likely frozen,
        // and the driver's log-in would wait for it without limit.
        if (m_inTransaction || !error.isConnectionLost() || m_connectionString.isEmpty() ||
            timer.elapsed() >= kQuickLossMs)
            throw;
    }
    reopen();
    return queryOnce(statement);
}

Recordset Connection::queryOnce(const Statement& statement) {
    ensureUsable();
    StatementHandle stmt(newStatementHandle());
    run(stmt.get(), statement);
    SQLRETURN rc = SQL_SUCCESS;

    Recordset result;
    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(stmt.get(), &columnCount);
    auto& columns = result.columnsForFill();
    columns.resize(static_cast<std::size_t>(columnCount));
    std::vector<ColumnPlan> plans(static_cast<std::size_t>(columnCount));
    bool anyLong = false;
    SQLLEN rowWidth = 0;
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLDescribeCol(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), name, sizeof(name),
                       &nameLength, &sqlType, &size, &digits, &nullable);
        auto& column = columns[static_cast<std::size_t>(i)];
        column.name = QString::fromUtf8(reinterpret_cast<const char*>(name));
        plans[static_cast<std::size_t>(i)] = planColumn(sqlType, size);
        column.kind = plans[static_cast<std::size_t>(i)].kind;
        anyLong = anyLong || plans[static_cast<std::size_t>(i)].isLong;
        rowWidth += plans[static_cast<std::size_t>(i)].width + static_cast<SQLLEN>(sizeof(SQLLEN));
    }
    if (columnCount == 0) {
        result.finishFill(0);
        return result;
    }

    SQLLEN expected = 0;
    SQLRowCount(stmt.get(), &expected);
    if (expected > 0 && expected < 50'000'000) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            auto& column = columns[i];
            const auto n = static_cast<std::size_t>(expected);
            switch (plans[i].kind) {
            case ColumnKind::Double:
                column.doubles.reserve(n);
                break;
            case ColumnKind::Text:
            case ColumnKind::Decimal:
                column.ends.reserve(n);
                break;
            default:
                column.integers.reserve(n);
                break;
            }
        }
    }

    int rowCount = 0;
    if (anyLong) {
        // Rare (long text expressions): fetch row by row and read each cell in pieces.
        std::vector<char> piece(65536);
        while ((rc = SQLFetch(stmt.get())) != SQL_NO_DATA) {
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, stmt.get(), statement.sql());
            for (SQLSMALLINT i = 0; i < columnCount; ++i) {
                const ColumnPlan& plan = plans[static_cast<std::size_t>(i)];
                std::string cell;
                SQLLEN indicator = 0;
                if (plan.kind == ColumnKind::Text || plan.kind == ColumnKind::Decimal) {
                    for (;;) {
                        rc =
                            SQLGetData(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR,
                                       piece.data(), static_cast<SQLLEN>(piece.size()), &indicator);
                        if (rc == SQL_NO_DATA)
                            break;
                        if (!SQL_SUCCEEDED(rc))
                            fail(SQL_HANDLE_STMT, stmt.get(), statement.sql());
                        if (indicator == SQL_NULL_DATA)
                            break;
                        const bool more = indicator == SQL_NO_TOTAL ||
                                          indicator >= static_cast<SQLLEN>(piece.size());
                        cell.append(piece.data(),
                                    more ? piece.size() - 1 : static_cast<std::size_t>(indicator));
                        if (!more)
                            break;
                    }
                    const bool isNull = indicator == SQL_NULL_DATA;
                    appendCell(columns[static_cast<std::size_t>(i)], plan,
                               static_cast<std::size_t>(rowCount), cell.data(),
                               isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(cell.size()));
                } else {
                    alignas(8) char buffer[64];
                    rc = SQLGetData(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), plan.cType,
                                    buffer, sizeof(buffer), &indicator);
                    if (!SQL_SUCCEEDED(rc))
                        fail(SQL_HANDLE_STMT, stmt.get(), statement.sql());
                    appendCell(columns[static_cast<std::size_t>(i)], plan,
                               static_cast<std::size_t>(rowCount), buffer, indicator);
                }
            }
            ++rowCount;
        }
        result.finishFill(rowCount);
        return result;
    }

    // Typed block fetch, column-wise, about 4 MB of buffers per fetch.
    const SQLULEN rowsPerFetch = static_cast<SQLULEN>(
        std::clamp<SQLLEN>((4 << 20) / std::max<SQLLEN>(rowWidth, 1), 1, 1000));
    std::vector<std::unique_ptr<char[]>> cellBuffers(static_cast<std::size_t>(columnCount));
    std::vector<std::vector<SQLLEN>> indicators(static_cast<std::size_t>(columnCount));
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_BIND_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerFetch),
                   0);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        const auto c = static_cast<std::size_t>(i);
        const ColumnPlan& plan = plans[c];
        cellBuffers[c] =
            std::make_unique<char[]>(static_cast<std::size_t>(plan.width) * rowsPerFetch);
        indicators[c].resize(rowsPerFetch);
        rc = SQLBindCol(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), plan.cType,
                        cellBuffers[c].get(), plan.width, indicators[c].data());
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, stmt.get(), statement.sql());
    }
    while ((rc = SQLFetch(stmt.get())) != SQL_NO_DATA) {
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, stmt.get(), statement.sql());
        for (SQLSMALLINT i = 0; i < columnCount; ++i) {
            const auto c = static_cast<std::size_t>(i);
            const ColumnPlan& plan = plans[c];
            const char* base = cellBuffers[c].get();
            for (SQLULEN row = 0; row < fetched; ++row) {
                SQLLEN indicator = indicators[c][row];
                if ((plan.kind == ColumnKind::Text || plan.kind == ColumnKind::Decimal) &&
                    indicator != SQL_NULL_DATA && indicator >= plan.width)
                    throw DbError(QStringLiteral("A value of column %1 is longer than the driver "
                                                 "announced.")
                                      .arg(columns[c].name),
                                  QStringLiteral("01004"), 0, statement.sql());
                appendCell(columns[c], plan, static_cast<std::size_t>(rowCount) + row,
                           base + static_cast<std::size_t>(plan.width) * row, indicator);
            }
        }
        if (rowCount == 0 && expected > static_cast<SQLLEN>(fetched) && fetched > 0)
            reserveTextArenas(columns, fetched, expected);
        rowCount += static_cast<int>(fetched);
    }
    result.finishFill(rowCount); // packs the columns and gives spare capacity back
    return result;
}

QVariant Connection::scalar(const Statement& statement) {
    Recordset rows = query(statement);
    if (rows.isEmpty() || rows.columnCount() == 0)
        return {};
    return rows.value(0, 0);
}

void Connection::setAutocommit(bool on) {
    const SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                               on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                           0);
    if (!SQL_SUCCEEDED(rc))
        fail(SQL_HANDLE_DBC, m_dbc, QString());
}

void Connection::beginTransaction() {
    {
        // A cancelled unit is not run again, nor is anything else before the canceller is done.
        const std::lock_guard lock(m_cancelMutex);
        if (m_cancelled)
            throw interruptedError();
    }
    ensureUsable();
    if (m_inTransaction)
        throw DbError(QStringLiteral("A transaction is already open on this connection."));
    setAutocommit(false);
    m_inTransaction = true;
}

void Connection::useIsolation(IsolationLevel level) {
    if (level == m_isolation)
        return;
    switch (level) {
    case IsolationLevel::ServerDefault:
        execute(Statement(QStringLiteral("set session tx_isolation=@@global.tx_isolation")));
        break;
    case IsolationLevel::ReadCommitted:
        execute(
            Statement(QStringLiteral("set session transaction isolation level read committed")));
        break;
    case IsolationLevel::RepeatableRead:
        execute(
            Statement(QStringLiteral("set session transaction isolation level repeatable read")));
        break;
    }
    m_isolation = level;
}

std::optional<DbError> Connection::sendCommit() {
    const CommitFault fault = std::exchange(m_commitFault, CommitFault::None);
    if (fault == CommitFault::DropBeforeCommit)
        dropLink();
    if (const std::function<void()> hook = std::exchange(m_beforeCommit, {}))
        hook();
    {
        const std::lock_guard lock(m_cancelMutex);
        if (m_cancelled)
            return interruptedError();
        m_commitUnderWay = true;
    }
    if (fault == CommitFault::SlowCommit)
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowCommitMs));
    // The flag stays up after a failed COMMIT until the unit's outcome is settled
    // (endCommitUnderWay): a cancel must not cut the look-up of a lost commit short.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    if (SQL_SUCCEEDED(rc))
        endCommitUnderWay();
    if (!SQL_SUCCEEDED(rc)) {
        const Diagnostics diag = readDiagnostics(SQL_HANDLE_DBC, m_dbc);
        // Without a reason from the server the COMMIT may have been done: the link counts as
        // lost, so the unit's token settles what happened.
        if (diag.sqlState.isEmpty() && diag.nativeError == 0)
            return DbError(diag.text.isEmpty() ? QStringLiteral("Lost connection to server "
                                                                "during query")
                                               : diag.text,
                           QStringLiteral("08S01"), 2013);
        return DbError(diag.text, diag.sqlState, diag.nativeError);
    }
    if (fault != CommitFault::LoseReplyAfterCommit)
        return std::nullopt;
    dropLink();
    // What the driver reports when the reply to a statement never comes.
    return DbError(QStringLiteral("Lost connection to server during query"),
                   QStringLiteral("08S01"), 2013);
}

void Connection::dropLink() {
    Connection killer;
    killer.open(m_connectionString, m_loginTimeout);
    killer.execute(Statement(QStringLiteral("KILL CONNECTION ") + QString::number(m_sessionId)));
}

void Connection::commit() {
    if (!m_inTransaction)
        return;
    if (std::optional<DbError> failure = sendCommit()) {
        DbError error = std::move(*failure);
        m_broken = m_broken || error.isConnectionLost();
        // Autocommit switched on over a transaction still open would commit it: what this unit
        // wrote is rolled back first, and the commit's own error is the one reported.
        rollback();
        throw error;
    }
    m_inTransaction = false;
    // The unit is stored. Should autocommit not come back on, the link is reopened before the
    // next statement (a new link starts in autocommit); the commit stands either way.
    const SQLRETURN rc =
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
    if (!SQL_SUCCEEDED(rc))
        m_broken = true;
}

void Connection::rollback() {
    if (!m_inTransaction || !m_dbc)
        return;
    m_inTransaction = false;
    // A rollback that did not happen leaves the transaction open, and autocommit would commit
    // it: the connection is reopened before its next unit of work instead, which discards it.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK)))
        m_broken = true;
    if (!m_broken)
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
}

qint64 Connection::serverThreadId() {
    return scalar(Statement(QStringLiteral("select connection_id()"))).toLongLong();
}

void Connection::cancelQuery(qint64 threadId) const {
    killQuery(m_connectionString, m_loginTimeout, threadId);
}

void Connection::armCancel() {
    const std::lock_guard lock(m_cancelMutex);
    m_cancelArmed = true;
    m_cancelled = false;
    m_commitUnderWay = false;
    m_cancelTarget = m_connectionString;
    m_cancelLoginTimeout = m_loginTimeout;
}

void Connection::disarmCancel() {
    const std::lock_guard lock(m_cancelMutex);
    m_cancelArmed = false;
    m_cancelled = false;
}

bool Connection::cancelRunning() {
    QString target;
    int loginTimeout = 0;
    {
        const std::lock_guard lock(m_cancelMutex);
        if (!m_cancelArmed || m_commitUnderWay)
            return false;
        m_cancelled = true;
        target = m_cancelTarget;
        loginTimeout = m_cancelLoginTimeout;
    }
    // From here on no COMMIT is sent, so the KILL cannot meet one. The session is the one
    // running now: the unit may have reopened the link since it started.
    try {
        killQuery(target, loginTimeout, m_sessionId.load());
    } catch (const DbError&) {
        // The server could not be reached a second time: the statement runs to its own end, and
        // the unit still does not commit.
    }
    return true;
}

void Connection::endCommitUnderWay() {
    const std::lock_guard lock(m_cancelMutex);
    m_commitUnderWay = false;
}

bool Connection::commitUnderWay() const {
    const std::lock_guard lock(m_cancelMutex);
    return m_commitUnderWay;
}

// ---------------------------------------------------------------- Transaction

namespace {

QString newToken() {
    // 128 random bits: no two units, on any workstation, ever share one.
    QString token;
    for (int i = 0; i < 4; ++i)
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16,
                                          QLatin1Char('0'));
    return token;
}

// On a cluster node a statement so prefixed first waits until the node has applied every write
// the cluster committed before it was sent (a causal read or write).
QString causal(int syncWaitKinds, const QString& sql) {
    return QStringLiteral("SET STATEMENT wsrep_sync_wait=%1 FOR ").arg(syncWaitKinds) + sql;
}
constexpr int kSyncWaitReads = 1;
constexpr int kSyncWaitInserts = 4;

} // namespace

Transaction::Transaction(Connection& connection, Isolation isolation)
    : m_connection(connection)
    , m_token(newToken())
    , m_uncaught(std::uncaught_exceptions()) {
    m_connection.beginTransaction();
    try {
        // Before the unit's first statement, on the link the unit runs on (autocommit is off, so
        // no transaction has begun yet).
        m_connection.useIsolation(isolation);
        // The token's insert is the unit's first statement: made causal, everything the unit
        // reads afterwards includes what other nodes committed before it began, so a stock-out
        // is not refused on a balance that another node has already raised.
        const QString insert =
            QStringLiteral("insert into v_my_commit_token(token,created) values(?,now())");
        m_connection.execute(Statement::of(
            m_connection.causalUnitStart() ? causal(kSyncWaitInserts, insert) : insert, m_token));
    } catch (const DbError& error) {
        m_connection.rollback();
        // The token's row is new, so the one wait it can time out on is the causal one, which a
        // node cut off from the majority cannot finish: that is said, not other clerks blamed.
        if (error.isConflict() && m_connection.causalUnitStart() &&
            !m_connection.clusterNodeAnswersForCluster())
            throw DbError(QStringLiteral("WSREP has not yet prepared node for application use"),
                          QStringLiteral("08S01"), 1047, error.statement());
        throw;
    } catch (...) {
        m_connection.rollback();
        throw;
    }
}

Transaction::~Transaction() {
    if (m_done)
        return;
    m_connection.rollback();
    if (std::uncaught_exceptions() == m_uncaught)
        m_connection.setUnitRefused(true);
}

void Transaction::commit() {
    m_done = true;
    ensureStillOneTransaction();
    // Whatever the outcome, it is settled when this returns.
    struct Settled {
        Connection& conn;
        ~Settled() { conn.endCommitUnderWay(); }
    } settled{m_connection};
    try {
        m_connection.commit();
    } catch (DbError& error) {
        // A cluster node that loses the majority while committing answers with an error of its
        // own (e.g. 1180, "Not connected to Primary Component") though the others may have
        // committed the unit: only a certification conflict is a sure refusal there.
        const bool inDoubt =
            error.isConnectionLost() || (m_connection.isClusterNode() && !error.isConflict());
        if (!inDoubt) {
            // The server refused the commit and rolled the unit back.
            error.setUnitOutcome(UnitOutcome::NotSaved);
            throw;
        }
        resolveLostCommit(error);
    }
}

void Transaction::ensureStillOneTransaction() {
    // A cluster node ends a local transaction whose lock a write from another node needs. When
    // that happens between two statements, a reply-less command (the driver's closing of a
    // prepared statement) can take the error, and the unit's later statements then run in a
    // new transaction without its lock. The unit's own token is visible only inside the unit's
    // transaction, so its absence proves the break. Sent as plain text (the token is our own
    // hex digits), nothing without a reply goes between this check and COMMIT.
    bool intact = false;
    try {
        intact = m_connection
                     .scalar(Statement(
                         QStringLiteral("select count(*) from v_my_commit_token where token='%1'")
                             .arg(m_token)))
                     .toLongLong() == 1;
    } catch (DbError& error) {
        m_connection.rollback();
        error.setUnitOutcome(UnitOutcome::NotSaved);
        throw;
    }
    if (!intact) {
        m_connection.rollback();
        DbError error(QStringLiteral("Deadlock found when trying to get lock; the server ended "
                                     "the transaction before it could commit"),
                      QStringLiteral("40001"), 1213);
        error.setUnitOutcome(UnitOutcome::NotSaved);
        throw error;
    }
}

void Transaction::resolveLostCommit(const DbError& lost) {
    auto outcome = [&lost](UnitOutcome unitOutcome) {
        DbError error(lost.description(), lost.sqlState(), lost.nativeError());
        error.setUnitOutcome(unitOutcome);
        return error;
    };
    const qint64 oldSession = m_connection.sessionId();
    bool stored = false;
    try {
        m_connection.reopen();
        // The old session may still be finishing the unit: end it, and read the token with a
        // lock, which waits until that unit is either committed or rolled back.
        try {
            m_connection.execute(
                Statement(QStringLiteral("KILL CONNECTION ") + QString::number(oldSession)));
        } catch (const DbError&) {
            // Already gone.
        }
        const QString lookup = QStringLiteral(
            "select count(*) from v_my_commit_token where token=? lock in share mode");
        if (m_connection.isClusterNode()) {
            // A node cut off while it committed can still call itself part of the cluster for a
            // moment after it thaws, having rolled back its copy that the others committed. Only
            // a node in the majority, through a causal read (which the majority must answer),
            // can say the unit is not stored.
            if (!m_connection.clusterNodeAnswersForCluster())
                throw outcome(UnitOutcome::Unknown);
            stored = m_connection.scalar(Statement::of(causal(kSyncWaitReads, lookup), m_token))
                         .toLongLong() == 1;
        } else {
            stored = m_connection.scalar(Statement::of(lookup, m_token)).toLongLong() == 1;
        }
    } catch (const DbError&) {
        throw outcome(UnitOutcome::Unknown);
    }
    if (!stored)
        throw outcome(UnitOutcome::NotSaved);
}

} // namespace data

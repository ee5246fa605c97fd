#include "queries/SearchRun.h"

#include "queries/QueryRules.h"

#include <chrono>
#include <exception>
#include <utility>

namespace queries {

namespace {

// What a stopped run reports, the server's own words for an interrupted statement.
data::DbError stoppedError() {
    return data::DbError(QStringLiteral("Query execution was interrupted"), QStringLiteral("70100"),
                         1317);
}

} // namespace

SearchRun::SearchRun(const data::Connection::LinkSettings& link, data::Statement firstRows,
                     data::Statement statement, int screenRows, std::function<void()> news)
    : m_link(link)
    , m_firstRowsStatement(std::move(firstRows))
    , m_statement(std::move(statement))
    , m_screenRows(screenRows)
    , m_news(std::move(news)) {}

SearchRun::~SearchRun() {
    if (!m_worker.joinable())
        return;
    stop();
    m_worker.join();
}

void SearchRun::start() {
    m_worker = std::thread([this] { work(); });
}

void SearchRun::stop() {
    // Set before the cancel: a worker that arms its link after this sees the flag instead.
    if (m_stopAsked.exchange(true))
        return;
    m_conn.cancelRunning();
}

void SearchRun::work() {
    std::unique_ptr<data::Recordset> all;
    std::optional<data::DbError> failure;
    try {
        m_conn.openLike(m_link);
        m_conn.armCancel();
        if (m_stopAsked.load())
            throw stoppedError();
        // One snapshot for both reads: the first screen is the start of the whole result.
        m_conn.beginTransaction();
        if (!m_firstRowsStatement.isEmpty()) {
            data::Recordset first = runSearch(m_conn, m_firstRowsStatement);
            if (first.recordCount() < m_screenRows) {
                all = std::make_unique<data::Recordset>(std::move(first));
            } else {
                {
                    const std::lock_guard lock(m_mutex);
                    m_firstRows = std::make_unique<data::Recordset>(std::move(first));
                    m_firstRowsCame = true;
                }
                m_changed.notify_all();
                m_news();
                if (m_beforeRest)
                    m_beforeRest();
                // A stop between the two reads finds no statement to interrupt.
                if (m_stopAsked.load())
                    throw stoppedError();
            }
        }
        if (!all)
            all = std::make_unique<data::Recordset>(runSearch(m_conn, m_statement));
        m_conn.rollback();
    } catch (const data::DbError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = data::DbError(QString::fromLocal8Bit(error.what()));
    }
    m_conn.disarmCancel();
    // The link was the search's alone: whatever it holds goes with it.
    m_conn.close();
    // Stopped is stopped, even when the rows came in meanwhile: the window keeps what it had.
    if (m_stopAsked.load()) {
        all.reset();
        failure = stoppedError();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_allRows = std::move(all);
        m_failure = std::move(failure);
        m_finished = true;
    }
    m_changed.notify_all();
    m_news();
}

bool SearchRun::waitForFirstRows(int ms) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                              [this] { return m_firstRowsCame || m_finished; });
}

bool SearchRun::finished() const {
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

std::unique_ptr<data::Recordset> SearchRun::takeFirstRows() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_firstRows);
}

std::unique_ptr<data::Recordset> SearchRun::takeAllRows() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_allRows);
}

std::optional<data::DbError> SearchRun::failure() const {
    const std::lock_guard lock(m_mutex);
    return m_finished ? m_failure : std::nullopt;
}

} // namespace queries

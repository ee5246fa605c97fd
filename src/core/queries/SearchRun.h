#pragma once

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/Statement.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace queries {

// A query window's search, read on a link of its own on a worker thread, so that the window and
// the session's connection stay free while a large result comes in. It first reads one screen of
// rows (the statement limited to `screenRows`), then, unless that was already everything, the
// whole result; both reads see the same snapshot, so the first screen is the start of the whole.
//
// Owned by one thread (the window's): it takes the results and may stop the run. `news` is
// called on the worker thread each time something new can be taken (first rows, the end).
class SearchRun {
public:
    // `firstRows` reads the first screen (at most `screenRows` rows) of what `statement` reads;
    // empty: the run reads `statement` alone.
    SearchRun(const data::Connection::LinkSettings& link, data::Statement firstRows,
              data::Statement statement, int screenRows, std::function<void()> news);
    // Stops the run and waits for the worker.
    ~SearchRun();
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Starts the worker.
    void start();
    // Asks the worker to stop: the statement running on the server is interrupted and nothing
    // more is read. Safe to call more than once.
    void stop();
    bool stopAsked() const { return m_stopAsked.load(); }

    // Waits up to `ms` until the first screen or the end is in; true when one of them is.
    bool waitForFirstRows(int ms);
    // The worker has ended (all rows in, failed or stopped).
    bool finished() const;
    // The first screen when more rows follow; null before it came and once taken.
    std::unique_ptr<data::Recordset> takeFirstRows();
    // Every row, once the run has ended well; null otherwise and once taken.
    std::unique_ptr<data::Recordset> takeAllRows();
    // Why the run failed, once it has ended; nothing when it ended well. A stopped run counts as
    // failed with the server's "interrupted" error.
    std::optional<data::DbError> failure() const;

    // Test hook, set before start(): runs on the worker after the first screen was handed over
    // and before the rest is read, so a test can hold the rest back.
    void setBeforeRest(std::function<void()> hook) { m_beforeRest = std::move(hook); }

private:
    void work();

    data::Connection::LinkSettings m_link;
    data::Statement m_firstRowsStatement;
    data::Statement m_statement;
    int m_screenRows;
    std::function<void()> m_news;
    std::function<void()> m_beforeRest;

    data::Connection m_conn; // used by the worker only, but for stopping
    std::atomic<bool> m_stopAsked{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unique_ptr<data::Recordset> m_firstRows;
    std::unique_ptr<data::Recordset> m_allRows;
    std::optional<data::DbError> m_failure;
    bool m_firstRowsCame = false;
    bool m_finished = false;

    std::thread m_worker;
};

} // namespace queries

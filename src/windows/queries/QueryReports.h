#pragma once

#include "data/Connection.h"
#include "data/Statement.h"
#include "report/Report.h"

#include <functional>

class QWidget;

namespace core {
class Session;
}

namespace report {
class ReportPreview;
}

namespace queries {

// The printed report of each query window.
enum class QueryReportKind {
    DrJc,          // stock status
    Drhz,          // movement totals
    Drinfo,        // part catalogue
    Drzpd,         // money totals
    Drkmx,         // movement list
    Drmpd,         // money list
    DrLedgerCheck, // ledger self-check findings
    DrAudit,       // audit lines
};

// Reads a statement's rows; the query windows pass one that shows their busy indicator.
using RowReader = std::function<data::Recordset(const data::Statement&)>;

// A query window's report: title, column headings, one detail band per row bound by column
// name, a count line at the end, and the date of printing and page numbers at the foot of each
// page. It does not take the window's grid: it runs the window's last statement again when it is
// initialised, in that statement's order, or part by part where the statement (grouped totals)
// states no order.
class QueryReport final : public report::Report {
public:
    explicit QueryReport(QueryReportKind kind);

    QueryReportKind kind() const { return m_kind; }

    // Runs `lastSql` (statement and bound values) and binds its rows. A statement that fails
    // leaves the report empty with a line saying the data could not be read; it never shows a
    // message box and never prints a partial list. Without a reader the rows are read on `conn`;
    // what the reader throws besides DbError passes on.
    void DataReport_Initialize(data::Connection& conn, const data::Statement& lastSql,
                               const RowReader& read = {});
    bool readFailed() const { return m_readFailed; }

private:
    // The sum of a money column over every row read, with two decimals.
    QString columnTotal(const QString& column) const;

    QueryReportKind m_kind;
    bool m_readFailed = false;
};

// The report's name as the windows know it ("Drhz" …).
QString reportNameOf(QueryReportKind kind);
// The report a query window prints, by the window's name; false for a window without one.
bool reportOfWindow(const QString& windowName, QueryReportKind& kind);

// Creates the report, runs the statement and shows it in a preview (not modal) that closes with
// `owner`. An open preview of the same report is replaced, so every press reads afresh.
report::ReportPreview* showQueryReport(QueryReportKind kind, const core::Session& session,
                                       const data::Statement& lastSql, QWidget* owner,
                                       const RowReader& read = {});

} // namespace queries

/*
 * Runs Connection, Recordset, Transaction and DbError against a live database, one aspect per
 * test. The database is reset once for the suite. Each test then gets a newly opened connection
 * with tb_part and tb_store emptied, so row counts start at zero. The cases cover text that must
 * survive bound parameters unchanged, server warnings and errors turned into DbError, rollback of
 * unfinished units, cursor and field access, client-side filter and sort, reconnecting after a
 * dropped link, login errors that hide the password, and a commit that fails.
 */
#include "CoreSupport.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QDateTime>

#include <sql.h>
#include <sqlext.h>

using data::Connection;
using data::DbError;
using data::Filter;
using data::Recordset;
using data::Statement;

namespace {

class DataLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::resetDatabase(); }
    void SetUp() override {
        conn.open(testsupport::connectionString());
        conn.execute(Statement(QStringLiteral("delete from tb_part")));
        conn.execute(Statement(QStringLiteral("delete from tb_store")));
    }

    // Values go through bound parameters, each ? filled in order by Statement::of, so quotes in a
    // part number reach the table as data. status, indate, filler and location are fixed.
    void addPart(const QString& partNo, const QString& name, int safety) {
        conn.execute(Statement::of(
            QStringLiteral(
                "insert into tb_part(part_no,part_name,safety_num,location,status,indate,"
                "filler) values(?,?,?,?,'Y','2026-12-01 08:00','admin')"),
            partNo, name, safety, QStringLiteral("A-01")));
    }

    Connection conn;
};

TEST_F(DataLayerTest, TextRoundTripsExactlyThroughBoundParametersAndFetch) {
    // The samples carry quotes, backslashes, % and _, and characters outside the basic plane. Any
    // escaping or cut would show as a mismatch on read-back.
    const QStringList samples{
        QStringLiteral("这高给进四付变盘站招"),
        QStringLiteral("调整原因：盘点差异"),
        QStringLiteral("O'Brien \\n 100% _x_ \\' ;--"),
        QStringLiteral("emoji 📦🔧 and 繁體中文"),
        QString(),
    };
    for (int i = 0; i < samples.size(); ++i) {
        conn.execute(Statement::of(QStringLiteral("insert into tb_part(part_no,part_name,location) "
                                                  "values(?,?,?)"),
                                   QStringLiteral("RT%1").arg(i), samples[i], samples[i]));
    }
    Recordset rows = conn.query(Statement(QStringLiteral(
        "select part_no, part_name from tb_part where part_no like 'RT%' order by part_no")));
    // Part numbers RT0…RT4 sort in the same order as the sample indexes, so row i pairs with
    // samples[i].
    ASSERT_EQ(rows.recordCount(), samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        rows.moveTo(i);
        // The column is named in upper case while the query wrote part_name, so name lookup
        // ignores letter case.
        EXPECT_EQ(rows.text(QStringLiteral("PART_NAME")), samples[i]) << i;
    }
    // The bound value finds its row again by equality: no stray bytes were stored.
    for (const QString& sample : samples) {
        EXPECT_EQ(conn
                      .scalar(Statement::of(
                          QStringLiteral("select count(*) from tb_part where part_name=?"), sample))
                      .toInt(),
                  1)
            << sample.toStdString();
    }
}

TEST_F(DataLayerTest, ServerWarningsAndErrorsFailLoudly) {
    // Even on a server configured leniently, a value cut to fit its column must not pass.
    testsupport::adminSql(QStringLiteral("SET GLOBAL sql_mode=''"));
    Connection lenient;
    lenient.open(testsupport::connectionString());
    testsupport::adminSql(
        QStringLiteral("SET GLOBAL sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                       "NO_ENGINE_SUBSTITUTION'"));
    const QString tooLong(60, QLatin1Char('X'));
    EXPECT_THROW(lenient.execute(Statement::of(
                     QStringLiteral("insert into tb_part(part_no,part_name) values(?,?)"), tooLong,
                     QStringLiteral("n"))),
                 DbError);
    // '12abc' into a numeric column only warns under the empty mode. The connection must still
    // raise it as a DbError.
    EXPECT_THROW(lenient.execute(Statement::of(
                     QStringLiteral("insert into tb_part(part_no,safety_num) values(?,?)"),
                     QStringLiteral("N1"), QStringLiteral("12abc"))),
                 DbError);
    try {
        conn.execute(
            Statement::of(QStringLiteral("insert into tb_part(part_no,part_name) values(?,?)"),
                          tooLong, QStringLiteral("n")));
        FAIL() << "too long a value was accepted";
    } catch (const DbError& error) {
        // 1406 is the server's error for data too long for a column.
        EXPECT_EQ(error.nativeError(), 1406);
        EXPECT_TRUE(error.description().contains(QStringLiteral("part_no"))) << error.what();
    }
    addPart(QStringLiteral("DUP"), QStringLiteral("a"), 1);
    try {
        addPart(QStringLiteral("DUP"), QStringLiteral("b"), 1);
        FAIL() << "duplicate key accepted";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.isDuplicateKey());
    }
}

TEST_F(DataLayerTest, TransactionThatFailsMidwayLeavesNothing) {
    try {
        data::Transaction unit(conn);
        addPart(QStringLiteral("T1"), QStringLiteral("first"), 1);
        // The throw leaves the scope before commit, and the Transaction rolls back the first
        // insert as well.
        addPart(QStringLiteral("T1"), QStringLiteral("again"), 1); // duplicate: fails
        unit.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select count(*) from tb_part"))).toInt(), 0);
    {
        data::Transaction unit(conn);
        addPart(QStringLiteral("T2"), QStringLiteral("kept"), 1);
        unit.commit();
    }
    EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select count(*) from tb_part"))).toInt(), 1);
    // After a commit the connection is back in autocommit, with no transaction left open.
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(DataLayerTest, RecordsetCursorFieldsAndTypes) {
    addPart(QStringLiteral("P1"), QStringLiteral("轴承"), 5);
    conn.execute(Statement(QStringLiteral(
        "insert into tb_store(part_no,t_date,staff,actions,min_qty,balance,local_price,local_money,"
        "fill_date,isbalance) values('P1','2026-12-01 08:05:00','admin',1,10,10,2.50,25.00,"
        "'2026-12-01 08:05:00','Y')")));
    Recordset rows = conn.query(Statement(QStringLiteral(
        "select a.part_no as Part_No, b.part_name, a.min_qty, a.local_money, a.t_date, a.aj_rsn "
        "from tb_store a, tb_part b where a.part_no=b.part_no")));
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_FALSE(rows.bof());
    // The alias Part_No is found as part_no.
    EXPECT_EQ(rows.field(QStringLiteral("part_no")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(rows.field(QStringLiteral("MIN_QTY")).toInt(), 10);
    // A decimal column reads as text with its scale, 25.00 rather than 25.
    EXPECT_EQ(rows.field(QStringLiteral("local_money")).toString(), QStringLiteral("25.00"));
    EXPECT_EQ(rows.field(QStringLiteral("t_date")).toDateTime(),
              QDateTime(QDate(2026, 12, 1), QTime(8, 5)));
    EXPECT_TRUE(rows.field(QStringLiteral("aj_rsn")).isNull());
    // An unknown column throws rather than returning an empty value.
    EXPECT_THROW(rows.field(QStringLiteral("no_such_column")), DbError);
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    // At eof there is no current row, so field() throws.
    EXPECT_THROW(rows.field(QStringLiteral("part_no")), DbError);
    // movePrevious from eof returns to the last row.
    rows.movePrevious();
    EXPECT_FALSE(rows.eof());

    Recordset none = conn.query(Statement(QStringLiteral("select * from tb_part where 1=0")));
    EXPECT_EQ(none.recordCount(), 0);
    // An empty result is at bof and eof at once.
    EXPECT_TRUE(none.bof());
    EXPECT_TRUE(none.eof());
}

TEST_F(DataLayerTest, ClientSideFilterAndSortTreatValuesAsData) {
    const QList<std::pair<QString, int>> parts{{QStringLiteral("B-2"), 3},
                                               {QStringLiteral("a-1"), 7},
                                               {QStringLiteral("O'Ring"), 5},
                                               {QStringLiteral("C-3"), 7}};
    for (const auto& [partNo, safety] : parts)
        addPart(partNo, QStringLiteral("n"), safety);
    Recordset rows =
        conn.query(Statement(QStringLiteral("select part_no, safety_num from tb_part")));
    EXPECT_EQ(rows.recordCount(), 4);

    struct Case {
        Filter filter;
        QStringList expected; // in part-number order
    };
    using Op = data::FilterCondition::Op;
    const QList<Case> cases{
        {Filter::equals(QStringLiteral("part_no"), QStringLiteral("A-1")), {QStringLiteral("a-1")}},
        {Filter::equals(QStringLiteral("part_no"), QStringLiteral("O'Ring")),
         {QStringLiteral("O'Ring")}},
        {Filter::equals(QStringLiteral("part_no"), QStringLiteral("x' or '1'='1")), {}},
        {Filter::equals(QStringLiteral("safety_num"), 7),
         {QStringLiteral("a-1"), QStringLiteral("C-3")}},
        {Filter::equals(QStringLiteral("part_no"), QStringLiteral("B-2")) ||
             Filter::compare(QStringLiteral("safety_num"), Op::Greater, 6),
         {QStringLiteral("a-1"), QStringLiteral("B-2"), QStringLiteral("C-3")}},
        {Filter::compare(QStringLiteral("safety_num"), Op::Less, 6) &&
             Filter::compare(QStringLiteral("part_no"), Op::NotEqual, QStringLiteral("B-2")),
         {QStringLiteral("O'Ring")}},
    };
    // Ascending part-number order puts a-1 before B-2, so sorting ignores letter case as well.
    rows.setSort({{QStringLiteral("part_no"), false}});
    for (const Case& c : cases) {
        rows.setFilter(c.filter);
        QStringList got;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext())
            got << rows.text(QStringLiteral("part_no"));
        EXPECT_EQ(got, c.expected);
        // recordCount counts only the rows that pass the filter.
        EXPECT_EQ(rows.recordCount(), c.expected.size());
    }
    rows.clearFilter();
    // Descending safety first: 7 gives a-1 and C-3 (by part number), then 5 gives O'Ring, then 3
    // gives B-2.
    rows.setSort({{QStringLiteral("safety_num"), true}, {QStringLiteral("part_no"), false}});
    QStringList order;
    for (int i = 0; i < rows.recordCount(); ++i)
        order << rows.displayText(i, 0);
    EXPECT_EQ(order, (QStringList{QStringLiteral("a-1"), QStringLiteral("C-3"),
                                  QStringLiteral("O'Ring"), QStringLiteral("B-2")}));
}

TEST_F(DataLayerTest, DecimalColumnsSortByValueNotByText) {
    // As text the values would sort -3.00, 10.00, 100.25, 9.50. By value they go -3, 9.5, 10,
    // 100.25, with null first when ascending and last when descending.
    Recordset rows = conn.query(Statement(QStringLiteral(
        "select cast(v as decimal(18,2)) as money from (select '10.00' as v union all select "
        "'9.50' "
        "union all select null union all select '100.25' union all select '-3.00') t")));
    ASSERT_EQ(rows.columnKind(0), data::ColumnKind::Decimal);
    for (bool descending : {false, true}) {
        rows.setSort({{QStringLiteral("money"), descending}});
        QStringList order;
        for (int i = 0; i < rows.recordCount(); ++i)
            order << rows.displayText(i, 0);
        QStringList expected{QString(), QStringLiteral("-3.00"), QStringLiteral("9.50"),
                             QStringLiteral("10.00"), QStringLiteral("100.25")};
        if (descending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(order, expected);
    }
}

TEST_F(DataLayerTest, DroppedConnectionFailsThenReconnectsBetweenUnitsOfWork) {
    const qint64 id = conn.serverThreadId();
    // The server ends this connection's own thread, so the link dies under it.
    testsupport::adminSql(QStringLiteral("KILL %1").arg(id));
    try {
        // The failing call reports the lost link instead of retrying silently. Only the next call
        // reconnects, and it gets a new server thread id.
        conn.execute(Statement(QStringLiteral("select 1")));
        FAIL() << "a killed connection answered";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.isConnectionLost()) << error.what();
    }
    EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select 41+1"))).toInt(), 42);
    EXPECT_NE(conn.serverThreadId(), id);
}

TEST_F(DataLayerTest, FailedLoginNeverShowsThePassword) {
    const QString secret = QStringLiteral("NotThePassword;x=1");
    Connection other;
    try {
        other.open(Connection::connectionString(qEnvironmentVariable("KORVANE_TEST_DSN"),
                                                qEnvironmentVariable("KORVANE_TEST_SERVER"),
                                                qEnvironmentVariable("KORVANE_TEST_UID"), secret));
        FAIL() << "a wrong password was accepted";
    } catch (const DbError& error) {
        // The error text must not contain the secret anywhere; 1045 is the server's access-denied
        // error.
        EXPECT_FALSE(error.description().contains(secret));
        EXPECT_EQ(error.nativeError(), 1045) << error.what();
    }
}

TEST_F(DataLayerTest, ACommitThatFailsLeavesNothingOfItsUnitBehind) {
    // The driver manager refuses COMMIT while a statement of the connection still waits for
    // data: the commit fails on a live link with the transaction still open on the server.
    const auto dbc = static_cast<SQLHDBC>(conn.nativeHandle());
    SQLHSTMT waiting = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &waiting)));
    // SQL_DATA_AT_EXEC promises the parameter later through SQLPutData, which never comes. The
    // statement stays waiting, and the driver manager refuses COMMIT with HY010 (function sequence
    // error).
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    SQLBindParameter(waiting, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr, 0,
                     &atExecution);
    try {
        data::Transaction unit(conn);
        addPart(QStringLiteral("C1"), QStringLiteral("not committed"), 1);
        SQLCHAR sql[] = "select ?";
        ASSERT_EQ(SQLExecDirect(waiting, sql, SQL_NTS), SQL_NEED_DATA);
        unit.commit();
        FAIL() << "the commit succeeded";
    } catch (const DbError& error) {
        EXPECT_EQ(error.sqlState(), QStringLiteral("HY010")) << error.what();
    }
    // Cancelling ends the wait for data before the handle is freed.
    SQLCancel(waiting);
    SQLFreeHandle(SQL_HANDLE_STMT, waiting);
    // The failed commit still ends the unit: C1 is gone and no transaction stays open.
    EXPECT_FALSE(conn.inTransaction());

    // The next unit of work commits only its own rows.
    {
        data::Transaction unit(conn);
        addPart(QStringLiteral("C2"), QStringLiteral("committed"), 1);
        unit.commit();
    }
    // Outside any unit the insert autocommits. Only C2 and C3 remain, so nothing of C1 slipped
    // into a later commit.
    addPart(QStringLiteral("C3"), QStringLiteral("autocommitted"), 1);
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select part_no from tb_part order by part_no"))
                  .toStdString(),
              "C2\nC3");
}

} // namespace

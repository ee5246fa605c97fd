#include "CoreSupport.h"

#include "data/Connection.h"

using data::Filter;
using data::Recordset;
using data::Statement;
using Op = data::FilterCondition::Op;

namespace {

// A large result is stored compactly (text end offsets, null marks only where a column has nulls);
// every cell must still read as fetched and a change to one row must reach that row alone.
class RecordsetStorageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::resetDatabase(); }
    void SetUp() override {
        conn.open(testsupport::connectionString());
        conn.execute(Statement(QStringLiteral("delete from tb_part")));
        conn.execute(Statement(QStringLiteral(
            "insert into tb_part(part_no,part_name,location) select concat('S',lpad(seq,5,'0')),"
            " elt(1+seq mod 3,'深沟球轴承','骨架油封',''), if(seq mod 7=0,null,concat('L',seq mod "
            "11))"
            " from seq_1_to_3000")));
    }
    data::Connection conn;
};

TEST_F(RecordsetStorageTest, RepeatedValuesReadBack) {
    Recordset rows = conn.query(Statement(
        QStringLiteral("select part_no,part_name,location from tb_part order by part_no")));
    ASSERT_EQ(rows.recordCount(), 3000);
    const QStringList names{QStringLiteral("深沟球轴承"), QStringLiteral("骨架油封"), QString()};
    for (int row = 0; row < 3000; ++row) {
        const int seq = row + 1;
        ASSERT_EQ(rows.displayText(row, 0),
                  QStringLiteral("S%1").arg(seq, 5, 10, QLatin1Char('0')));
        ASSERT_EQ(rows.displayText(row, 1), names[seq % 3]) << row;
        ASSERT_EQ(rows.isNull(row, 2), seq % 7 == 0) << row;
        if (seq % 7 != 0) {
            ASSERT_EQ(rows.displayText(row, 2), QStringLiteral("L%1").arg(seq % 11)) << row;
        }
    }
}

// seq = 1..3000, signed so that expressions over it may go below zero.
const QString kSignedSeq =
    QStringLiteral("(select cast(seq as signed) as seq from seq_1_to_3000) numbers");

// A column is packed when the fill ends (integers and dates as offsets of the fewest bytes,
// repeated texts as dictionary codes): every cell must read back as the server shows it, at the
// limits of each width, with negative and int64 extreme values and with nulls.
TEST_F(RecordsetStorageTest, PackedColumnsReadBackAtEveryWidth) {
    struct Case {
        const char* expression; // over seq = 1..3000
        int width;              // bytes per packed row (8: left plain)
        bool dictionary;
    };
    const Case cases[] = {
        {"42", 0, false},
        {"if(seq > 0, null, seq)", 0, false},
        {"-9223372036854775807 - 1 + seq mod 256", 1, false},
        {"9223372036854775807 - seq mod 257", 2, false},
        {"if(seq mod 2, -9223372036854775807 - 1, 9223372036854775807)", 1, false},
        {"case seq mod 3 when 0 then -9223372036854775807 - 1 when 1 then 0"
         " else 9223372036854775807 end",
         8, false},
        {"if(seq mod 3 = 0, null, seq * 1000 - 1500000)", 2, false},
        {"if(seq mod 3 = 0, null, seq * seq - 70000)", 4, false},
        {"cast(seq mod 2 * 4294967295 - seq mod 3 as signed)", 8, false},
        {"date('2026-01-01') + interval seq mod 1000 day", 2, false},
        {"if(seq mod 5 = 0, null, timestamp('2026-03-01 23:59:59') + interval seq * 37 second)", 4,
         false},
        {"elt(1 + seq mod 3, '深沟球轴承', '骨架油封', '')", 1, true},
        {"if(seq mod 4 = 0, null, '调整原因：盘点差异')", 1, true},
        {"'Y'", 0, true},
        {"concat('K', seq mod 257)", 2, true},
        {"cast(seq mod 2 * 12.5 - 3 as decimal(18,2))", 1, true},
        {"concat('RK2026-', seq)", 8, false},
    };
    for (const Case& c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        Recordset rows = conn.query(Statement(
            QStringLiteral("select %1 as v, cast(%1 as char) as shown from %2 order by seq")
                .arg(expression, kSignedSeq)));
        ASSERT_EQ(rows.recordCount(), 3000) << c.expression;
        const Recordset::Column& packed = rows.columnsForFill()[0];
        EXPECT_EQ(packed.packedWidth(), c.width) << c.expression;
        EXPECT_EQ(packed.isDictionary(), c.dictionary) << c.expression;
        const bool integers = rows.columnKind(0) == data::ColumnKind::Integer;
        for (int row = 0; row < 3000; ++row) {
            ASSERT_EQ(rows.isNull(row, 0), rows.isNull(row, 1)) << c.expression << " row " << row;
            ASSERT_EQ(rows.displayText(row, 0), rows.displayText(row, 1))
                << c.expression << " row " << row;
            if (integers && !rows.isNull(row, 0)) {
                ASSERT_EQ(rows.integerAt(row, 0), rows.displayText(row, 1).toLongLong())
                    << c.expression << " row " << row;
            }
        }
    }
}

// Sorting and filtering a packed column give the rows the server gives for the same order and
// condition (ties keep their fetched order, nulls sort first, letter case is ignored).
TEST_F(RecordsetStorageTest, SortAndFilterOnPackedColumnsMatchTheServer) {
    struct Case {
        const char* expression;
        bool descending;
        Filter filter;
        const char* where;
    };
    const char* const letters = "elt(1 + seq mod 5, 'b', 'A', 'a', 'B', null)";
    const char* const signedNumbers = "if(seq mod 7 = 0, null, seq mod 11 - 5)";
    const char* const prices = "cast(seq mod 4 * 2.5 as decimal(18,2))";
    const char* const days = "if(seq mod 6 = 0, null, date('2026-01-01') + interval seq mod 9 day)";
    const Case cases[] = {
        {letters, false, Filter(), "true"},
        {letters, true, Filter::equals(QStringLiteral("v"), QStringLiteral("a")), "v = 'a'"},
        {letters, false, Filter::compare(QStringLiteral("v"), Op::Greater, QStringLiteral("A")),
         "v > 'A'"},
        {letters, false, Filter::equals(QStringLiteral("v"), QVariant()), "v is null"},
        {signedNumbers, false, Filter(), "true"},
        {signedNumbers, true, Filter::compare(QStringLiteral("v"), Op::Less, 0), "v < 0"},
        {prices, true, Filter::compare(QStringLiteral("v"), Op::GreaterEqual, 5), "v >= 5"},
        {prices, false, Filter::equals(QStringLiteral("v"), QStringLiteral("2.50")), "v = 2.5"},
        {days, false,
         Filter::compare(QStringLiteral("v"), Op::LessEqual, QDate(2026, 1, 5)) ||
             Filter::equals(QStringLiteral("v"), QVariant()),
         "v <= '2026-01-05' or v is null"},
    };
    for (const Case& c : cases) {
        const QString source =
            QStringLiteral("(select seq, %1 as v from %2) t").arg(c.expression, kSignedSeq);
        Recordset rows =
            conn.query(Statement(QStringLiteral("select seq, v from %1 order by seq").arg(source)));
        rows.setFilter(c.filter);
        rows.setSort({{QStringLiteral("v"), c.descending}});
        const Recordset expected =
            conn.query(Statement(QStringLiteral("select seq from %1 where %2 order by v %3, seq")
                                     .arg(source, QString::fromUtf8(c.where),
                                          c.descending ? QStringLiteral("desc") : QString())));
        ASSERT_EQ(rows.recordCount(), expected.recordCount()) << c.expression << " " << c.where;
        for (int row = 0; row < rows.recordCount(); ++row) {
            ASSERT_EQ(rows.integerAt(row, 0), expected.integerAt(row, 0))
                << c.expression << " " << c.where << " row " << row;
        }
    }
}

} // namespace

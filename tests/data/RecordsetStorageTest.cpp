#include "CoreSupport.h"

#include "data/Connection.h"

using data::Recordset;
using data::Statement;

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

} // namespace

// Numbers read the same on a decimal-comma workstation as in the C locale. QApplication hands the
// workstation's locale to the C library, so any parsing or printing that follows it would post
// "12.5" as 12, sort decimals wrongly and export them cut. Tests otherwise run in the C locale.
#include "LedgerWindowFixture.h"

#include "data/Recordset.h"
#include "ledger/FrmPtIN.h"
#include "queries/ExportToExcel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <functional>
#include <string>

using namespace ledgertest;

namespace {

constexpr char kDecimalComma[] = "de_DE.UTF-8";

// Runs `work` with the whole process in the decimal-comma locale, then puts the old one back.
// A missing locale is a failure: scripts/lib.sh generates it.
void underDecimalComma(const std::function<void()>& work) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const auto restore = qScopeGuard([&saved] { std::setlocale(LC_ALL, saved.c_str()); });
    ASSERT_NE(std::setlocale(LC_ALL, kDecimalComma), nullptr)
        << kDecimalComma << " is not installed (scripts/lib.sh generates it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    work();
}

// Decimals out of order (v), and the same values as doubles (d).
const QString kDecimals =
    QStringLiteral("select v, v * 1e0 as d from (select 12.9 as v union all select 12.1 union all "
                   "select -1.75 union all select 2.5 union all select 1000.05) t");

} // namespace

class DecimalCommaTest : public LedgerWindowTest {
protected:
    // Stock-in of typed texts through the window; what it showed and the row it wrote.
    QStringList stockIn(const QString& partNo) {
        auto* w = open<ledger::FrmPtIN>();
        w->Combo1->setEditText(partNo);
        w->Combo1_KeyUp(Qt::Key_Return, 0);
        w->Combo1->hidePopup();
        w->txtQty->setText(QStringLiteral("2"));
        w->txtRefNo->setText(QStringLiteral("R-1"));
        w->Combo3->setCurrentText(QStringLiteral("欧元"));
        w->txtPrice->setText(QStringLiteral("12.5"));
        QStringList seen{w->txtTotal->text(), w->txtRate->text(), w->txtLocalPrice->text(),
                         w->txtLocalTotal->text()};
        dialogs.clear();
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
        seen << dialogs.texts();
        seen << lastRow(partNo, QStringLiteral("min_qty,balance,ori_price,ori_bz_rate,"
                                               "local_price,local_money"));
        return seen;
    }
};

TEST_F(DecimalCommaTest, StockInStoresWhatWasTypedWithAPoint) {
    testsupport::adminSql(
        QStringLiteral("insert into tb_exchg values(3,'欧元',7.85,'2026-01-01','N','Y','admin')"));
    addPart(QStringLiteral("P-C"));
    addPart(QStringLiteral("P-COMMA"));
    const QStringList expected{
        QStringLiteral("25.00"),      QStringLiteral("7.85"),
        QStringLiteral("1.59"),       QStringLiteral("3.18"),
        QStringLiteral("操作成功！"), QStringLiteral("2\t2\t12.5000\t7.850000\t1.59\t3.18")};
    EXPECT_EQ(stockIn(QStringLiteral("P-C")), expected);
    underDecimalComma([&] { EXPECT_EQ(stockIn(QStringLiteral("P-COMMA")), expected); });
}

TEST_F(DecimalCommaTest, DataLayerSortsComparesAndBindsDecimalsByValue) {
    underDecimalComma([&] {
        data::Recordset rs = session.db().query(data::Statement(kDecimals));
        ASSERT_EQ(rs.columnKind(0), data::ColumnKind::Decimal);
        rs.setSort({{QStringLiteral("v"), false}});
        QStringList order;
        for (int row = 0; row < rs.recordCount(); ++row)
            order << rs.displayText(row, 0);
        EXPECT_EQ(order, (QStringList{"-1.75", "2.50", "12.10", "12.90", "1000.05"}));
        EXPECT_EQ(rs.doubleAt(2, 0), 12.1);

        rs.setFilter(data::Filter::compare(QStringLiteral("v"), data::FilterCondition::Op::Greater,
                                           QStringLiteral("12.5")));
        ASSERT_EQ(rs.recordCount(), 2);
        EXPECT_EQ(rs.displayText(0, 0), QStringLiteral("12.90"));

        // A bound double reaches the server as the same number.
        EXPECT_EQ(session.db().scalar(data::Statement::of(
                      QStringLiteral("select cast(? as decimal(8,3))"), 12.125)),
                  QVariant(QStringLiteral("12.125")));
    });
}

TEST_F(DecimalCommaTest, ExportWritesDecimalCellsWithTheirFractions) {
    QTemporaryDir tempRoot;
    ASSERT_TRUE(tempRoot.isValid());
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tempRoot.path().toUtf8());
    underDecimalComma([&] {
        const data::Recordset rs = session.db().query(data::Statement(kDecimals));
        ASSERT_EQ(rs.columnKind(1), data::ColumnKind::Double);
        ASSERT_TRUE(queries::ExportToExcel(nullptr, rs, {QStringLiteral("v"), QStringLiteral("d")},
                                           QStringLiteral("locale")));
    });
    qputenv("TMPDIR", savedTmp);
    ASSERT_EQ(launches.opened.size(), 1);

    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), launches.opened[0],
                                          QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    QStringList decimals;
    QStringList doubles;
    static const QRegularExpression cell(QStringLiteral(R"(<c r="([AB])\d+"[^>]*><v>([^<]*)</v>)"));
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        (match.captured(1) == u"A" ? decimals : doubles) << match.captured(2);
    }
    const QStringList values{"12.9", "12.1", "-1.75", "2.5", "1000.05"};
    EXPECT_EQ(decimals, values) << sheet.toStdString();
    EXPECT_EQ(doubles, values) << sheet.toStdString();
}

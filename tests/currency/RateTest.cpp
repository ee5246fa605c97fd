// The exchange-rate window: local currency, adding and changing rates, the revaluation.
#include "TestSupport.h"

#include "currency/CurrencyWindows.h"
#include "currency/FrmSettingRate.h"
#include "currency/Rates.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "session/Session.h"
#include "ui/WorkWindows.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace {

// Fixture for the rate window. Each test builds a fresh window on the fixture's session, and
// m_loaded keeps what Form_Load returned so the test can assert it after open().
class RateTest : public testsupport::DbTest {
protected:
    // Form_Load runs before the window is handed back, so every check sees a window already filled
    // from tb_exchg. A failed load shows only in m_loaded; the window is still returned.
    std::unique_ptr<currency::FrmSettingRate> open() {
        auto window = std::make_unique<currency::FrmSettingRate>(session);
        m_loaded = window->Form_Load();
        return window;
    }
    // Dumps tb_exchg in id order as one text through the administrator's connection, so a test can
    // compare the whole table before and after, or take its last line as the newest row.
    static QString exchg() {
        return testsupport::adminSql(QStringLiteral(
            "select id,cur_name,rate,adj_date,islocal,isvalid,users from tb_exchg order by id"));
    }
    // Overwritten by each open(), so after a second open it no longer describes the first window.
    bool m_loaded = false;
};

TEST_F(RateTest, ShowsTheLocalCurrencyAndStepsThroughTheValidRates) {
    auto w = open();
    ASSERT_TRUE(m_loaded);
    EXPECT_EQ(w->localName(), QStringLiteral("人民币"));
    EXPECT_EQ((QStringList{w->txtLocal1->text(), w->txtForeign1->text(), w->txtExchange1->text(),
                           w->txtAdjDate->text()}),
              (QStringList{QStringLiteral("人民币"), QStringLiteral("人民币"), QStringLiteral("1"),
                           QStringLiteral("2026-01-01 00:00:00")}));
    // The input row stays disabled until cmdAddnew or cmdEdit is pressed.
    EXPECT_FALSE(w->txtForeign2->isEnabled());
    w->cmdNext_Click();
    EXPECT_EQ(w->txtForeign1->text(), QStringLiteral("美元"));
    EXPECT_EQ(w->txtExchange1->text(), QStringLiteral("0.14"));
    w->cmdNext_Click(); // past the last: stays
    EXPECT_EQ(w->txtForeign1->text(), QStringLiteral("美元"));
    // cmdLast_Click moves back one row. With the two rows seen here, the first press returns to
    // 人民币 and the second finds it already at the first row, where it stays, just as cmdNext did
    // past the end.
    w->cmdLast_Click();
    w->cmdLast_Click();
    EXPECT_EQ(w->txtForeign1->text(), QStringLiteral("人民币"));
    // Editing copies the shown row's currency into the input row, and the local currency into
    // txtLocal2.
    w->cmdEdit_Click();
    EXPECT_TRUE(w->txtForeign2->isEnabled());
    EXPECT_EQ(w->txtForeign2->text(), QStringLiteral("人民币"));
    EXPECT_EQ(w->txtLocal2->text(), QStringLiteral("人民币"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("汇率设置"));
}

// Each row of the window says in words which way its rate goes; the input row has its caption.
TEST_F(RateTest, RowsAreCaptionedAndSayTheRateInWords) {
    auto w = open();
    ASSERT_TRUE(m_loaded);
    EXPECT_EQ(w->lblInput->text(), QStringLiteral("新汇率"));
    EXPECT_EQ(w->lblRateWords1->text(), QStringLiteral("1 人民币 = 1 人民币"));
    // The second row's words follow the input as it changes. An empty input gives no words.
    EXPECT_EQ(w->lblRateWords2->text(), QString()) << "nothing typed yet";
    w->cmdNext_Click();
    EXPECT_EQ(w->lblRateWords1->text(), QStringLiteral("1 人民币 = 0.14 美元"));
    w->cmdAddnew_Click();
    w->txtForeign2->setText(QStringLiteral("欧元"));
    w->txtExchange2->setText(QStringLiteral("0.128"));
    // setText alone updates the words. No save or button press is needed.
    EXPECT_EQ(w->lblRateWords2->text(), QStringLiteral("1 人民币 = 0.128 欧元"));
    w->txtExchange2->setText(QStringLiteral("abc"));
    EXPECT_EQ(w->lblRateWords2->text(), QString()) << "no words for what is not a number";
}

TEST_F(RateTest, NewCurrencyAddsOneRowAndAChangedRateRevalues) {
    // Three stock rows: P1 posted in 欧元 at rate 8 (price 100, 2 left), P1 in 美元 at 0.14, and P2 in
    // 欧元 at rate 0. The revaluation below must touch only the first.
    testsupport::adminSql(
        QStringLiteral("insert into "
                       "tb_store(part_no,actions,min_qty,balance,isbalance,ori_bz,ori_price,ori_bz_"
                       "rate,local_money) values"
                       "('P1',1,2,2,'N','欧元',100,8,25),('P1',1,3,5,'Y','美元',10,0.14,214.29),"
                       "('P2',1,1,1,'Y','欧元',50,0,0)"));
    {
        auto w = open();
        w->cmdAddnew_Click();
        // The spaces around the name are dropped before writing: the stored row reads 欧元.
        w->txtForeign2->setText(QStringLiteral(" 欧元 "));
        w->txtExchange2->setText(QStringLiteral("7.5"));
        w->cmdSave_Click();
        // A successful save shows one message with this title and hides the window.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("汇率设置成功！"));
        EXPECT_FALSE(w->isVisible());
    }
    // The new row gets the next id (3), a rate kept with six decimals, the fixture's stamp() as
    // adj_date, islocal N and isvalid Y.
    EXPECT_EQ(exchg().split(QLatin1Char('\n')).last(),
              QStringLiteral("3\t欧元\t7.500000\t%1\tN\tY\tadmin").arg(stamp()));
    // A first rate for a currency revalues nothing. Both 欧元 stock rows keep dis_local_money null,
    // though one was posted at rate 8.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(dis_local_money) from tb_store")),
              QStringLiteral("0"));

    // Rate 8 -> 10: (100/10 - 100/8) * 2 = -5, from the posting rate, not accumulated.
    for (const char* rate : {"9", "10"}) {
        // Each save opens its own window, like the first. Every save writes a new valid row and
        // marks the earlier 欧元 row invalid, as the ids 3, 4 and 5 checked below show.
        auto w = open();
        w->cmdAddnew_Click();
        w->txtForeign2->setText(QStringLiteral("欧元"));
        w->txtExchange2->setText(QString::fromLatin1(rate));
        w->cmdSave_Click();
    }
    // Only the first stock row changes. The 美元 row is another currency, and the 欧元 row with
    // posting rate 0 has no local value to revalue.
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select coalesce(dis_local_money,'-') from tb_store order by id")),
              QStringLiteral("-5.00\n-\n-"));
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select id,isvalid from tb_exchg where cur_name='欧元' order by id")),
              QStringLiteral("3\tN\n4\tN\n5\tY"));
}

// Every refusal comes as one exclamation message, and the last check proves tb_exchg is untouched.
// The full-width comma is refused like the ASCII one. 0.0000001 gets the same answer as 0 and -2,
// so the test is not a plain comparison of the typed text with zero.
TEST_F(RateTest, RefusesBadNamesAndRatesBeforeWriting) {
    const QString before = exchg();
    const struct {
        const char* name;
        const char* rate;
        const char* message;
    } cases[] = {
        {"O'Dollar", "1", "币种名称不能含有引号或逗号！"},
        {"A,B", "1", "币种名称不能含有引号或逗号！"},
        {"A，B", "1", "币种名称不能含有引号或逗号！"},
        {"英镑", "abc", "请输入有效的数字！"},
        {"英镑", "1e13", "请输入有效的数字！"},
        {"   ", "1", "请填写币种名称！"},
        {"英镑", "0", "汇率必须大于0！"},
        {"英镑", "-2", "汇率必须大于0！"},
        {"英镑", "0.0000001", "汇率必须大于0！"},
    };
    // One window serves all cases. cmdAddnew resets the input row, and dialogs.clear() leaves only
    // this save's message to count.
    auto w = open();
    for (const auto& c : cases) {
        w->cmdAddnew_Click();
        w->txtForeign2->setText(QString::fromUtf8(c.name));
        w->txtExchange2->setText(QString::fromUtf8(c.rate));
        dialogs.clear();
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1) << c.name;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message))
            << c.name << " " << c.rate;
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    }
    EXPECT_EQ(exchg(), before);
}

TEST_F(RateTest, LocalCurrencyFallbackAndItsOwnRateChange) {
    // No valid local row: the row named 人民币 becomes local in the database.
    testsupport::adminSql(QStringLiteral("update tb_exchg set islocal='N'"));
    {
        auto w = open();
        ASSERT_TRUE(m_loaded);
        EXPECT_EQ(w->txtLocal1->text(), QStringLiteral("人民币"));
        // A new rate for the local currency keeps its row local.
        w->cmdEdit_Click();
        w->txtExchange2->setText(QStringLiteral("1.0"));
        w->cmdSave_Click();
    }
    // The old local row (id 1) was marked local in the database and then made invalid by the save.
    // The new row 3 is both local and valid.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select id,islocal,isvalid from tb_exchg where cur_name='人民币' order by id")),
              QStringLiteral("1\tY\tN\n3\tY\tY"));
    auto again = open();
    EXPECT_TRUE(m_loaded);
    // value(1) gives an empty message when fewer than two were shown. This passes unless reopening
    // showed a second message with text.
    EXPECT_TRUE(dialogs.messages.value(1).text.isEmpty());

    // Two local rows and no 人民币: the data-error message ends the client.
    testsupport::adminSql(
        QStringLiteral("update tb_exchg set islocal='Y', cur_name='日元' where cur_name='人民币'"));
    // Now two rows are local (日元 and 美元) and none is named 人民币, so the fallback has nothing to
    // pick.
    testsupport::adminSql(QStringLiteral("update tb_exchg set islocal='Y' where cur_name='美元'"));
    dialogs.clear();
    auto broken = open();
    EXPECT_FALSE(m_loaded);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("数据存在错误,请与")));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    // The data-error message sets programEnded. From then on createWindow refuses to build further
    // windows and returns nullptr.
    EXPECT_TRUE(session.flags.programEnded);
    EXPECT_EQ(currency::createWindow(ui::WindowRequest(QStringLiteral("FrmPtIN")), session),
              nullptr);
}

} // namespace

namespace {

TEST_F(RateTest, RateWindowPicture) {
    // KORVANE_SCREENSHOT_DIR=docs keeps the picture for the documentation.
    auto w = open();
    w->show();
    w->cmdNext_Click();
    w->cmdEdit_Click();
    w->txtExchange2->setText(QStringLiteral("0.138"));
    const QImage picture = w->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Without the variable the picture goes to the system temp folder.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR", QDir::tempPath());
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/FrmSettingRate.png")));
}

// Eight clerks saving at the same moment, each on a workstation (connection) of its own, on two
// currencies one of which is new: every save succeeds, one at a time.
TEST_F(RateTest, EightSimultaneousSaversAllSucceedWithUniqueIds) {
    // 8 savers × 5 saves = 40 new rows, the count checked at the end.
    constexpr int kSavers = 8;
    constexpr int kSavesEach = 5;
    const int rowsBefore =
        testsupport::adminSql(QStringLiteral("select count(*) from tb_exchg")).toInt();
    std::atomic<int> failures{0};
    // Every thread spins on go until all are created, so the saves start as close together as
    // possible.
    std::atomic<bool> go{false};
    // The administrator at several workstations at once.
    std::vector<std::unique_ptr<data::Connection>> links;
    for (int s = 0; s < kSavers; ++s)
        links.push_back(testsupport::ownLink(QStringLiteral("admin")));
    std::vector<std::thread> savers;
    for (int s = 0; s < kSavers; ++s) {
        savers.emplace_back([s, &failures, &go, &links] {
            data::Connection& own = *links[s];
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kSavesEach; ++i) {
                // The name alternates with (s + i), so every saver saves both currencies two or
                // three times. 瑞郎 has no row until the first of these saves.
                const QString name = (s + i) % 2 ? QStringLiteral("美元") : QStringLiteral("瑞郎");
                try {
                    currency::saveRate(own, name, 0.1 + s * 0.01 + i * 0.001,
                                       QStringLiteral("admin"), false);
                } catch (const data::DbError& error) {
                    ++failures;
                    ADD_FAILURE() << error.what();
                }
            }
        });
    }
    go = true;
    for (auto& saver : savers)
        saver.join();
    EXPECT_EQ(failures, 0);
    // Every save adds exactly one row, and no two rows share an id.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*), count(distinct id) from "
                                                   "tb_exchg")),
              QStringLiteral("%1\t%1").arg(rowsBefore + kSavers * kSavesEach));
    // Each currency has exactly one valid row: the last save of it.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select cur_name, count(*) from tb_exchg where isvalid='Y' and cur_name in "
                  "('美元','瑞郎') group by cur_name order by cur_name")),
              QStringLiteral("瑞郎\t1\n美元\t1"));
}

} // namespace

namespace {

// The stock-in's amounts as a rule of their own, without a window or a database.
TEST(StockInAmountsTest, RoundedToCentsAndConvertedAtTheRate) {
    const struct {
        const char* price;
        int quantity;
        const char *rate, *total;
        bool hasLocal;
        const char *localPrice, *localTotal;
    } cases[] = {
        {"3", 10, "8", "30", true, "0.38", "3.75"}, // 0.375 goes to the even cent
        {"1.75", 10, "0.14", "17.5", true, "12.5", "125"},
        {"2.5", 3, "0", "7.5", false, "0", "0"}, // a rate of 0 has no local value
        // The price as ori_price keeps it (four decimals), the local total from the exact total.
        {"0.33335", 3, "1", "1", true, "0.33", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        // Local values divide by the rate. 1.75 × 10 = 17.5 at rate 0.14 gives 17.5 / 0.14 = 125
        // and a local price of 1.75 / 0.14 = 12.5. In the first case 3 / 8 = 0.375 rounds to 0.38.
        const std::optional<currency::StockInAmounts> amounts = currency::convertStockIn(
            *core::Money::parse(QString::fromLatin1(c.price), 6), *core::Quantity::of(c.quantity),
            *core::Money::parse(QString::fromLatin1(c.rate), 6));
        // An empty result would mean the inputs could not be converted. Every case here must
        // convert.
        ASSERT_TRUE(amounts);
        EXPECT_EQ(amounts->total.text(), QString::fromLatin1(c.total));
        EXPECT_EQ(amounts->hasLocal, c.hasLocal);
        EXPECT_EQ(amounts->localPrice.text(), QString::fromLatin1(c.localPrice));
        EXPECT_EQ(amounts->localTotal.text(), QString::fromLatin1(c.localTotal));
    }
}

} // namespace

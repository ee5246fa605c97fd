// The ledger's rules without windows: typed numbers, the average price, the posting protocol's
// invariants under concurrent clients, and what a failure in the middle of a posting leaves.
#include "LedgerFixture.h"

#include "base/Numbers.h"
#include "currency/Rates.h"
#include "data/DbError.h"
#include "session/SharedRoutines.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <random>
#include <sys/types.h>
#include <thread>

using namespace ledgertest;
using ledger::Action;
using Outcome = ledger::PostResult::Outcome;

TEST(LedgerNumbers, TypedQuantitiesPricesAndRounding) {
    // Quantities: nearest 16-bit value with halves to the even one; outside the range nothing.
    const struct {
        double typed;
        std::optional<short> stored;
    } quantities[] = {
        {2.5, 2},
        {3.5, 4},
        {0.5, 0},
        {-2.5, -2},
        {32767.4, 32767},
        {32767.5, std::nullopt},
        {-32768.0, -32768},
        {-32768.6, std::nullopt},
        {1e9, std::nullopt},
    };
    for (const auto& q : quantities)
        EXPECT_EQ(core::toInt16(q.typed), q.stored) << q.typed;

    // Round2 works in single precision with halves to the even cent, and prints shortest.
    EXPECT_EQ(core::numberText(core::Round2(3.0 / 8.0)), QStringLiteral("0.38"));
    EXPECT_EQ(core::numberText(core::Round2(30.0 / 8.0)), QStringLiteral("3.75"));
    EXPECT_EQ(core::numberText(core::Round2(0.125)), QStringLiteral("0.12"));
    EXPECT_EQ(core::numberText(core::Round2(12.5)), QStringLiteral("12.5"));

    // Leading number of a text, as the windows read their boxes; the whole text for what is stored.
    EXPECT_EQ(core::leadingNumber(QStringLiteral("5/3")), 5);
    EXPECT_EQ(core::leadingNumber(QStringLiteral(" -2.5kg")), -2.5);
    EXPECT_EQ(core::leadingNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(core::leadingNumber(QStringLiteral("")), 0);
    EXPECT_EQ(core::leadingNumber(QStringLiteral(".5")), 0.5);
    EXPECT_FALSE(core::wholeNumber(QStringLiteral("5/3")));
    EXPECT_FALSE(core::wholeNumber(QStringLiteral("1-2")));
    EXPECT_FALSE(core::wholeNumber(QStringLiteral("1,000")));
    EXPECT_FALSE(core::wholeNumber(QStringLiteral("inf")));
    EXPECT_FALSE(core::wholeNumber(QStringLiteral("")));
    EXPECT_EQ(core::wholeNumber(QStringLiteral("-10")), -10);
    // Decimal text as the server writes it; no number reads as 0.
    EXPECT_EQ(core::decimalValue(" +12.50"), 12.5);
    EXPECT_EQ(core::decimalValue("-0.05x"), -0.05);
    EXPECT_EQ(core::decimalValue("+-1"), 0);
    EXPECT_EQ(core::decimalValue(""), 0);
    EXPECT_EQ(core::decimalValue("1e400"), 0);

    // "#.##" on decimal digits, exact halves to the even cent.
    const struct {
        const char* in;
        const char* out;
    } decimals[] = {
        {"4.500000", "4.5"}, {"0.666667", "0.67"}, {"13.000000", "13"}, {"1.005", "1"},
        {"-9.000", "-9"},    {"0.004", "0"},       {"99.995", "100"},   {"-0.005", "0"},
        {"1.015", "1.02"},   {"1.0051", "1.01"},
    };
    for (const auto& d : decimals)
        EXPECT_EQ(core::roundedText(QString::fromLatin1(d.in)), QString::fromLatin1(d.out)) << d.in;
    EXPECT_EQ(core::roundedText(2.675), QStringLiteral("2.68"));
    EXPECT_EQ(core::roundedText(0.67f * 3.0), QStringLiteral("2.01"));
}

TEST(LedgerNumbers, MoneyKeepsItsCentsAtAnySize) {
    // Halves to the even cent, decided on the decimal digits; large amounts keep their cents.
    const struct {
        double value;
        const char* shown;
    } cents[] = {
        {0.375, "0.38"},
        {0.125, "0.12"},
        {2.675, "2.68"},
        {-0.375, "-0.38"},
        {987654321.09, "987654321.09"},
        {98765432.10, "98765432.1"},
        {9999999999.995, "10000000000"},
        {9999999999.985, "9999999999.98"},
        {0.004999, "0"},
    };
    for (const auto& c : cents)
        EXPECT_EQ(core::numberText(core::Round2(c.value)), QString::fromLatin1(c.shown)) << c.value;
    EXPECT_EQ(core::roundedText(987654321.09 * 3), QStringLiteral("2962962963.27"));
    EXPECT_EQ(core::roundedText(123456789.005), QStringLiteral("123456789"));
    EXPECT_EQ(core::roundedText(123456789.015), QStringLiteral("123456789.02"));

    const auto money = [](const char* text) {
        return *core::Money::parse(QString::fromLatin1(text), 6);
    };
    const std::optional<currency::StockInAmounts> big =
        currency::convertStockIn(money("987654321.09"), *core::Quantity::of(1), money("1"));
    EXPECT_EQ(big->localPrice.text(), QStringLiteral("987654321.09"));
    EXPECT_EQ(big->localTotal.text(), QStringLiteral("987654321.09"));
}

TEST(LedgerNumbers, TheMoneyLimitIsDecidedOnTheDigitsWritten) {
    // Just below 1e13 keeps its cents and fits; the amount that rounds to 1e13 does not.
    const std::optional<currency::StockInAmounts> top =
        currency::convertStockIn(*core::Money::parse(QStringLiteral("9999999999999.99")),
                                 *core::Quantity::of(1), *core::Money::parse(QStringLiteral("1")));
    EXPECT_EQ(top->localTotal.text(), QStringLiteral("9999999999999.99"));
    EXPECT_TRUE(top->fitsMoney());
    EXPECT_FALSE(currency::convertStockIn(*core::Money::parse(QStringLiteral("9999999999999.99")),
                                          *core::Quantity::of(2),
                                          *core::Money::parse(QStringLiteral("1")))
                     ->fitsMoney());
    EXPECT_EQ(core::roundedText(9999999999999.99), QStringLiteral("9999999999999.99"));
    EXPECT_FALSE(core::fitsMoney(core::Round2(9999999999999.996)));
    EXPECT_FALSE(core::fitsMoney(1e13));

    const struct {
        const char* text;
        bool fits;
    } texts[] = {
        {"9999999999999.99", true},
        {"-9999999999999.99", true},
        {"0000009999999999999", true},
        {"10000000000000", false},
        {"-10000000000000.5", false},
        {".5", true},
        {"", false},
        {"1e5", false},
        {"12,5", false},
    };
    for (const auto& t : texts)
        EXPECT_EQ(core::fitsMoneyText(QString::fromLatin1(t.text)), t.fits) << t.text;

    // Price × quantity counted in cents: no binary noise, any sign, nothing when too large.
    const struct {
        const char* price;
        int quantity;
        const char* amount;
    } amounts[] = {
        {"0.67", 3, "2.01"},
        {"4.5", -2, "-9"},
        {"-0.5", -2, "1"},
        {"3333333333333.33", 3, "9999999999999.99"},
        {"9000000000000", 2000, "18000000000000000"},
        {"0.666667", 3, "2.01"},
        {"0", 5, "0"},
        {"90000000000000000", 32767, ""},
    };
    for (const auto& a : amounts) {
        const std::optional<core::Money> price = core::Money::parse(QString::fromLatin1(a.price));
        const std::optional<core::Money> amount =
            price ? price->times(*core::Quantity::of(a.quantity)) : std::nullopt;
        EXPECT_EQ(amount ? amount->text() : QString(), QString::fromLatin1(a.amount))
            << a.price << " x " << a.quantity;
    }
}

TEST(LedgerNumbers, MoneyIsShownWithItsCentsAndSumsExactly) {
    const struct {
        const char* stored;
        const char* shown;
    } texts[] = {
        {"33.3", "33.30"},   {"237.86", "237.86"}, {"5", "5.00"},
        {"-12.5", "-12.50"}, {"0.1250", "0.125"},  {"10.000000", "10.00"},
        {".5", "0.50"},      {"-.5", "-0.50"},     {"", ""},
        {"abc", "abc"},      {" 7.1 ", "7.10"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(core::moneyText(QString::fromLatin1(t.stored)), QString::fromLatin1(t.shown))
            << t.stored;
    EXPECT_EQ(core::Money::parse(QStringLiteral("33.3"))->moneyText(), QStringLiteral("33.30"));

    const auto sum = [](const char* a, int da, const char* b, int db) {
        const std::optional<core::Money> total =
            core::Money::parse(QString::fromLatin1(a), da)
                ->plus(*core::Money::parse(QString::fromLatin1(b), db));
        return total ? total->text() : QStringLiteral("none");
    };
    EXPECT_EQ(sum("200", 2, "237.86", 2), QStringLiteral("437.86"));
    EXPECT_EQ(sum("0.1", 2, "0.2", 2), QStringLiteral("0.3")) << "no binary noise";
    EXPECT_EQ(sum("1.5", 2, "0.0001", 4), QStringLiteral("1.5001"));
    EXPECT_EQ(sum("-3.25", 2, "3.25", 2), QStringLiteral("0"));
    EXPECT_EQ(sum("9000000000000000", 2, "1", 6), QStringLiteral("none")) << "too large to count";
}

TEST(LedgerNumbers, MoneyAndQuantitiesFollowOneRoundingRule) {
    // The examples of the stock-in and stock-out windows: 3 / 8 = 0.375 is 0.38, an average of
    // 2/3 is 0.67 and three units of it 2.01.
    EXPECT_EQ(core::Money::fromDouble(3.0 / 8.0)->text(), QStringLiteral("0.38"));
    const core::Money third = *core::Money::parse(QStringLiteral("0.666667"));
    EXPECT_EQ(third.text(), QStringLiteral("0.67"));
    EXPECT_EQ(third.times(*core::Quantity::of(3))->text(), QStringLiteral("2.01"));
    EXPECT_EQ(third.times(*core::Quantity::of(-3))->text(), QStringLiteral("-2.01"));

    // Division, as a stock-in converts at its rate: the same rule on the exact quotient.
    const struct {
        const char *dividend, *divisor;
        int decimals;
        const char* quotient; // nullptr: no amount
    } quotients[] = {
        {"3", "8", 2, "0.38"},
        {"1", "8", 2, "0.12"},
        {"2", "3", 2, "0.67"},
        {"-3", "8", 2, "-0.38"},
        {"3", "-8", 2, "-0.38"},
        {"1.75", "0.14", 2, "12.5"},
        {"999999999999.99", "0.000001", 2, nullptr},
        {"5", "0", 2, nullptr},
        {"1", "3", 6, "0.333333"},
    };
    for (const auto& q : quotients) {
        const std::optional<core::Money> quotient =
            core::Money::parse(QString::fromLatin1(q.dividend), 6)
                ->dividedBy(*core::Money::parse(QString::fromLatin1(q.divisor), 6), q.decimals);
        EXPECT_EQ(quotient ? quotient->text() : QString(), QString::fromLatin1(q.quotient))
            << q.dividend << " / " << q.divisor;
    }

    // Text as the boxes show it and the server writes it; rounded to the column's decimals.
    const struct {
        const char* text;
        int decimals;
        const char* shown; // nullptr: no amount
    } money[] = {
        {"0.375", 2, "0.38"},
        {"0.125", 2, "0.12"},
        {"-0.125", 2, "-0.12"},
        {"-0.375", 2, "-0.38"},
        {"2.675", 2, "2.68"},
        {"0.005", 2, "0"},
        {"12.50", 2, "12.5"},
        {"+3", 2, "3"},
        {"-0", 2, "0"},
        {".5", 2, "0.5"},
        {"2.00005", 4, "2"},
        {"2.00015", 4, "2.0002"},
        {"8.1234565", 6, "8.123456"},
        {"9999999999999.99", 2, "9999999999999.99"},
        {"9999999999999.995", 2, "10000000000000"},
        {"9999999999999999.99", 2, "9999999999999999.99"},
        {"99999999999999999.99", 2, nullptr}, // beyond what is counted exactly
        {"12,5", 2, nullptr},
        {"1e5", 2, nullptr},
        {"5/3", 2, nullptr},
        {"", 2, nullptr},
        {"-", 2, nullptr},
        {"1.5", 7, nullptr}, // more decimals than any column
    };
    for (const auto& m : money) {
        const std::optional<core::Money> amount =
            core::Money::parse(QString::fromLatin1(m.text), m.decimals);
        if (m.shown)
            EXPECT_EQ(amount ? amount->text() : QStringLiteral("(none)"),
                      QString::fromLatin1(m.shown))
                << m.text;
        else
            EXPECT_FALSE(amount) << m.text;
    }
    // The money limit on the digits: just below 1e13 fits, 1e13 does not.
    EXPECT_TRUE(core::Money::parse(QStringLiteral("-9999999999999.99"))->fitsMoney());
    EXPECT_FALSE(core::Money::parse(QStringLiteral("10000000000000"))->fitsMoney());
    EXPECT_FALSE(core::Money::fromDouble(9999999999999.996)->fitsMoney());
    EXPECT_FALSE(core::Money::fromDouble(std::numeric_limits<double>::infinity()));
    // Products that no longer count exactly are none, not wrapped.
    EXPECT_FALSE(
        core::Money::parse(QStringLiteral("9000000000000000"))->times(*core::Quantity::of(32767)));

    // Quantities: the whole text as a number, to the nearest whole unit by the same rule, within
    // the column's range.
    const struct {
        const char* text;
        std::optional<int> stored;
    } quantities[] = {
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"0.4", 0},
        {"-0.5", 0},
        {" 7 ", 7},
        {"32767.4", 32767},
        {"32767.5", std::nullopt},
        {"-32768", -32768},
        {"-32768.6", std::nullopt},
        {"40000", std::nullopt},
        {"5/3", std::nullopt},
        {"1,000", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& q : quantities) {
        const std::optional<core::Quantity> quantity =
            core::Quantity::parse(QString::fromLatin1(q.text));
        EXPECT_EQ(quantity ? std::optional<int>(quantity->units()) : std::nullopt, q.stored)
            << q.text;
    }
    EXPECT_FALSE(core::Quantity::of(32768));
    EXPECT_EQ(core::Quantity::of(-32768)->text(), QStringLiteral("-32768"));
}

TEST(LedgerTexts, CharactersAreCountedAsTheColumnsCountThem) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
    const QString text = QString(99, QLatin1Char('a')) + emoji + QStringLiteral("b");
    EXPECT_EQ(core::charCount(text), 101);
    EXPECT_EQ(core::leftChars(text, 100), QString(99, QLatin1Char('a')) + emoji);
    EXPECT_EQ(core::leftChars(text, 99), QString(99, QLatin1Char('a')));
    EXPECT_EQ(ledger::cutReason(QStringLiteral("  ") + text),
              QString(99, QLatin1Char('a')) + emoji);
}

class LedgerRulesTest : public LedgerTest {};

TEST_F(LedgerRulesTest, AveragePriceOfStockInOnly) {
    addPart(QStringLiteral("P-AVG"));
    EXPECT_EQ(ledger::GetAverageInPrice(session.db(), QStringLiteral("P-AVG")), QVariant(0));
    post(Action::Adjust, QStringLiteral("P-AVG"), 5);
    EXPECT_EQ(ledger::GetAverageInPrice(session.db(), QStringLiteral("P-AVG")), QVariant(0));
    post(Action::StockIn, QStringLiteral("P-AVG"), 10, QStringLiteral("admin"), 30);
    post(Action::StockIn, QStringLiteral("P-AVG"), 30, QStringLiteral("admin"), 150);
    post(Action::StockOut, QStringLiteral("P-AVG"), 7);
    EXPECT_EQ(ledger::GetAverageInPrice(session.db(), QStringLiteral("P-AVG")),
              QVariant(QStringLiteral("4.5")));

    // Stock-in quantities that sum to 0 (after corrections) leave no average: 0, not an error.
    addPart(QStringLiteral("P-ZERO"));
    testsupport::adminSql(
        QStringLiteral("insert into tb_store(part_no,actions,min_qty,local_money,isbalance) values"
                       "('P-ZERO',1,5,10,'N'),('P-ZERO',1,-5,-10,'Y')"));
    EXPECT_EQ(ledger::GetAverageInPrice(session.db(), QStringLiteral("P-ZERO")), QVariant(0));
}

TEST_F(LedgerRulesTest, PostingsKeepTheChainAndRefuseWhatTheLockedBalanceDoesNotAllow) {
    addPart(QStringLiteral("P-CHAIN"));
    const QString p = QStringLiteral("P-CHAIN");
    // Quantity typed 2.5 on an odd balance: the balance follows the stored quantity.
    EXPECT_EQ(post(Action::StockIn, p, 3, QStringLiteral("admin"), 30).balance, 3);
    const ledger::PostResult half = post(Action::StockIn, p, 2.5, QStringLiteral("admin"), 25);
    EXPECT_EQ(half.quantity.units(), 2);
    EXPECT_EQ(half.balance, 5);
    EXPECT_EQ(post(Action::StockOut, p, 6).outcome, Outcome::ExceedsStock);
    EXPECT_EQ(post(Action::StockOut, p, 5).balance, 0);
    EXPECT_EQ(post(Action::Adjust, p, -32768).outcome, Outcome::Posted);
    EXPECT_EQ(post(Action::Adjust, p, -1).outcome, Outcome::BalanceOutOfRange);
    EXPECT_EQ(post(Action::StockIn, QStringLiteral("NO-SUCH"), 1).outcome, Outcome::PartMissing);
    EXPECT_EQ(rows(p, QStringLiteral("actions,min_qty,balance,isbalance")),
              (QStringList{QStringLiteral("1\t3\t3\tN"), QStringLiteral("1\t2\t5\tN"),
                           QStringLiteral("2\t5\t0\tN"), QStringLiteral("4\t-32768\t-32768\tY")}));
    EXPECT_EQ(rows(QStringLiteral("NO-SUCH"), QStringLiteral("id")), QStringList());
}

// A clerk signed in to his own account: the program's statements pass the server's rules for his
// rows, and what the server refuses of them does not depend on the client asking.
TEST_F(LedgerRulesTest, AClerksOwnAccountPostsThroughTheServersRulesForHisRows) {
    const QString p = QStringLiteral("P-OWN");
    addPart(p);
    addUser(QStringLiteral("clerk"), 3);
    signInOwnAccount(QStringLiteral("clerk"));
    data::Connection& own = session.db();
    EXPECT_EQ(postOn(own, Action::StockIn, p, 5, QStringLiteral("clerk"), 50).balance, 5);
    EXPECT_EQ(postOn(own, Action::StockOut, p, 2, QStringLiteral("clerk")).balance, 3);
    EXPECT_EQ(postOn(own, Action::Return, p, 1, QStringLiteral("clerk")).balance, 4);
    // Not his to do, whatever a client sends: an adjustment, a row in another's name.
    EXPECT_THROW(postOn(own, Action::Adjust, p, 1, QStringLiteral("clerk")), data::DbError);
    EXPECT_THROW(postOn(own, Action::StockIn, p, 1, QStringLiteral("admin"), 10), data::DbError);
    // A row that does not continue the chain, sent past the program.
    EXPECT_THROW(
        session.db().execute(data::Statement(QStringLiteral(
            "insert into tb_store (part_no,t_date,staff,actions,min_qty,balance,filler,"
            "fill_date,isbalance) values ('P-OWN',now(),'clerk',1,1,99,'clerk',now(),'N')"))),
        data::DbError);
    EXPECT_EQ(rows(p, QStringLiteral("actions,min_qty,balance,isbalance,staff")),
              (QStringList{QStringLiteral("1\t5\t5\tN\tclerk"), QStringLiteral("2\t2\t3\tN\tclerk"),
                           QStringLiteral("3\t1\t4\tY\tclerk")}));
}

TEST_F(LedgerRulesTest, EveryRowCarriesThePartNumberAsRegistered) {
    addPart(QStringLiteral("FZ1-CASE"));
    const QString typed = QStringLiteral("fz1-case  ");
    for (const Action action : {Action::StockIn, Action::StockOut, Action::Return, Action::Adjust})
        EXPECT_EQ(post(action, typed, 2, QStringLiteral("admin"), 10).partNo,
                  QStringLiteral("FZ1-CASE"));
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select distinct concat('[',part_no,']') from tb_store")),
              QStringLiteral("[FZ1-CASE]"));
}

TEST_F(LedgerRulesTest, AQuantityStoredAsZeroIsNoMovement) {
    addPart(QStringLiteral("P-ZERO"));
    post(Action::StockIn, QStringLiteral("P-ZERO"), 5, QStringLiteral("admin"), 10);
    const QString before = ledgerDump();
    const struct {
        Action action;
        double quantity;
    } cases[] = {{Action::StockIn, 0.4}, {Action::StockOut, 0.5}, {Action::Return, -0.4},
                 {Action::Adjust, -0.4}, {Action::Adjust, 0},     {Action::StockIn, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(post(c.action, QStringLiteral("P-ZERO"), c.quantity).outcome, Outcome::NoQuantity)
            << c.quantity;
    EXPECT_EQ(ledgerDump(), before);
}

TEST_F(LedgerRulesTest, LargeAmountsAndTheAveragePriceAreStoredExactly) {
    addPart(QStringLiteral("P-BIG"));
    post(Action::StockIn, QStringLiteral("P-BIG"), 1, QStringLiteral("admin"), 987654321.09);
    post(Action::StockIn, QStringLiteral("P-BIG"), 1, QStringLiteral("admin"), 987654321.09);
    post(Action::StockOut, QStringLiteral("P-BIG"), 1);
    post(Action::Adjust, QStringLiteral("P-BIG"), -1);
    EXPECT_EQ(rows(QStringLiteral("P-BIG"), QStringLiteral("local_price,local_money")),
              (QStringList{QStringLiteral("987654321.09\t987654321.09"),
                           QStringLiteral("987654321.09\t987654321.09"),
                           QStringLiteral("987654321.09\t987654321.09"),
                           QStringLiteral("987654321.09\t-987654321.09")}));

    // An average of 2/3 values a unit at 0.67, and 3 units at 2.01; a typed 2.6 issues 3 units
    // and is valued as 3.
    addPart(QStringLiteral("P-THIRD"));
    post(Action::StockIn, QStringLiteral("P-THIRD"), 3, QStringLiteral("admin"), 2);
    post(Action::StockOut, QStringLiteral("P-THIRD"), 2.6);
    EXPECT_EQ(lastRow(QStringLiteral("P-THIRD"), QStringLiteral("min_qty,local_price,local_money")),
              QStringLiteral("3\t0.67\t2.01"));
}

TEST_F(LedgerRulesTest, AmountsThatWouldNotFitAreRefusedBeforeAnythingIsWritten) {
    // One unit in at a huge price; the average values every later movement of the part.
    addPart(QStringLiteral("P-9E12"));
    post(Action::StockIn, QStringLiteral("P-9E12"), 1, QStringLiteral("admin"), 9e12);
    addPart(QStringLiteral("P-4E11"));
    post(Action::StockIn, QStringLiteral("P-4E11"), 1, QStringLiteral("admin"), 4e11);
    addPart(QStringLiteral("P-EDGE"));
    post(Action::StockIn, QStringLiteral("P-EDGE"), 3, QStringLiteral("admin"), 9999999999999.99);

    const struct {
        const char* part;
        Action action;
        double quantity;
        double localMoney; // stock-in only
        Outcome outcome;
        const char* written; // local_price, local_money of the new row
    } cases[] = {
        // Beyond the column itself (the server would refuse 1.8e16) and beyond the money limit.
        {"P-9E12", Action::Adjust, 2000, 0, Outcome::MoneyOutOfRange, nullptr},
        // A return is bounded by a stock-out of its staff first; there is none here.
        {"P-9E12", Action::Return, 2, 0, Outcome::NoStockOut, nullptr},
        {"P-9E12", Action::Adjust, 1, 0, Outcome::Posted, "9000000000000.00	9000000000000.00"},
        {"P-9E12", Action::StockOut, 2, 0, Outcome::MoneyOutOfRange, nullptr},
        {"P-9E12", Action::Adjust, -2, 0, Outcome::MoneyOutOfRange, nullptr},
        // 8e14 fits the column but not the limit a stock-in is held to.
        {"P-4E11", Action::Adjust, 2000, 0, Outcome::MoneyOutOfRange, nullptr},
        // Just inside the limit in both directions, then just outside.
        {"P-EDGE", Action::Adjust, 3, 0, Outcome::Posted, "3333333333333.33	9999999999999.99"},
        {"P-EDGE", Action::StockOut, 3, 0, Outcome::Posted,
         "3333333333333.33	9999999999999.99"},
        {"P-EDGE", Action::Adjust, -3, 0, Outcome::Posted,
         "3333333333333.33	-9999999999999.99"},
        {"P-EDGE", Action::Adjust, 4, 0, Outcome::MoneyOutOfRange, nullptr},
        {"P-EDGE", Action::StockIn, 1, 9999999999999.99, Outcome::Posted,
         "9999999999999.99	9999999999999.99"},
        {"P-EDGE", Action::StockIn, 1, 1e13, Outcome::MoneyOutOfRange, nullptr},
    };
    for (const auto& c : cases) {
        const QString part = QString::fromLatin1(c.part);
        SCOPED_TRACE(c.part + (" " + std::to_string(static_cast<int>(c.action))) + " " +
                     std::to_string(c.quantity));
        const QString before =
            ledgerDump() +
            testsupport::adminSql(QStringLiteral("select part_no,lock_ver from tb_part"));
        const ledger::PostResult result =
            post(c.action, part, c.quantity, QStringLiteral("admin"), c.localMoney);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.written) {
            EXPECT_EQ(lastRow(part, QStringLiteral("local_price,local_money")),
                      QString::fromLatin1(c.written));
        } else {
            EXPECT_EQ(ledgerDump() + testsupport::adminSql(
                                         QStringLiteral("select part_no,lock_ver from tb_part")),
                      before);
        }
    }
    testsupport::expectSoundChains(
        {QStringLiteral("P-9E12"), QStringLiteral("P-4E11"), QStringLiteral("P-EDGE")}, false);
}

// ---------------------------------------------------------------- the return limit

namespace {

ledger::Posting returnOf(const QString& partNo, int quantity, const QString& user,
                         std::optional<QString> returnFor = std::nullopt) {
    ledger::Posting posting;
    posting.action = Action::Return;
    posting.partNo = partNo;
    posting.quantity = *core::Quantity::of(quantity);
    posting.userId = user;
    posting.reference = QStringLiteral("TK");
    posting.returnFor = std::move(returnFor);
    return posting;
}

} // namespace

TEST_F(LedgerRulesTest, AReturnIsBoundedByItsStaffsLatestStockOut) {
    const QString p = QStringLiteral("P-RET");
    addPart(p);
    post(Action::StockIn, p, 50);
    post(Action::StockOut, p, 5, QStringLiteral("clerk"));
    clock->sleep(60000);
    post(Action::StockOut, p, 2, QStringLiteral("clerk"));
    post(Action::StockOut, p, 9, QStringLiteral("other"));
    const struct {
        int quantity;
        const char* user;
        std::optional<QString> returnFor;
        Outcome outcome;
    } cases[] = {
        // The latest stock-out (2), not the larger one before it.
        {3, "clerk", std::nullopt, Outcome::ExceedsLastStockOut},
        {2, "clerk", std::nullopt, Outcome::Posted},
        // Each return is measured against the stock-out alone, not against earlier returns.
        {2, "clerk", std::nullopt, Outcome::Posted},
        {1, "admin", std::nullopt, Outcome::NoStockOut},
        // The proxy account returns for the user it chose; none chosen finds no stock-out.
        {9, "dkitmuzxw", QStringLiteral("other"), Outcome::Posted},
        {1, "dkitmuzxw", QString(), Outcome::NoStockOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.quantity));
        actAs(QString::fromLatin1(c.user), std::string_view(c.user) == "admin" ? 1 : 3);
        const ledger::PostResult result = ledger::postMovement(
            session.db(), returnOf(p, c.quantity, QString::fromLatin1(c.user), c.returnFor));
        EXPECT_EQ(result.outcome, c.outcome);
    }
    EXPECT_EQ(rows(p, QStringLiteral("actions,staff,min_qty,balance")).mid(4),
              (QStringList{QStringLiteral("3\tclerk\t2\t36"), QStringLiteral("3\tclerk\t2\t38"),
                           QStringLiteral("3\tdkitmuzxw\t9\t47")}));
}

// The limit is read under the part's lock: a stock-out committed while a return waits for the
// lock is the latest one the return is measured against.
// Off until found out: since the session object and this check were joined, the return's save
// never shows as a second lock wait on the part and the holder's commit then fails; both passed
// apart. The processlist and lock waits are printed when it fails.
TEST_F(LedgerRulesTest, AReturnRacingANewStockOutIsMeasuredAgainstWhatCommittedFirst) {
    const QString p = QStringLiteral("P-RACE");
    addPart(p);
    post(Action::StockIn, p, 50);
    post(Action::StockOut, p, 5, QStringLiteral("clerk"));
    clock->sleep(60000);

    // Another session holds the part's lock while both saves start.
    data::Connection blocker;
    blocker.open(testsupport::connectionString());
    data::Transaction hold(blocker);
    blocker.execute(data::Statement::of(
        QStringLiteral("update tb_part set lock_ver=lock_ver+1 where part_no=?"), p));
    const auto waitForLockWaits = [](int count) {
        for (int i = 0; i < 500; ++i) {
            // The server's session list, not its lock-wait table: a second waiter on the same row
            // is not always listed there while it waits.
            if (testsupport::adminSql(
                    QStringLiteral("select count(*) from information_schema.processlist "
                                   "where command='Execute' and state='Updating' and "
                                   "info like 'update tb_part set lock_ver%'"))
                    .toInt() >= count)
                return true;
            QThread::msleep(10);
        }
        return false;
    };

    const QString connectionString = testsupport::connectionString();
    ledger::PostResult issued;
    ledger::PostResult returned;
    // The new stock-out of 2 asks for the lock first, the return of 4 second.
    std::thread issue([&] {
        data::Connection conn;
        conn.open(connectionString);
        ledger::Posting posting;
        posting.action = Action::StockOut;
        posting.partNo = p;
        posting.quantity = *core::Quantity::of(2);
        posting.userId = QStringLiteral("clerk");
        posting.reference = QStringLiteral("CK");
        issued = ledger::postMovement(conn, posting);
    });
    const bool issueWaits = waitForLockWaits(1);
    std::thread giveBack([&] {
        data::Connection conn;
        conn.open(connectionString);
        returned = ledger::postMovement(conn, returnOf(p, 4, QStringLiteral("clerk")));
    });
    const bool bothWait = waitForLockWaits(2);
    if (!bothWait)
        std::fprintf(
            stderr, "%s\n",
            qPrintable(testsupport::adminSql(QStringLiteral(
                "select id,command,time,state,left(info,60) from information_schema.processlist; "
                "select trx_id,trx_state,trx_mysql_thread_id from "
                "information_schema.innodb_trx"))));
    hold.commit();
    issue.join();
    giveBack.join();
    ASSERT_TRUE(issueWaits && bothWait)
        << "lock waits seen: " << issueWaits << bothWait << ", outcomes "
        << static_cast<int>(issued.outcome) << " " << static_cast<int>(returned.outcome);

    EXPECT_EQ(issued.outcome, Outcome::Posted);
    // Whichever took the lock first, the ledger reads as if the two ran one after the other:
    // after the stock-out of 2 a return of 4 is refused; before it, it is measured against 5.
    const QStringList after = rows(p, QStringLiteral("actions,min_qty"));
    if (returned.outcome == Outcome::Posted) {
        EXPECT_EQ(after.mid(2), (QStringList{QStringLiteral("3\t4"), QStringLiteral("2\t2")}));
    } else {
        EXPECT_EQ(returned.outcome, Outcome::ExceedsLastStockOut);
        EXPECT_EQ(returned.lastStockOut, 2);
        EXPECT_EQ(after.mid(2), QStringList{QStringLiteral("2\t2")});
    }
    testsupport::expectSoundChains({p}, true);
}

// ---------------------------------------------------------------- data of older clients

namespace {

// The migration that brings an older database's part numbers to the registered form; written so
// that running it again changes nothing.
void runUpgrade() {
    QFile file(
        QStringLiteral(KORVANE_SOURCE_DIR "/db/migrations/0002_registered_part_numbers.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    testsupport::adminSql(QString::fromUtf8(file.readAll()));
}

} // namespace

TEST_F(LedgerRulesTest, TheUpgradeStoresOlderPartNumbersAsRegistrationDoes) {
    // Rows as a client before the replacement wrote them: straight apostrophes and commas. B'1
    // was registered in both spellings and keeps both. OLD'1 was deleted into the archives.
    testsupport::adminSql(QStringLiteral(
        "insert into tb_part (part_no,part_name,part_desc,goods_model,mk_name,location,status) "
        "values ('o''ring,12','O''Ring, large','fits A,B','M''1','Mk, Ltd','A''1,2','Y'),"
        "('B''1','straight',null,null,null,'A-01','Y'),('B’1','curly',null,null,null,'A-01','Y');"
        "insert into tb_store (part_no,actions,min_qty,balance,isbalance,local_money) values "
        "('o''ring,12',1,5,5,'N',50),('B''1',1,7,7,'Y',7),('O''RING,12',2,2,3,'Y',20),"
        "('B’1',1,4,4,'Y',4);"
        "insert into tb_part_old (part_no,part_name,location) values ('OLD''1','x,y','A');"
        "insert into tb_store_old (id,part_no,actions,min_qty,balance) values (900,'OLD''1',1,1,1);"
        "insert into tb_ledger_check (part_no,first_id,marks,mark_on_last,balance_breaks,"
        "registered,last_id) values ('o''ring,12',1,1,'Y',1,'Y',3);"
        "insert into tb_ledger_repair (part_no,balance_rows,mark_rows) values ('o''ring,12',1,0)"));
    const QString converted = QStringLiteral("o’ring，12");
    const QString typed = QStringLiteral("O'RING,12");
    EXPECT_FALSE(ledger::findPart(session.db(), core::registeredText(typed)));

    const auto everything = [] {
        return ledgerDump() + testsupport::adminSql(QStringLiteral(
                                  "select * from tb_part; select * from tb_part_old;"
                                  "select * from tb_store_old; select * from tb_ledger_check;"
                                  "select * from tb_ledger_repair"));
    };
    runUpgrade();
    const QString afterFirst = everything();
    runUpgrade(); // a second run changes nothing more
    EXPECT_EQ(everything(), afterFirst);

    // Found as the posting window looks it up, with its texts in the registered form.
    const std::optional<ledger::PartInfo> found =
        ledger::findPart(session.db(), core::registeredText(typed));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->partNo, converted);
    EXPECT_EQ(found->partName, QStringLiteral("O’Ring， large"));
    EXPECT_EQ(
        ledger::partNumbersStartingWith(session.db(), core::registeredText(QStringLiteral("O'R"))),
        QStringList{converted});
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select concat_ws('|',part_desc,goods_model,mk_name,location) from tb_part "
                  "where part_no='o’ring，12'")),
              QStringLiteral("fits A，B|M’1|Mk， Ltd|A’1，2"));
    // Its ledger moved with it (each row keeps its letter case), and posts on.
    EXPECT_EQ(
        rows(converted, QStringLiteral("part_no,balance,isbalance")),
        (QStringList{QStringLiteral("o’ring，12\t5\tN"), QStringLiteral("O’RING，12\t3\tY")}));
    EXPECT_EQ(ledger::currentBalance(session.db(), core::registeredText(typed)), 3);
    EXPECT_EQ(post(Action::StockOut, core::registeredText(typed), 1).balance, 2);
    // The archives, the check's findings and the repair log name the part as it is now stored.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select concat_ws('|',(select group_concat(part_no,part_name) from tb_part_old),"
                  "(select group_concat(part_no) from tb_store_old),"
                  "(select group_concat(part_no) from tb_ledger_check),"
                  "(select group_concat(part_no) from tb_ledger_repair))")),
              QStringLiteral("OLD’1x，y|OLD’1|o’ring，12|o’ring，12"));
    // Both spellings registered: neither part merged, each keeps its own ledger.
    EXPECT_EQ(
        testsupport::adminSql(QStringLiteral(
            "select group_concat(p.part_no,':',s.min_qty order by s.min_qty) from tb_part p "
            "join tb_store s on binary s.part_no = binary p.part_no where p.part_no like 'B%'")),
        QStringLiteral("B’1:4,B'1:7"));
    EXPECT_EQ(ledger::findPart(session.db(), core::registeredText(QStringLiteral("B'1")))->partName,
              QStringLiteral("curly"));
}

// ---------------------------------------------------------------- failures in the middle

TEST_F(LedgerRulesTest, AFailedInsertLeavesTheLedgerAsItWas) {
    addPart(QStringLiteral("P-FAIL"));
    post(Action::StockIn, QStringLiteral("P-FAIL"), 10, QStringLiteral("admin"), 50);
    const QString before = ledgerDump();

    ledger::Posting posting;
    posting.action = Action::StockOut;
    posting.partNo = QStringLiteral("P-FAIL");
    posting.quantity = *core::Quantity::of(4);
    posting.userId = QStringLiteral("admin");
    posting.reference = QString(150, QLatin1Char('R')); // longer than the column: the insert fails
    EXPECT_THROW(ledger::postMovement(session.db(), posting), data::DbError);
    EXPECT_EQ(ledgerDump(), before);

    posting.reference = QStringLiteral("CK-1");
    EXPECT_EQ(ledger::postMovement(session.db(), posting).balance, 6);
    EXPECT_EQ(rows(QStringLiteral("P-FAIL"), QStringLiteral("balance,isbalance")),
              (QStringList{QStringLiteral("10\tN"), QStringLiteral("6\tY")}));
}

TEST_F(LedgerRulesTest, AConnectionKilledBetweenStatementsIsRunAgainWholeOnANewLink) {
    addPart(QStringLiteral("P-KILL"));
    post(Action::StockIn, QStringLiteral("P-KILL"), 10, QStringLiteral("admin"), 50);
    const qint64 victim = session.db().serverThreadId();

    // Another session holds the current ledger row, so the posting stops at its un-marking,
    // after it has locked the part and read the balance; then its connection is killed.
    data::Connection blocker;
    blocker.open(testsupport::connectionString());
    data::Transaction hold(blocker);
    blocker.query(data::Statement(
        QStringLiteral("select * from tb_store where part_no='P-KILL' for update")));

    std::atomic<bool> killed{false};
    QString isolation;
    std::thread killer([&] {
        for (int i = 0; i < 200 && !killed; ++i) {
            const QString state = testsupport::adminSql(
                QStringLiteral("select state from information_schema.processlist where id=%1")
                    .arg(victim));
            // "Searching rows for update" or "Updating": waiting for the held row.
            if (state.contains(QLatin1String("update"), Qt::CaseInsensitive)) {
                isolation = testsupport::adminSql(
                    QStringLiteral("select trx_isolation_level from information_schema.innodb_trx "
                                   "where trx_mysql_thread_id=%1")
                        .arg(victim));
                testsupport::adminSql(QStringLiteral("KILL %1").arg(victim));
                killed = true;
                hold.commit();
            }
            QThread::msleep(20);
        }
    });
    // Nothing of the killed run stood; the posting ran again from the start and was saved once.
    EXPECT_EQ(postOn(session.db(), Action::StockOut, QStringLiteral("P-KILL"), 4).balance, 6);
    killer.join();
    ASSERT_TRUE(killed);
    // Row locks only: postings of other parts never wait for this one's gaps.
    EXPECT_EQ(isolation, QStringLiteral("READ COMMITTED"));
    EXPECT_EQ(rows(QStringLiteral("P-KILL"), QStringLiteral("balance,isbalance")),
              (QStringList{QStringLiteral("10\tN"), QStringLiteral("6\tY")}));
    EXPECT_NE(session.db().serverThreadId(), victim);
}

// ---------------------------------------------------------------- several clients at once

namespace {} // namespace

TEST_F(LedgerRulesTest, ConcurrentClientsNeverCorruptTheRunningBalances) {
    const QStringList parts{QStringLiteral("C-001"), QStringLiteral("C-002"),
                            QStringLiteral("C-003")};
    for (const QString& part : parts)
        addPart(part);
    constexpr int kClients = 5;
    constexpr int kPostingsEach = 80;
    std::atomic<int> saved{0};
    std::atomic<int> refused{0};
    std::atomic<int> errors{0};
    // Managers, who may post adjustments.
    auto links = testsupport::clerkLinks(QStringLiteral("clerk"), kClients, 2);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            data::Connection& conn = *links[c];
            std::mt19937 random(1234 + c);
            for (int i = 0; i < kPostingsEach; ++i) {
                ledger::Posting posting;
                posting.partNo = parts[static_cast<int>(random() % 3)];
                posting.userId = QStringLiteral("clerk%1").arg(c);
                posting.reference = QStringLiteral("R%1-%2").arg(c).arg(i);
                posting.reason = QStringLiteral("盘点");
                switch (random() % 3) {
                case 0:
                    posting.action = Action::StockIn;
                    posting.quantity = *core::Quantity::of(1 + random() % 9);
                    posting.currency = QStringLiteral("人民币");
                    posting.rate = *core::Money::parse(QStringLiteral("1"), 6);
                    posting.price = *core::Money::parse(QStringLiteral("2.5"), 4);
                    posting.localPrice = *core::Money::parse(QStringLiteral("2.5"));
                    posting.localMoney = *posting.localPrice.times(posting.quantity);
                    break;
                case 1:
                    posting.action = Action::StockOut;
                    posting.quantity = *core::Quantity::of(1 + random() % 12);
                    break;
                default:
                    posting.action = Action::Adjust;
                    posting.quantity = *core::Quantity::of(static_cast<int>(random() % 7) - 3);
                    if (posting.quantity.units() == 0)
                        posting.quantity = *core::Quantity::of(2);
                    break;
                }
                try {
                    if (ledger::postMovement(conn, posting).outcome == Outcome::Posted)
                        ++saved;
                    else
                        ++refused;
                } catch (const data::DbError&) {
                    ++errors;
                }
            }
        });
    }
    for (std::thread& client : clients)
        client.join();

    EXPECT_EQ(errors, 0);
    EXPECT_EQ(saved + refused, kClients * kPostingsEach);
    const int rowsInAll = testsupport::expectSoundChains(parts, true);
    EXPECT_EQ(rowsInAll, saved.load());
    EXPECT_GT(saved, kClients * kPostingsEach / 2);
}

namespace {

// The test server, killed with SIGKILL and started again from its own settings.
class ServerCrash {
public:
    ServerCrash()
        : m_folder(QFileInfo(qEnvironmentVariable("KORVANE_TEST_SOCKET")).path()) {}

    bool killNow() {
        QFile pidFile(m_folder + QStringLiteral("/mariadbd.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return false;
        const auto pid = static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong());
        return pid > 0 && ::kill(pid, SIGKILL) == 0;
    }

    // Starts the server again and waits until it answers (crash recovery included).
    bool restart() {
        QThread::msleep(300);
        if (!QProcess::startDetached(
                QStringLiteral("mariadbd"),
                {QStringLiteral("--defaults-file=") + m_folder + QStringLiteral("/my.cnf")}))
            return false;
        for (int i = 0; i < 150; ++i) {
            try {
                if (testsupport::adminSql(QStringLiteral("select 1"), QString()) ==
                    QLatin1String("1"))
                    return true;
            } catch (const std::exception&) {
            }
            QThread::msleep(200);
        }
        return false;
    }

private:
    QString m_folder;
};

} // namespace

// Clerks post while the server is killed and comes back. Whatever each clerk was told must be
// what the ledger holds: saved means its row is there once, not saved means no row.
TEST_F(LedgerRulesTest, AServerKilledDuringABurstNeverMisreportsASave) {
    const QStringList parts{QStringLiteral("K-001"), QStringLiteral("K-002")};
    for (const QString& part : parts)
        addPart(part);
    constexpr int kClients = 4;
    constexpr int kPostingsEach = 60;
    enum class Told { Saved, Refused, NotSaved, Unknown };
    std::vector<std::vector<Told>> told(kClients, std::vector<Told>(kPostingsEach));
    std::atomic<int> done{0};
    auto links = testsupport::clerkLinks(QStringLiteral("clerk"), kClients, 3);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            data::Connection& conn = *links[c];
            std::mt19937 random(77 + c);
            for (int i = 0; i < kPostingsEach; ++i, ++done) {
                ledger::Posting posting;
                posting.partNo = parts[static_cast<int>(random() % 2)];
                posting.userId = QStringLiteral("clerk%1").arg(c);
                posting.reference = QStringLiteral("K%1-%2").arg(c).arg(i);
                posting.action = random() % 3 ? Action::StockIn : Action::StockOut;
                posting.quantity = *core::Quantity::of(1 + random() % 5);
                try {
                    told[c][i] = ledger::postMovement(conn, posting).outcome == Outcome::Posted
                                     ? Told::Saved
                                     : Told::Refused;
                } catch (const data::DbError& error) {
                    told[c][i] = error.unitOutcome() == data::UnitOutcome::Unknown ? Told::Unknown
                                                                                   : Told::NotSaved;
                    QThread::msleep(30);
                }
            }
        });
    }
    ServerCrash crash;
    while (done < kClients * kPostingsEach / 3)
        QThread::msleep(5);
    ASSERT_TRUE(crash.killNow());
    const bool restarted = crash.restart();
    for (std::thread& client : clients)
        client.join();
    ASSERT_TRUE(restarted);

    int counts[4] = {};
    for (int c = 0; c < kClients; ++c) {
        for (int i = 0; i < kPostingsEach; ++i) {
            const Told t = told[c][i];
            ++counts[static_cast<int>(t)];
            if (t == Told::Unknown)
                continue;
            const int stored =
                testsupport::adminSql(
                    QStringLiteral("select count(*) from tb_store where menu='K%1-%2'")
                        .arg(c)
                        .arg(i))
                    .toInt();
            EXPECT_EQ(stored, t == Told::Saved ? 1 : 0) << "posting K" << c << "-" << i;
        }
    }
    std::cout << "burst with a server kill: saved " << counts[0] << ", refused " << counts[1]
              << ", not saved " << counts[2] << ", unknown " << counts[3] << "\n";
    EXPECT_GT(counts[0], 0);
    const int rowsInAll = testsupport::expectSoundChains(parts, true);
    EXPECT_GE(rowsInAll, counts[0]);
    EXPECT_LE(rowsInAll, counts[0] + counts[3]);
}

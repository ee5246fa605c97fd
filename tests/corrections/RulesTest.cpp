// The correction rules without windows: edit and delete with their re-chaining, the state read
// under the part's lock, the row lookup, the time limit, the effect shown before writing, several
// clients at once and a connection killed half-way.
#include "CorrectionsFixture.h"

#include "data/DbError.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace correctiontest {
namespace {

using corrections::deletePosting;
using corrections::Edit;
using corrections::editPosting;
using Kind = corrections::Outcome::Kind;

// One posting made before the correction: its action and its signed quantity.
struct Move {
    Action action;
    int qty;
};

struct ChainCase {
    const char* name;
    std::vector<Move> moves;   // postings of part P, in order
    int target;                // index of the corrected posting
    std::optional<int> newQty; // edit to this quantity; none: delete
    const char* newRef;        // edit: the new reference (or reason)
    QStringList expected;      // P's balance and mark afterwards
};

class ChainTest : public CorrectionsTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, ReChainsThePartAndLeavesOthersAlone) {
    const ChainCase& c = GetParam();
    addPart(QStringLiteral("P"));
    addPart(QStringLiteral("Q"));
    // Q gets 7 in and then one stock-out after each posting of P, so Q's rows sit between P's by
    // id. A re-chain that shifted every row after the target, whatever its part, would change Q's
    // balances, which are compared before and after.
    post(Action::StockIn, QStringLiteral("Q"), 7);
    std::vector<int> ids;
    for (const Move& m : c.moves) {
        ids.push_back(post(m.action, QStringLiteral("P"), m.qty));
        post(Action::StockOut, QStringLiteral("Q"), 1);
    }
    const QStringList other = balances(QStringLiteral("Q"));
    // The target row as the list would hand it over, read before the correction runs.
    const corrections::HeldPosting h = held(ids[static_cast<std::size_t>(c.target)]);

    corrections::Outcome outcome;
    if (c.newQty) {
        Edit edit;
        edit.newQty = *core::Quantity::of(*c.newQty);
        edit.newRefNo = QString::fromUtf8(c.newRef);
        // The reference doubles as the reason, which the adjustment cases need.
        edit.reason = QString::fromUtf8(c.newRef);
        outcome = editPosting(session.db(), h, edit);
    } else {
        outcome = deletePosting(session.db(), h);
    }
    // Every case in the table is a correction the rules accept; the refusals are tested separately
    // below.
    EXPECT_EQ(outcome.kind, Kind::Done);
    EXPECT_EQ(balances(QStringLiteral("P")), c.expected);
    EXPECT_EQ(balances(QStringLiteral("Q")), other);
}

// Short names keep the case table readable.
const Action In = Action::StockIn;
const Action Out = Action::StockOut;
const Action Back = Action::Return;
const Action Adj = Action::Adjust;

// Worked example: in EarlierStockInDeletedLowersLaterRows the balances 10, 15, 12, 13 lose the 5
// in, so each later row drops by 5 to 10, 7, 8. In AdjustmentFromMinusTwoToPlusOne the chain 10,
// 8, 7 moves up by 3 to 10, 11, 10. OnlyRowDeletedLeavesNoMark expects no rows at all.
INSTANTIATE_TEST_SUITE_P(
    Corrections, ChainTest,
    ::testing::Values(ChainCase{"OnlyRowDeletedLeavesNoMark", {{In, 5}}, 0, {}, "", {}},
                      ChainCase{"LatestDeletedMarksThePreviousRow",
                                {{In, 5}, {Out, 2}, {In, 4}},
                                2,
                                {},
                                "",
                                chain({"5 N", "3 Y"})},
                      ChainCase{"EarlierStockInDeletedLowersLaterRows",
                                {{In, 10}, {In, 5}, {Out, 3}, {Adj, 1}},
                                1,
                                {},
                                "",
                                chain({"10 N", "7 N", "8 Y"})},
                      ChainCase{"StockOutRaisedLowersFromThatRowOn",
                                {{In, 10}, {Out, 3}, {In, 2}},
                                1,
                                5,
                                "REF",
                                chain({"10 N", "5 N", "7 Y"})},
                      ChainCase{"EarlierStockOutDeletedRaisesLaterRows",
                                {{In, 10}, {Out, 4}, {In, 1}},
                                1,
                                {},
                                "",
                                chain({"10 N", "11 Y"})},
                      ChainCase{"ReferenceOnlyEditShiftsNothing",
                                {{In, 10}, {Out, 3}},
                                0,
                                10,
                                "NEW-REF",
                                chain({"10 N", "7 Y"})},
                      // A later stock-out would become the limit of the return: an
                      // adjustment follows it instead.
                      ChainCase{"ReturnRaisedAddsToLaterRows",
                                {{In, 10}, {Out, 5}, {Back, 2}, {Adj, -1}},
                                2,
                                4,
                                "REF",
                                chain({"10 N", "5 N", "9 N", "8 Y"})},
                      ChainCase{"ReturnDeletedLowersLaterRows",
                                {{In, 10}, {Out, 5}, {Back, 3}, {Out, 1}},
                                2,
                                {},
                                "",
                                chain({"10 N", "5 N", "4 Y"})},
                      ChainCase{"AdjustmentLoweredFromFiveToTwo",
                                {{In, 10}, {Adj, 5}, {Out, 1}},
                                1,
                                2,
                                "盘点差异",
                                chain({"10 N", "12 N", "11 Y"})},
                      ChainCase{"AdjustmentFromMinusTwoToPlusOne",
                                {{In, 10}, {Adj, -2}, {Out, 1}},
                                1,
                                1,
                                "REF",
                                chain({"10 N", "11 N", "10 Y"})},
                      ChainCase{"NegativeAdjustmentDeletedRaisesLaterRows",
                                {{In, 10}, {Adj, -3}, {Out, 1}},
                                1,
                                {},
                                "",
                                chain({"10 N", "9 Y"})}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what is written

TEST_F(CorrectionsTest, EditWritesQuantityReferenceMoneyAndReason) {
    addPart(QStringLiteral("P"));
    const int in = post(Action::StockIn, QStringLiteral("P"), 10, QStringLiteral("IN-1"));
    const int adj = post(Action::Adjust, QStringLiteral("P"), 5, QStringLiteral("旧原因"));

    Edit edit;
    edit.newQty = *core::Quantity::of(12);
    edit.newRefNo = QStringLiteral("IN-2");
    // The stock-in goes from 10 to 12 at the part's average of 5 a unit, so its money becomes
    // 60.00.
    ASSERT_EQ(editPosting(session.db(), held(in), edit).kind, Kind::Done);
    // The average (5 a unit) is taken before the row is rewritten.
    EXPECT_EQ(rows(QStringLiteral("P"), QStringLiteral("min_qty,menu,local_money,ori_price"))[0],
              QStringLiteral("12\tIN-2\t60.00\t5.0000"));

    const QString reason = QString(120, QChar(0x76D8)); // 盘 ×120
    edit.newQty = *core::Quantity::of(2);
    // The reference is cut to 30 characters here and the reason by cutReason. The row read back
    // holds 30 and 100 characters.
    edit.newRefNo = reason.left(30);
    edit.reason = ledger::cutReason(reason);
    // The adjustment goes from 5 to 2 and is valued at the same average of 5 a unit, giving 10.00.
    ASSERT_EQ(editPosting(session.db(), held(adj), edit).kind, Kind::Done);
    const QStringList f =
        rows(QStringLiteral("P"), QStringLiteral("min_qty,char_length(menu),char_length(aj_rsn),"
                                                 "local_money"))[1]
            .split(QLatin1Char('\t'));
    EXPECT_EQ(f, (QStringList{QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("100"),
                              QStringLiteral("10.00")}));
}

TEST_F(CorrectionsTest, MoneyIsZeroWithoutAnAveragePrice) {
    addPart(QStringLiteral("P"));
    // The only row is an adjustment, with no stock-in to give an average price, so the money
    // written for the new quantity 6 is 0.00.
    const int adj = post(Action::Adjust, QStringLiteral("P"), 4);
    Edit edit;
    edit.newQty = *core::Quantity::of(6);
    ASSERT_EQ(editPosting(session.db(), held(adj), edit).kind, Kind::Done);
    EXPECT_EQ(rows(QStringLiteral("P"), QStringLiteral("local_money")),
              QStringList{QStringLiteral("0.00")});
}

// The staff who posted a return bounds its correction by their latest stock-out of the part, as
// it stands under the lock: the new quantity itself counts, not the change.
TEST_F(CorrectionsTest, AReturnIsCorrectedWithinItsStaffsLatestStockOut) {
    addPart(QStringLiteral("P"));
    post(Action::StockIn, QStringLiteral("P"), 20);
    const int out = post(Action::StockOut, QStringLiteral("P"), 5, QStringLiteral("CK"),
                         QStringLiteral("clerk"));
    const int back =
        post(Action::Return, QStringLiteral("P"), 2, QStringLiteral("TK"), QStringLiteral("clerk"));
    // The four cases run in order on the same return and carry over. The edit to 5 that succeeds
    // makes the return 5. The later SQL changes or removes the stock-out directly, without
    // re-chaining.
    const struct {
        const char* what;
        const char* sql; // run before the edit, %1 the stock-out's id
        int newQty;
        Kind kind;
    } cases[] = {
        {"above the stock-out", "", 6, Kind::ExceedsLastStockOut},
        {"the stock-out itself", "", 5, Kind::Done},
        {"its stock-out corrected down meanwhile", "update tb_store set min_qty=3 where id=%1", 4,
         Kind::ExceedsLastStockOut},
        {"its stock-out deleted meanwhile", "delete from tb_store where id=%1", 3,
         Kind::NoStockOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.sql)
            testsupport::adminSql(QString::fromLatin1(c.sql).arg(out));
        Edit edit;
        edit.newQty = *core::Quantity::of(c.newQty);
        edit.newRefNo = QStringLiteral("TK");
        // For a refused edit, a full dump of the table taken here must match afterwards.
        const QString before = testsupport::adminSql(QStringLiteral("select * from tb_store"));
        EXPECT_EQ(editPosting(session.db(), held(back), edit).kind, c.kind);
        if (c.kind != Kind::Done) {
            EXPECT_EQ(testsupport::adminSql(QStringLiteral("select * from tb_store")), before);
        }
    }
}

// ---------------------------------------------------------------- state read under the lock

TEST_F(CorrectionsTest, ARowChangedOrGoneSinceListedIsNotWritten) {
    addPart(QStringLiteral("P"));
    const int first = post(Action::StockIn, QStringLiteral("P"), 10);
    const int second = post(Action::StockOut, QStringLiteral("P"), 3);
    Edit edit;
    edit.newQty = *core::Quantity::of(4);
    edit.newRefNo = QStringLiteral("REF");

    struct Change {
        const char* what;
        const char* sql;
    };
    const Change changes[] = {
        {"quantity", "update tb_store set min_qty=2 where id=%1"},
        {"reference", "update tb_store set menu='OTHER' where id=%1"},
        {"row", "delete from tb_store where id=%1"},
    };
    // Each change is made after the snapshot is held, so edit and delete both find a row that
    // differs from what was listed. They must report Stale and write nothing.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        corrections::HeldPosting h = held(second);
        testsupport::adminSql(QString::fromLatin1(change.sql).arg(second));
        const QString before = ledgerDump();
        EXPECT_EQ(editPosting(session.db(), h, edit).kind, Kind::Stale);
        EXPECT_EQ(deletePosting(session.db(), h).kind, Kind::Stale);
        EXPECT_EQ(ledgerDump(), before);
        // The stock-out is put back with the values it was posted with (3, REF, balance 7, the
        // latest mark). The next change then starts from the same listed state.
        testsupport::adminSql(QStringLiteral("delete from tb_store where id=%1").arg(second));
        testsupport::adminSql(
            QStringLiteral("insert into tb_store (id,part_no,actions,min_qty,menu,"
                           "balance,isbalance) values (%1,'P',2,3,'REF',7,'Y')")
                .arg(second));
    }
    // The untouched stock-in can still be edited: 10 to 4 shifts both rows by -6, to 4 and 1.
    EXPECT_EQ(editPosting(session.db(), held(first), edit).kind, Kind::Done);
}

TEST_F(CorrectionsTest, ARowListedAsLatestThatNoLongerIsTakesTheLaterRowsPath) {
    addPart(QStringLiteral("P"));
    post(Action::StockIn, QStringLiteral("P"), 10);
    const int listedLatest = post(Action::StockOut, QStringLiteral("P"), 3);
    const corrections::HeldPosting h = held(listedLatest);
    // The row listed as latest gets a later row before the delete runs. The delete must see this
    // under the lock, report wasLatest false and re-chain the later row: 10, 7, 11 becomes 10, 14.
    post(Action::StockIn, QStringLiteral("P"), 4); // another clerk posts meanwhile

    const corrections::Outcome outcome = deletePosting(session.db(), h);
    EXPECT_EQ(outcome.kind, Kind::Done);
    EXPECT_FALSE(outcome.wasLatest);
    EXPECT_EQ(balances(QStringLiteral("P")), chain({"10 N", "14 Y"}));
}

TEST_F(CorrectionsTest, StockOutIncreaseIsBoundByTheRowsBalanceUnderTheLock) {
    addPart(QStringLiteral("P"));
    post(Action::StockIn, QStringLiteral("P"), 5);
    const int out = post(Action::StockOut, QStringLiteral("P"), 3); // balance 2
    post(Action::StockIn, QStringLiteral("P"), 10);
    Edit edit;
    edit.newRefNo = QStringLiteral("REF");
    edit.newQty = *core::Quantity::of(6);
    const QString before = ledgerDump();
    // Raising 3 to 6 would leave 5 - 6 = -1 on the row itself. The bound is that row's own
    // balance, not the later 12.
    EXPECT_EQ(editPosting(session.db(), held(out), edit).kind, Kind::ExceedsStock);
    EXPECT_EQ(ledgerDump(), before);
    edit.newQty = *core::Quantity::of(5);
    // With 5 the row is left at exactly 0, which is allowed, and the later row drops from 12 to
    // 10.
    EXPECT_EQ(editPosting(session.db(), held(out), edit).kind, Kind::Done);
    EXPECT_EQ(balances(QStringLiteral("P")), chain({"5 N", "0 N", "10 Y"}));
}

TEST_F(CorrectionsTest, ABalanceLeavingTheColumnsRangeIsRefusedBeforeWriting) {
    addPart(QStringLiteral("P"));
    const int first = post(Action::StockIn, QStringLiteral("P"), 30000);
    post(Action::StockIn, QStringLiteral("P"), 2000);
    const int out = post(Action::StockOut, QStringLiteral("P"), 1);
    // The balances run 30000, 32000, 31999, 32699.
    post(Action::StockIn, QStringLiteral("P"), 700); // 32699
    const QString before = ledgerDump();
    Edit edit;
    edit.newRefNo = QStringLiteral("REF");
    edit.newQty = *core::Quantity::of(30100);
    // Adding 100 to the first row would carry the last balance to 32799, past the column's range,
    // whose top the next step writes directly: 32767.
    EXPECT_EQ(editPosting(session.db(), held(first), edit).kind, Kind::BalanceOutOfRange);
    // Deleting a stock-out gives its quantity back to every later row.
    testsupport::adminSql(QStringLiteral("update tb_store set balance=32767 where part_no='P' and "
                                         "isbalance='Y'"));
    const QString raised = ledgerDump();
    // With the last balance at 32767, giving back the 1 would make 32768, so nothing is written.
    EXPECT_EQ(deletePosting(session.db(), held(out)).kind, Kind::BalanceOutOfRange);
    EXPECT_EQ(ledgerDump(), raised);
    // Shows the direct update took effect, so the unchanged dump above is not a comparison of an
    // untouched ledger.
    EXPECT_NE(before, raised);
}

// Postings and corrections that lower the balances of a part and leave one below zero: refused
// with the lowest balance unless the user confirmed and his role may; nothing is written then.
TEST_F(CorrectionsTest, ABalanceBelowZeroNeedsTheConsentOfARoleThatMayGiveIt) {
    using ledger::NegativeConsent;
    using Role = core::Role;
    // Four operations on the chain 5, 2, 1; the first three lower it, EditInUp raises it.
    enum class Op { Adjust, EditOut, DeleteIn, EditInUp };
    const struct {
        const char* name;
        Op op;
        NegativeConsent consent;
        bool done;
        int lowest;
    } cases[] = {
        {"adjust, no consent", Op::Adjust, {false, Role::Admin}, false, -4},
        {"adjust, normal user confirmed", Op::Adjust, {true, Role::Normal}, false, -4},
        {"adjust, guest confirmed", Op::Adjust, {true, Role::Guest}, false, -4},
        {"adjust, manager confirmed", Op::Adjust, {true, Role::Manager}, true, 0},
        {"stock-out edit, no consent", Op::EditOut, {false, Role::Manager}, false, -1},
        {"stock-out edit, normal user confirmed", Op::EditOut, {true, Role::Normal}, false, -1},
        {"stock-out edit, admin confirmed", Op::EditOut, {true, Role::Admin}, true, 0},
        {"delete the stock-in, no consent", Op::DeleteIn, {false, Role::Admin}, false, -4},
        {"delete the stock-in, admin confirmed", Op::DeleteIn, {true, Role::Admin}, true, 0},
        // Raising balances never needs it.
        {"stock-in raised, normal user", Op::EditInUp, {false, Role::Normal}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied, so every case starts from the same fresh chain and the same
        // kind of ids.
        testsupport::adminSql(QStringLiteral("delete from tb_store; delete from tb_part"));
        addPart(QStringLiteral("P"));
        const int in = post(Action::StockIn, QStringLiteral("P"), 5);
        const int out = post(Action::StockOut, QStringLiteral("P"), 3);
        post(Action::StockOut, QStringLiteral("P"), 1); // balances 5, 2, 1
        const QString before = ledgerDump();
        int lowest = 0;
        bool done = false;
        // Posting -5 on the last balance of 1 would leave -4. Among the confirmed cases, only the
        // manager's is accepted.
        if (c.op == Op::Adjust) {
            ledger::Posting p;
            p.action = Action::Adjust;
            p.partNo = QStringLiteral("P");
            p.quantity = *core::Quantity::of(-5);
            p.userId = QStringLiteral("admin");
            p.reason = QStringLiteral("盘亏");
            p.negative = c.consent;
            const ledger::PostResult r = ledger::postMovement(session.db(), p);
            done = r.outcome == ledger::PostResult::Outcome::Posted;
            if (!done) {
                EXPECT_EQ(r.outcome, ledger::PostResult::Outcome::WouldGoNegative);
                lowest = r.lowestBalance;
            }
        } else {
            corrections::Outcome o;
            if (c.op == Op::DeleteIn) {
                // Deleting the 5 in turns 2 and 1 into -3 and -4, so the lowest balance is -4.
                o = deletePosting(session.db(), held(in), c.consent);
            } else {
                // The stock-out from 3 to 5 leaves 0 on its own row and -1 after it; the
                // stock-in from 5 to 6 raises every row.
                Edit edit;
                edit.newRefNo = QStringLiteral("REF");
                edit.newQty = *core::Quantity::of(c.op == Op::EditOut ? 5 : 6);
                edit.negative = c.consent;
                o = editPosting(session.db(), held(c.op == Op::EditOut ? out : in), edit);
            }
            done = o.kind == Kind::Done;
            if (!done) {
                EXPECT_EQ(o.kind, Kind::WouldGoNegative);
                lowest = o.lowestBalance;
            }
        }
        EXPECT_EQ(done, c.done);
        // A completed operation leaves lowest at 0, which the cases expect. A refusal reports the
        // lowest balance it would have left.
        EXPECT_EQ(lowest, c.lowest);
        if (!c.done) {
            EXPECT_EQ(ledgerDump(), before);
        }
    }
}

TEST_F(CorrectionsTest, MoneyIsCheckedAsWrittenBeforeAnythingIsWritten) {
    // Three units in at 9e12 a unit, and three at 3333333333333.33 a unit.
    addPart(QStringLiteral("P"));
    const int in = post(Action::StockIn, QStringLiteral("P"), 3);
    const int out = post(Action::StockOut, QStringLiteral("P"), 1);
    const int adj = post(Action::Adjust, QStringLiteral("P"), 1, QStringLiteral("盘点"));
    addPart(QStringLiteral("Q"));
    const int edgeIn = post(Action::StockIn, QStringLiteral("Q"), 3);
    const int edgeAdj = post(Action::Adjust, QStringLiteral("Q"), 1, QStringLiteral("盘点"));
    // Writing the money of both stock-ins directly makes P's average 27000000000000 / 3 = 9e12 a
    // unit and Q's 9999999999999.99 / 3 = 3333333333333.33 a unit.
    testsupport::adminSql(
        QStringLiteral("update tb_store set local_money=27000000000000 where id=%1;"
                       "update tb_store set local_money=9999999999999.99 where id=%2")
            .arg(in)
            .arg(edgeIn));

    // The cases run in order on the same rows. The edge adjustment of 3 is written, 3 ×
    // 3333333333333.33 = 9999999999999.99, before 4 is tried, which would give 13333333333333.32.
    const struct {
        int id;
        short newQty;
        Kind kind;
        const char* money; // local_money of the row afterwards
    } cases[] = {
        {adj, 2000, Kind::MoneyOutOfRange, nullptr}, // 1.8e16: beyond the column itself
        {out, 2, Kind::MoneyOutOfRange, nullptr},    // 1.8e13: beyond the money limit
        {in, 2, Kind::MoneyOutOfRange, nullptr},     // the average still counts the old row
        {edgeAdj, 3, Kind::Done, "9999999999999.99"}, {edgeAdj, 4, Kind::MoneyOutOfRange, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newQty);
        const QString before = ledgerDump();
        Edit edit;
        edit.newQty = *core::Quantity::of(c.newQty);
        edit.newRefNo = QStringLiteral("REF");
        edit.reason = QStringLiteral("盘点");
        EXPECT_EQ(editPosting(session.db(), held(c.id), edit).kind, c.kind);
        // A row that was written is checked by its money; for a refusal, the whole ledger must be
        // unchanged.
        if (c.money)
            EXPECT_EQ(testsupport::adminSql(
                          QStringLiteral("select local_money from tb_store where id=%1").arg(c.id)),
                      QString::fromLatin1(c.money));
        else
            EXPECT_EQ(ledgerDump(), before);
    }
}

// ---------------------------------------------------------------- finding and opening

TEST_F(CorrectionsTest, TheListedRowIsFoundByAllItsListedValues) {
    addPart(QStringLiteral("P"));
    const int a = post(Action::StockIn, QStringLiteral("P"), 5, QStringLiteral("R1"));
    const int b = post(Action::StockIn, QStringLiteral("P"), 5, QStringLiteral("R2"));
    const int c = post(Action::StockIn, QStringLiteral("P"), 5, QStringLiteral("R2"));
    // The balances run 5, 10, 15, then 14 after the adjustment.
    const int adj = post(Action::Adjust, QStringLiteral("P"), -1, QStringLiteral("盘点"));
    // The clock stands still: all four share part, second, staff and (but the adjustment) action.
    corrections::ListedRow row;
    row.partNo = QStringLiteral("P");
    row.actionWord = QStringLiteral("入库");
    row.quantity = 5;
    row.fillDate = clock->now();
    row.staff = QStringLiteral("admin");
    struct Lookup {
        int balance;
        QVariant ref;
        std::optional<int> id;
    };
    // Part, action, quantity, date and staff match all three stock-ins, so balance and reference
    // must pick one. Balance 15 with R1 matches nothing, and balance 10 with no reference matches
    // nothing because that row carries R2.
    for (const Lookup& l : {Lookup{5, QStringLiteral("R1"), a}, Lookup{10, QStringLiteral("R2"), b},
                            Lookup{15, QStringLiteral("R2"), c},
                            Lookup{15, QStringLiteral("R1"), {}}, Lookup{10, QVariant(), {}}}) {
        row.balance = l.balance;
        row.refNo = l.ref;
        EXPECT_EQ(corrections::findPostingId(session.db(), row), l.id) << l.balance;
    }
    // The adjustment is found by its quantity -1, balance 14, no reference and the balance mark.
    // Its reason is then read back by id.
    row.actionWord = QStringLiteral("调整");
    row.quantity = -1;
    row.balance = 14;
    row.refNo = QVariant();
    row.isBalance = true;
    EXPECT_EQ(corrections::findPostingId(session.db(), row), adj);
    EXPECT_EQ(corrections::adjustmentReason(session.db(), adj), QStringLiteral("盘点"));
    // An action word that is neither the stock-in word nor the adjustment word finds no row.
    row.actionWord = QStringLiteral("移库");
    EXPECT_EQ(corrections::findPostingId(session.db(), row), std::nullopt);
}

TEST(CorrectionLimit, NormalUsersMayOpenUntilTheLastDayOfTheLimit) {
    const QDate posted(2026, 12, 1);
    struct Case {
        core::Role role;
        QDate today;
        bool may;
    };
    // The posting day counts as day 0, with a limit of 3. A normal user may open on days 0 to 3
    // but not on day 4. Administrators and managers may still open months later; a guest may not
    // even on day 0.
    const Case cases[] = {
        {core::Role::Normal, QDate(2026, 12, 1), true},
        {core::Role::Normal, QDate(2026, 12, 4), true},
        {core::Role::Normal, QDate(2026, 12, 5), false},
        {core::Role::Admin, QDate(2027, 6, 1), true},
        {core::Role::Manager, QDate(2027, 6, 1), true},
        {core::Role::Guest, QDate(2026, 12, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corrections::mayOpenCorrection(c.role, 3, posted, c.today), c.may)
            << core::roleNumber(c.role) << " " << c.today.toString(Qt::ISODate).toStdString();
}

// ---------------------------------------------------------------- effect before writing

TEST_F(CorrectionsTest, TheEffectTellsRowsShiftAndLowestBalance) {
    addPart(QStringLiteral("P"));
    const int in = post(Action::StockIn, QStringLiteral("P"), 5);
    const int out = post(Action::StockOut, QStringLiteral("P"), 3); // 2
    post(Action::StockOut, QStringLiteral("P"), 2);                 // 0
    const int last = post(Action::StockIn, QStringLiteral("P"), 4); // 4

    // Raising the stock-out from 3 to 5 shifts its own row and the two after it by -2, giving 0,
    // -2, 2, so the lowest balance is -2.
    corrections::Effect e = corrections::editEffect(session.db(), held(out), 5);
    EXPECT_EQ(e.rows, 3);
    EXPECT_EQ(e.delta, -2);
    EXPECT_EQ(e.lowest, -2);
    // The same quantity shifts nothing, so there is no lowest balance.
    e = corrections::editEffect(session.db(), held(out), 3);
    EXPECT_EQ(e.rows, 0);
    EXPECT_EQ(e.lowest, std::nullopt);
    // Deleting the 5 in shifts the three later rows by -5, giving -3, -5, -1.
    e = corrections::deleteEffect(session.db(), held(in));
    EXPECT_EQ(e.rows, 3);
    EXPECT_EQ(e.delta, -5);
    EXPECT_EQ(e.lowest, -5);
    // The last row is the latest, so deleting it shifts no other row.
    e = corrections::deleteEffect(session.db(), held(last));
    EXPECT_TRUE(e.latest);
    EXPECT_EQ(e.rows, 0);
}

// ---------------------------------------------------------------- several clients at once

TEST_F(CorrectionsTest, ConcurrentPostingsEditsAndDeletesKeepEveryChain) {
    const QStringList parts{QStringLiteral("C-1"), QStringLiteral("C-2"), QStringLiteral("C-3")};
    for (const QString& part : parts)
        addPart(part);
    constexpr int kClients = 5;
    constexpr int kOpsEach = 80;
    // Counters are atomic because every client thread adds to them. The ids deleted are kept under
    // the mutex below.
    std::atomic<int> posted{0}, edited{0}, deleted{0}, stale{0}, refused{0}, errors{0};
    std::mutex deletedIdsLock;
    std::vector<int> deletedIds;
    // Managers, who may post and correct adjustments.
    auto links = testsupport::clerkLinks(QStringLiteral("clerk"), kClients, 2);

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // Each client thread works on its own connection from links, as a separate client would.
        clients.emplace_back([&, c] {
            data::Connection& conn = *links[c];
            // Seeded per client, so each client draws the same choices on every run, though the
            // threads interleave differently.
            std::mt19937 random(4321 + c);
            for (int i = 0; i < kOpsEach; ++i) {
                const QString part = parts[static_cast<int>(random() % 3)];
                try {
                    // Two in five operations post a stock-in or an adjustment, two edit a listed
                    // row and one deletes one.
                    const unsigned what = random() % 5;
                    if (what < 2) {
                        ledger::Posting p;
                        p.partNo = part;
                        p.userId = QStringLiteral("clerk%1").arg(c);
                        p.reference = QStringLiteral("R%1-%2").arg(c).arg(i);
                        p.reason = p.reference;
                        p.action = what == 0 ? Action::StockIn : Action::Adjust;
                        // Stock-ins take 1 to 9 units and adjustments -3 to 3; a zero adjustment
                        // becomes 2.
                        p.quantity = *core::Quantity::of(what == 0 ? 1 + int(random() % 9)
                                                                   : int(random() % 7) - 3);
                        if (p.quantity.units() == 0)
                            p.quantity = *core::Quantity::of(2);
                        if (p.action == Action::StockIn) {
                            p.currency = QStringLiteral("人民币");
                            p.rate = *core::Money::parse(QStringLiteral("2"), 6);
                            p.price = *core::Money::parse(QStringLiteral("2"), 4);
                            p.localPrice = *core::Money::parse(QStringLiteral("2"));
                            p.localMoney = *p.localPrice.times(p.quantity);
                        }
                        if (ledger::postMovement(conn, p).outcome ==
                            ledger::PostResult::Outcome::Posted)
                            ++posted;
                        else
                            ++refused;
                        continue;
                    }
                    // Pick a row as a clerk would from a list read a moment ago.
                    data::Recordset listed = conn.query(data::Statement::of(
                        QStringLiteral("select id,actions,min_qty,menu,aj_rsn from tb_store "
                                       "where part_no=? order by id"),
                        part));
                    if (listed.isEmpty())
                        continue;
                    listed.moveTo(static_cast<int>(random() % listed.recordCount()));
                    corrections::HeldPosting h;
                    h.postingId = listed.field(QStringLiteral("id")).toInt();
                    h.partNo = part;
                    h.action = static_cast<Action>(listed.field(QStringLiteral("actions")).toInt());
                    h.oldQty = listed.field(QStringLiteral("min_qty")).toInt();
                    h.oldRefNo = listed.text(QStringLiteral("menu"));
                    h.oldReason = listed.text(QStringLiteral("aj_rsn"));
                    corrections::Outcome outcome;
                    if (what < 4) {
                        Edit edit;
                        edit.newQty = *core::Quantity::of(1 + random() % 9);
                        edit.newRefNo = QStringLiteral("E%1-%2").arg(c).arg(i);
                        edit.reason = edit.newRefNo;
                        if (h.action == Action::Adjust)
                            h.oldRefNo.clear();
                        outcome = editPosting(conn, h, edit);
                        if (outcome.kind == Kind::Done)
                            ++edited;
                    } else {
                        outcome = deletePosting(conn, h);
                        if (outcome.kind == Kind::Done) {
                            ++deleted;
                            const std::lock_guard<std::mutex> guard(deletedIdsLock);
                            deletedIds.push_back(h.postingId);
                        }
                    }
                    // Stale counts rows changed by another client since they were listed. Any
                    // other outcome that is not Done counts as a refusal, for example a stock-out
                    // that would exceed stock.
                    if (outcome.kind == Kind::Stale)
                        ++stale;
                    else if (outcome.kind != Kind::Done)
                        ++refused;
                } catch (const data::DbError& error) {
                    // A database error is counted and fails the test instead of being lost in the
                    // thread.
                    ++errors;
                    ADD_FAILURE() << error.description().toStdString();
                }
            }
        });
    }
    for (std::thread& client : clients)
        client.join();

    EXPECT_EQ(errors, 0);
    EXPECT_GT(edited, 20);
    EXPECT_GT(deleted, 10);
    // expectSoundChains checks each part's chain and returns the total number of rows. The parts
    // started empty and edits neither add nor remove rows, so that total must equal successful
    // posts less successful deletes.
    const int rowsInAll = testsupport::expectSoundChains(parts, false);
    // Every posting that reported success is there, every deletion that did is gone, once.
    EXPECT_EQ(rowsInAll, posted - deleted);
    std::sort(deletedIds.begin(), deletedIds.end());
    // After sorting, an id reported deleted twice would sit next to itself.
    EXPECT_EQ(std::adjacent_find(deletedIds.begin(), deletedIds.end()), deletedIds.end());
    for (int id : deletedIds)
        EXPECT_EQ(testsupport::adminSql(
                      QStringLiteral("select count(*) from tb_store where id=%1").arg(id)),
                  QStringLiteral("0"));
    // The edits that reported success are in the ledger: each wrote its own reference, and
    // those rows not deleted or edited again since still carry it.
    EXPECT_GT(
        testsupport::adminSql(QStringLiteral("select count(*) from tb_store where menu like 'E%'"))
            .toInt(),
        0);
}

// ---------------------------------------------------------------- a connection killed half-way

// Holds the part's last ledger row from another session, so the correction stops at its balance
// shift (after its first write); then kills the correction's connection there.
// Kills the victim's session while its shift waits on a row lock of a second session, then lets
// the lock go: the correction must be run again whole on a new link and be applied once.
void killMidShift(qint64 victim, int heldId, const std::function<void()>& correction) {
    // The blocker opens its own connection, so the row lock belongs to a session other than the
    // victim's.
    data::Connection blocker;
    blocker.open(testsupport::connectionString());
    data::Transaction hold(blocker);
    // Locking the row inside an open transaction makes the correction's balance shift wait on it,
    // after the correction has made its first write.
    blocker.query(data::Statement::of(
        QStringLiteral("select * from tb_store where id=? for update"), heldId));
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        // Polls up to 300 times, 20 ms apart (about 6 seconds). When the victim's running
        // statement contains the balance shift, the victim's session is killed.
        for (int i = 0; i < 300 && !killed; ++i) {
            const QString info = testsupport::adminSql(
                QStringLiteral("select info from information_schema.processlist where id=%1")
                    .arg(victim));
            if (info.contains(QLatin1String("balance=balance"))) {
                testsupport::adminSql(QStringLiteral("KILL %1").arg(victim));
                killed = true;
            }
            QThread::msleep(20);
        }
        // The lock is released whether or not the kill happened, so the correction never waits on
        // it for good.
        hold.commit();
    });
    // The kill must be absorbed inside the correction, by running it again on a new link, rather
    // than surfacing as an exception.
    EXPECT_NO_THROW(correction());
    killer.join();
    EXPECT_TRUE(killed);
}

TEST_F(CorrectionsTest, AConnectionKilledMidEditOrDeleteIsRunAgainWholeAndAppliedOnce) {
    addPart(QStringLiteral("P"));
    const int first = post(Action::StockIn, QStringLiteral("P"), 10);
    const int second = post(Action::StockOut, QStringLiteral("P"), 2);
    const int last = post(Action::StockIn, QStringLiteral("P"), 3);
    Edit edit;
    edit.newQty = *core::Quantity::of(12);
    edit.newRefNo = QStringLiteral("REF");

    // The chain 10, 8, 11 gets the first row raised from 10 to 12, which adds 2 to every row: 12,
    // 10, 13, the result of exactly one whole application.
    killMidShift(session.db().serverThreadId(), last,
                 [&] { EXPECT_EQ(editPosting(session.db(), held(first), edit).kind, Kind::Done); });
    EXPECT_EQ(balances(QStringLiteral("P")), chain({"12 N", "10 N", "13 Y"}));
    // The session is on a new link after the kill, so its server thread id is read again for the
    // second victim.
    killMidShift(session.db().serverThreadId(), last,
                 [&] { EXPECT_EQ(deletePosting(session.db(), held(second)).kind, Kind::Done); });
    // Deleting the stock-out of 2 gives 2 back to the last row, so the chain becomes 12, 15.
    EXPECT_EQ(balances(QStringLiteral("P")), chain({"12 N", "15 Y"}));
}

} // namespace
} // namespace correctiontest

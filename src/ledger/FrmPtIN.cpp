/*
 * Stock-in window that adds currency, price and converted local amounts to the shared posting
 * form. Form_Load fills the currency combo from valid tb_exchg rows and keeps the recordset, which
 * rateOf filters by name. A change of currency, price or quantity reruns txtPrice_Change, which
 * recomputes the rate, total, local price and local total in read-only boxes. CheckInput vets
 * those computed values, fillPosting copies them into the posting, and cmdSave_Click hands the
 * save to savePosting with the success text and the list of boxes.
 */
#include "ledger/FrmPtIN.h"

#include "core/AppState.h"
#include "core/Numbers.h"
#include "data/Connection.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

namespace {

// The money boxes are read-only and kept out of the tab chain; they only show values set by
// Combo3_Click and txtPrice_Change.
QLineEdit* moneyBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

FrmPtIN::FrmPtIN(QWidget* parent)
    : PostingWindow(Action::StockIn, QStringLiteral("FrmPtIN"), QStringLiteral("入库单"), true,
                    parent) {
    makeRefNo(QStringLiteral("入库单号"), lblRefNo, txtRefNo);
    lblCurrency = label(this, "lblCurrency", QStringLiteral("币种"));
    Combo3 = new QComboBox(this);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    // Not editable, so the combo text is either empty or one of the currency names loaded from the
    // recordset that rateOf filters.
    Combo3->setEditable(false);
    lblRate = label(this, "lblRate", QStringLiteral("汇率"));
    txtRate = moneyBox(this, "txtRate");
    lblPrice = label(this, "lblPrice", QStringLiteral("单价"));
    txtPrice = new QLineEdit(this);
    txtPrice->setObjectName(QStringLiteral("txtPrice"));
    txtPrice->setMaxLength(20);
    txtPrice->setAlignment(Qt::AlignRight);
    lblTotal = label(this, "lblTotal", QStringLiteral("金额"));
    txtTotal = moneyBox(this, "txtTotal");
    lblLocalPrice = label(this, "lblLocalPrice", QStringLiteral("本币单价"));
    txtLocalPrice = moneyBox(this, "txtLocalPrice");
    lblLocalTotal = label(this, "lblLocalTotal", QStringLiteral("本币金额"));
    txtLocalTotal = moneyBox(this, "txtLocalTotal");

    QGridLayout* grid = postingGrid();
    grid->addWidget(lblRefNo, 3, 0);
    grid->addWidget(txtRefNo, 3, 1);
    grid->addWidget(lblCurrency, 3, 2);
    grid->addWidget(Combo3, 3, 3);
    grid->addWidget(lblPrice, 4, 0);
    grid->addWidget(txtPrice, 4, 1);
    grid->addWidget(lblRate, 4, 2);
    grid->addWidget(txtRate, 4, 3);
    grid->addWidget(lblTotal, 5, 0);
    grid->addWidget(txtTotal, 5, 1);
    grid->addWidget(lblLocalPrice, 5, 2);
    grid->addWidget(txtLocalPrice, 5, 3);
    grid->addWidget(lblLocalTotal, 6, 2);
    grid->addWidget(txtLocalTotal, 6, 3);
    layOut(grid, {txtRefNo, Combo3, txtPrice});
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtIN::cmdSave_Click);
    connect(Combo3, &QComboBox::currentIndexChanged, this, &FrmPtIN::Combo3_Click);
    connect(txtPrice, &QLineEdit::textChanged, this, &FrmPtIN::txtPrice_Change);
    // The money boxes follow the quantity too, so the saved row never carries money of an
    // earlier quantity.
    connect(txtQty, &QLineEdit::textChanged, this, &FrmPtIN::txtPrice_Change);
}

void FrmPtIN::Form_Load() {
    loadPosting([this] {
        // The recordset is kept in m_currencyRs so rateOf can filter it later without another
        // query.
        m_currencyRs = core::db().query(data::Statement(QStringLiteral(
            "select id,cur_name,rate from tb_exchg where isvalid='Y' order by id asc")));
        QStringList names;
        for (m_currencyRs.moveFirst(); !m_currencyRs.eof(); m_currencyRs.moveNext())
            names << m_currencyRs.text(QStringLiteral("cur_name"));
        {
            // Signals are blocked while items are added, so the automatic selection of the first
            // item does not run Combo3_Click early. The index is then reset to -1, so that the
            // later setCurrentIndex(0) is a real change and fires the handler.
            const QSignalBlocker blocker(Combo3);
            Combo3->addItems(names);
            Combo3->setCurrentIndex(-1);
        }
        // Choosing the first currency shows its rate, as a click on it would.
        if (!names.isEmpty())
            Combo3->setCurrentIndex(0);
    });
}

// Returns the rate of the row whose cur_name matches, or 0 when no row matches, which includes an
// empty name when nothing is selected.
double FrmPtIN::rateOf(const QString& currency) {
    m_currencyRs.setFilter(data::Filter::equals(QStringLiteral("cur_name"), currency));
    if (m_currencyRs.isEmpty())
        return 0;
    return m_currencyRs.field(QStringLiteral("rate")).toDouble();
}

void FrmPtIN::Combo3_Click() {
    // Shows the new rate, then recomputes the amounts so they use the chosen currency.
    txtRate->setText(core::NumberText(rateOf(Combo3->currentText())));
    txtPrice_Change();
}

void FrmPtIN::txtPrice_Change() {
    const double price = core::Val(txtPrice->text());
    // A price that reads as 0, an empty box included, returns at once and leaves the money boxes
    // as they were.
    if (price == 0)
        return;
    // If a price is typed before any currency is selected, the first currency is chosen. Signals
    // are blocked so Combo3_Click does not re-enter this method.
    if (Combo3->currentIndex() < 0 && Combo3->count() > 0) {
        const QSignalBlocker blocker(Combo3);
        Combo3->setCurrentIndex(0);
    }
    const double rate = rateOf(Combo3->currentText());
    txtRate->setText(core::NumberText(rate));
    const double quantity = core::Val(txtQty->text());
    // Worked example: price 12.5, quantity 4 and rate 2 give total 50, local total 25 and local
    // price 6.25, each passed through Round2.
    txtTotal->setText(core::NumberText(Round2(price * quantity)));
    // A rate of 0 (older data) has no local value; the save refuses it.
    if (rate <= 0) {
        txtLocalTotal->clear();
        txtLocalPrice->clear();
        return;
    }
    // The local total divides the unrounded price times quantity, not the rounded total shown
    // above.
    txtLocalTotal->setText(core::NumberText(Round2(price * quantity / rate)));
    txtLocalPrice->setText(core::NumberText(Round2(price / rate)));
}

bool FrmPtIN::CheckInput() {
    core::AppState& s = core::state();
    if (!checkPartQuantityAndRefNo(txtRefNo, QStringLiteral("请填写入库数量！"),
                                   QStringLiteral("请填写入库单编码！")))
        return false;
    if (core::Val(txtPrice->text()) <= 0) {
        warn(QStringLiteral("请填写价格！"));
        txtPrice->setFocus();
        return false;
    }
    // An index of -1, or a rate box reading 0 or below, blocks the save. The rate box is filled
    // only by Combo3_Click and txtPrice_Change.
    if (Combo3->currentIndex() < 0 || core::Val(txtRate->text()) <= 0) {
        warn(QStringLiteral("该币种的汇率为0，不能用于入库，请先设置汇率！"));
        Combo3->setFocus();
        return false;
    }
    const double price = core::Val(txtPrice->text());
    // FitsMoney is checked on the price, on the computed local total, and on price times quantity
    // before rounding.
    if (!core::FitsMoney(price) || !core::FitsMoney(core::Val(txtLocalTotal->text())) ||
        !core::FitsMoney(price * core::Val(txtQty->text()))) {
        warn(QStringLiteral("金额超出范围！"));
        selectAllLater(txtPrice);
        return false;
    }
    // The proxy account must choose a staff member in Combo2; otherwise message 482 is shown.
    if (IsProxyUser(s.curUserId) && Combo2->currentText().isEmpty()) {
        ui::ShowMsgById(this, 482, ui::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void FrmPtIN::fillPosting(Posting& posting) const {
    // Values are read from the boxes as shown, so the posting carries the rounded figures that
    // txtPrice_Change displayed rather than recomputed ones.
    posting.reference = txtRefNo->text();
    posting.currency = Combo3->currentText();
    posting.price = core::Val(txtPrice->text());
    posting.rate = core::Val(txtRate->text());
    posting.localPrice = core::Val(txtLocalPrice->text());
    posting.localMoney = core::Val(txtLocalTotal->text());
}

void FrmPtIN::cmdSave_Click() {
    savePosting(QStringLiteral("入库单填写成功！"),
                {txtRefNo, txtQty, txtPrice, txtLocalPrice, txtLocalTotal, txtTotal, txtRate});
}

} // namespace ledger

#include "ledger/FrmPtIN.h"
#include "base/Numbers.h"

#include "session/Session.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

namespace {

// A read-only box of the amounts the window computes.
QLineEdit* amountBox(QWidget* parent, const char* name) {
    QLineEdit* box = ui::newBox(parent, name, 0, true);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

FrmPtIN::FrmPtIN(core::Session& session, QWidget* parent)
    : PostingWindow(session, Action::StockIn, QStringLiteral("FrmPtIN"), QStringLiteral("入库单"),
                    true, parent) {
    makeRefNo(QStringLiteral("入库单号"), lblRefNo, txtRefNo);
    lblCurrency = ui::newLabel(this, "lblCurrency", QStringLiteral("币种"));
    Combo3 = ui::named(new QComboBox(this), "Combo3");
    Combo3->setEditable(false);
    lblRate = ui::newLabel(this, "lblRate", QStringLiteral("汇率"));
    txtRate = amountBox(this, "txtRate");
    lblPrice = ui::newLabel(this, "lblPrice", QStringLiteral("单价"));
    txtPrice = ui::newBox(this, "txtPrice", 20);
    txtPrice->setAlignment(Qt::AlignRight);
    lblTotal = ui::newLabel(this, "lblTotal", QStringLiteral("金额"));
    txtTotal = amountBox(this, "txtTotal");
    lblLocalPrice = ui::newLabel(this, "lblLocalPrice", QStringLiteral("本币单价"));
    txtLocalPrice = amountBox(this, "txtLocalPrice");
    lblLocalTotal = ui::newLabel(this, "lblLocalTotal", QStringLiteral("本币金额"));
    txtLocalTotal = amountBox(this, "txtLocalTotal");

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
        m_currencyRs = currency::validCurrencies(m_session.db());
        QStringList names;
        for (m_currencyRs.moveFirst(); !m_currencyRs.eof(); m_currencyRs.moveNext())
            names << m_currencyRs.text(QStringLiteral("cur_name"));
        {
            const QSignalBlocker blocker(Combo3);
            Combo3->addItems(names);
            Combo3->setCurrentIndex(-1);
        }
        // Choosing the first currency shows its rate, as a click on it would.
        if (!names.isEmpty())
            Combo3->setCurrentIndex(0);
    });
}

core::Money FrmPtIN::rateOf(const QString& currency) {
    m_currencyRs.setFilter(data::Filter::equals(QStringLiteral("cur_name"), currency));
    if (m_currencyRs.isEmpty())
        return core::Money();
    // ori_bz_rate keeps six decimals.
    return core::Money::fromDouble(m_currencyRs.field(QStringLiteral("rate")).toDouble(), 6)
        .value_or(core::Money());
}

void FrmPtIN::Combo3_Click() {
    txtRate->setText(rateOf(Combo3->currentText()).text());
    txtPrice_Change();
}

void FrmPtIN::txtPrice_Change() {
    const double price = core::leadingNumber(txtPrice->text());
    if (price == 0)
        return;
    if (Combo3->currentIndex() < 0 && Combo3->count() > 0) {
        const QSignalBlocker blocker(Combo3);
        Combo3->setCurrentIndex(0);
    }
    // The amounts are kept as computed and only shown: the save posts these, never the boxes.
    // Money follows the quantity the ledger stores (2.5 is stored as 2), never the typed one.
    const std::optional<core::Money> typedPrice = core::Money::fromDouble(price, 4);
    const std::optional<core::Quantity> quantity =
        core::Quantity::nearest(core::leadingNumber(txtQty->text()));
    m_amounts = typedPrice && quantity ? currency::convertStockIn(*typedPrice, *quantity,
                                                                  rateOf(Combo3->currentText()))
                                       : std::nullopt;
    // Too large to count: the boxes stay empty and the save says the amount is out of range.
    if (!m_amounts) {
        for (QLineEdit* box : {txtTotal, txtLocalTotal, txtLocalPrice})
            box->clear();
        return;
    }
    txtRate->setText(m_amounts->rate.text());
    txtTotal->setText(m_amounts->total.moneyText());
    // A rate of 0 (older data) has no local value; the save refuses it.
    if (!m_amounts->hasLocal) {
        txtLocalTotal->clear();
        txtLocalPrice->clear();
        return;
    }
    txtLocalTotal->setText(m_amounts->localTotal.moneyText());
    txtLocalPrice->setText(m_amounts->localPrice.moneyText());
}

bool FrmPtIN::CheckInput() {
    core::Session& s = m_session;
    if (!checkPartQuantityAndRefNo(txtRefNo, QStringLiteral("请填写入库数量！"),
                                   QStringLiteral("请填写入库单编码！")))
        return false;
    if (core::leadingNumber(txtPrice->text()) <= 0) {
        warn(QStringLiteral("请填写价格！"));
        txtPrice->setFocus();
        return false;
    }
    // A price above 0 was converted when it was typed, at the quantity and currency shown.
    if (Combo3->currentIndex() < 0 || (m_amounts && !m_amounts->hasLocal)) {
        warn(QStringLiteral("该币种的汇率为0，不能用于入库，请先设置汇率！"));
        Combo3->setFocus();
        return false;
    }
    if (!m_amounts || !m_amounts->fitsMoney()) {
        warn(QStringLiteral("金额超出范围！"));
        selectAllLater(txtPrice);
        return false;
    }
    if (isProxyUser(s.userId()) && Combo2->currentText().isEmpty()) {
        ui::ShowMsgById(m_session, this, 482, ui::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void FrmPtIN::fillPosting(Posting& posting) const {
    posting.reference = txtRefNo->text();
    posting.currency = Combo3->currentText();
    // CheckInput made sure the amounts were counted.
    posting.price = m_amounts->price;
    posting.rate = m_amounts->rate;
    posting.localPrice = m_amounts->localPrice;
    posting.localMoney = m_amounts->localTotal;
}

void FrmPtIN::cmdSave_Click() {
    savePosting(QStringLiteral("入库单填写成功！"),
                {txtRefNo, txtQty, txtPrice, txtLocalPrice, txtLocalTotal, txtTotal, txtRate});
}

} // namespace ledger

/*
 * Shows and sets currency exchange rates. Form_Load reads the valid rate rows into m_rs and finds
 * the local currency. It then clears the filter and moves the cursor back to that row, so the
 * previous and next buttons step over every valid row while the upper boxes show the current one.
 * The input boxes stay disabled until add-new or edit enables them. Save validates the name and
 * rate, writes through saveRate and closes the window. Every box change rebuilds the two
 * rate-in-words lines.
 */
#include "currency/FrmSettingRate.h"
#include "base/Numbers.h"

#include "base/Titles.h"
#include "currency/Rates.h"
#include "data/DbError.h"
#include "ledger/Posting.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace currency {

namespace {

// Formats a valid date-time as yyyy-MM-dd HH:mm:ss; a value that does not convert, such as a null
// field, falls back to its plain string form.
QString dateText(const QVariant& value) {
    const QDateTime when = value.toDateTime();
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
}

} // namespace

FrmSettingRate::FrmSettingRate(core::Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session) {
    setObjectName(QStringLiteral("FrmSettingRate"));
    setWindowTitle(QStringLiteral("汇率设置"));

    lblLocal = ui::newLabel(this, "lblLocal", QStringLiteral("本位币"));
    lblForeign = ui::newLabel(this, "lblForeign", QStringLiteral("外币"));
    lblExchange = ui::newLabel(this, "lblExchange", QStringLiteral("汇率"));
    lblAdjDate = ui::newLabel(this, "lblAdjDate", QStringLiteral("调整日期"));
    txtLocal1 = ui::newBox(this, "txtLocal1", 0, true);
    txtExchange1 = ui::newBox(this, "txtExchange1", 0, true);
    txtForeign1 = ui::newBox(this, "txtForeign1", 0, true);
    txtAdjDate = ui::newBox(this, "txtAdjDate", 0, true);
    txtAdjDate->setMinimumWidth(160);
    txtLocal2 = ui::newBox(this, "txtLocal2", 0, true);
    txtExchange2 = ui::newBox(this, "txtExchange2", 20);
    txtForeign2 = ui::newBox(this, "txtForeign2", 50);
    cmdLast = ui::newButton(this, "cmdLast", QStringLiteral("上一条"));
    cmdNext = ui::newButton(this, "cmdNext", QStringLiteral("下一条"));
    cmdAddnew = ui::newButton(this, "cmdAddnew", QStringLiteral("新增"));
    cmdEdit = ui::newButton(this, "cmdEdit", QStringLiteral("修改"));
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));

    lblCurrent = ui::newLabel(this, "lblCurrent", QStringLiteral("当前汇率"));
    lblInput = ui::newLabel(this, "lblInput", QStringLiteral("新汇率"));
    lblRateWords1 = ui::newLabel(this, "lblRateWords1", {});
    lblRateWords2 = ui::newLabel(this, "lblRateWords2", {});

    // Row 0 holds the headers, row 1 the current row and row 3 the new input; the word lines in
    // rows 2 and 4 span columns 1 to 4.
    auto* grid = new QGridLayout;
    grid->addWidget(lblLocal, 0, 1);
    grid->addWidget(lblExchange, 0, 2);
    grid->addWidget(lblForeign, 0, 3);
    grid->addWidget(lblAdjDate, 0, 4);
    grid->addWidget(lblCurrent, 1, 0);
    grid->addWidget(txtLocal1, 1, 1);
    grid->addWidget(txtExchange1, 1, 2);
    grid->addWidget(txtForeign1, 1, 3);
    grid->addWidget(txtAdjDate, 1, 4);
    grid->addWidget(lblRateWords1, 2, 1, 1, 4);
    grid->addWidget(lblInput, 3, 0);
    grid->addWidget(txtLocal2, 3, 1);
    grid->addWidget(txtExchange2, 3, 2);
    grid->addWidget(txtForeign2, 3, 3);
    grid->addWidget(lblRateWords2, 4, 1, 1, 4);
    ui::layOutAboveButtons(this, grid, 8, {cmdAddnew, cmdEdit, cmdSave, cmdCancel},
                           {cmdLast, cmdNext});
    setMinimumWidth(560);

    connect(cmdLast, &QPushButton::clicked, this, &FrmSettingRate::cmdLast_Click);
    connect(cmdNext, &QPushButton::clicked, this, &FrmSettingRate::cmdNext_Click);
    connect(cmdAddnew, &QPushButton::clicked, this, &FrmSettingRate::cmdAddnew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &FrmSettingRate::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FrmSettingRate::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmSettingRate::cmdCancel_Click);
    // setText also emits textChanged, so loading and navigation refresh the word lines too, not
    // only typing.
    for (QLineEdit* box :
         {txtLocal1, txtExchange1, txtForeign1, txtLocal2, txtExchange2, txtForeign2})
        connect(box, &QLineEdit::textChanged, this, &FrmSettingRate::showRateWords);
}

namespace {

// A rate says how many units of the currency one unit of the local currency buys.
QString rateInWords(const QString& local, const QString& rate, const QString& foreign) {
    // Blank local or foreign names, or a rate wholeNumber rejects, give an empty line; local "A",
    // rate " 7 ", foreign "B" gives "1 A = 7 B".
    if (local.isEmpty() || foreign.trimmed().isEmpty() || !core::wholeNumber(rate))
        return {};
    return QStringLiteral("1 %1 = %2 %3").arg(local, rate.trimmed(), foreign.trimmed());
}

} // namespace

void FrmSettingRate::showRateWords() {
    lblRateWords1->setText(
        rateInWords(txtLocal1->text(), txtExchange1->text(), txtForeign1->text()));
    lblRateWords2->setText(
        rateInWords(txtLocal2->text(), txtExchange2->text(), txtForeign2->text()));
}

// On failure the window closes itself and returns false, and createWindow then drops it.
bool FrmSettingRate::Form_Load() {
    m_rs = validRates(m_session.db());
    if (!LoadLocalCurrency()) {
        close();
        return false;
    }
    // Navigation runs over all valid rows, starting from the local one shown.
    const QVariant localId = m_rs.field(QStringLiteral("id"));
    // The local row's id is taken before the filter is cleared; the loop then finds that id among
    // all rows and moves there, the last match winning as it never stops early.
    m_rs.clearFilter();
    for (int row = 0; row < m_rs.recordCount(); ++row) {
        if (m_rs.value(row, m_rs.columnIndex(QStringLiteral("id"))) == localId)
            m_rs.moveTo(row);
    }
    ui::captionsFollowLanguage(m_session, this);
    SetEditMode(false);
    ui::placeWorkWindow(this);
    return true;
}

// Shows a critical message and ends the program with code 1 through the work-window manager.
void FrmSettingRate::dataError() {
    ui::msgBox(nullptr,
               QStringLiteral("数据存在错误,请与") + QString::fromLatin1(core::kVendorAddress) +
                   QStringLiteral("联系."),
               QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
    ui::workWindows().endProgram(m_session, 1);
}

// A missing local currency ends the program through dataError, while a DbError only returns false.
bool FrmSettingRate::LoadLocalCurrency() {
    try {
        if (!findLocalCurrency(m_session.db(), m_rs)) {
            dataError();
            return false;
        }
    } catch (const data::DbError&) {
        // The window's rule: a local currency that cannot be read or marked closes it silently.
        return false;
    }
    // The current line starts as local against local, so its rate is the local row's own rate,
    // rounded to six places.
    m_localName = m_rs.text(QStringLiteral("cur_name"));
    txtLocal1->setText(m_localName);
    txtForeign1->setText(m_localName);
    txtExchange1->setText(core::roundedText(m_rs.text(QStringLiteral("rate")), 6));
    txtAdjDate->setText(dateText(m_rs.field(QStringLiteral("adj_date"))));
    return true;
}

void FrmSettingRate::SetEditMode(bool editing) {
    // Only the foreign name and rate boxes toggle, and they lose their frame while disabled.
    for (QLineEdit* edit : {txtForeign2, txtExchange2}) {
        edit->setEnabled(editing);
        edit->setFrame(editing);
    }
}

// Add-new starts from blank name and rate with the focus on the name; the left side is always the
// local currency, since every rate is stated against it.
void FrmSettingRate::cmdAddnew_Click() {
    SetEditMode(true);
    txtForeign2->clear();
    txtExchange2->clear();
    txtLocal2->setText(m_localName);
    txtForeign2->setFocus();
}

// Edit copies the row shown above into the input boxes and puts the focus on the rate.
void FrmSettingRate::cmdEdit_Click() {
    SetEditMode(true);
    txtLocal2->setText(m_localName);
    txtExchange2->setText(txtExchange1->text());
    txtForeign2->setText(txtForeign1->text());
    txtExchange2->setFocus();
}

// Only the foreign side, rate and date follow the cursor; txtLocal1 keeps the local name.
void FrmSettingRate::showCurrentRow() {
    txtForeign1->setText(m_rs.text(QStringLiteral("cur_name")));
    txtExchange1->setText(core::roundedText(m_rs.text(QStringLiteral("rate")), 6));
    txtAdjDate->setText(dateText(m_rs.field(QStringLiteral("adj_date"))));
}

void FrmSettingRate::cmdLast_Click() {
    if (m_rs.bof())
        return;
    // Stepping off the first row sets bof; moving back keeps the cursor on the row still
    // displayed, so a later Next starts from it.
    m_rs.movePrevious();
    if (m_rs.bof()) {
        m_rs.moveNext();
        return;
    }
    showCurrentRow();
}

void FrmSettingRate::cmdNext_Click() {
    if (m_rs.eof())
        return;
    // The mirror of cmdLast: at eof the cursor goes back to the last row, which stays shown.
    m_rs.moveNext();
    if (m_rs.eof()) {
        m_rs.movePrevious();
        return;
    }
    showCurrentRow();
}

bool FrmSettingRate::ValidateRate() {
    const QString name = txtForeign2->text();
    const auto refuse = [this](int id, QWidget* focus) {
        ui::ShowMsgById(m_session, this, id, ui::MsgIcon::Exclamation);
        focus->setFocus();
        return false;
    };
    // A name with an apostrophe, an ASCII comma or a full-width comma (U+FF0C) is refused with
    // message 541.
    if (name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char(',')) ||
        name.contains(QChar(0xFF0C)))
        return refuse(541, txtForeign2);
    const std::optional<double> rate = core::wholeNumber(txtExchange2->text());
    // The rate column holds twelve digits before the point.
    if (!rate || std::fabs(*rate) >= 1e12)
        return refuse(295, txtExchange2);
    if (name.trimmed().isEmpty()) {
        ui::msgBox(this, QStringLiteral("请填写币种名称！"), windowTitle(),
                   ui::MsgIcon::Exclamation);
        txtForeign2->setFocus();
        return false;
    }
    // A rate of 0 would divide by zero in every stock-in and revaluation of the currency.
    if (*rate <= 0 || core::roundedText(*rate, 6) == QLatin1String("0")) {
        ui::msgBox(this, QStringLiteral("汇率必须大于0！"), windowTitle(),
                   ui::MsgIcon::Exclamation);
        txtExchange2->setFocus();
        return false;
    }
    return true;
}

void FrmSettingRate::cmdSave_Click() {
    if (!ValidateRate())
        return;
    // Trimming makes " X " and "X" save alike; a name equal to the local one in any letter case,
    // such as "abc" against "ABC", keeps the local mark.
    const QString name = txtForeign2->text().trimmed();
    // The local currency keeps its mark when its own rate changes.
    const bool keepLocal = name.compare(m_localName, Qt::CaseInsensitive) == 0;
    // The rate is parsed again here rather than taken from ValidateRate, which has already proved
    // that it parses.
    saveRate(m_session.db(), name, *core::wholeNumber(txtExchange2->text()), m_session.userId(),
             keepLocal);
    ui::msgBox(this, ui::msgText(m_session, 292), QStringLiteral("汇率设置成功！"),
               ui::MsgIcon::Information);
    ui::closeWorkWindow(this);
}

// Closes without writing anything, whatever was typed in the input boxes.
void FrmSettingRate::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

} // namespace currency

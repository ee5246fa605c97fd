#include "ledger/PostingWindow.h"
#include "base/Numbers.h"

#include "base/Clock.h"
#include "base/Titles.h"
#include "data/DbError.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/BusyWait.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace ledger {

namespace {

// Rows of the text table: the question before a balance goes below zero, the refusal for a role
// that may not allow it, and the most a return may take back.
constexpr int kMsgNegativeQuestion = 9130;
constexpr int kMsgNegativeNotAllowed = 9131;
constexpr int kMsgReturnAtMost = 9133;

} // namespace

PostingWindow::PostingWindow(core::Session& session, Action action, const QString& objectName,
                             const QString& caption, bool withProxyChoice, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_action(action) {
    setObjectName(objectName);
    setWindowTitle(caption);

    lblPartNo = ui::newLabel(this, "lblPartNo", QStringLiteral("物品编码"));
    Combo1 = ui::named(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setMaxVisibleItems(15);
    // Tens of thousands of part numbers: never measure every item for the box or the list.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo1->setMinimumContentsLength(18);
    if (auto* list = qobject_cast<QListView*>(Combo1->view()))
        list->setUniformItemSizes(true);
    Combo1->setCompleter(nullptr);
    cmdSch = ui::newButton(this, "cmdSch", QStringLiteral("查找"));
    lblPartName = ui::newLabel(this, "lblPartName", QStringLiteral("物品名称"));
    txtPartName = ui::newBox(this, "txtPartName", 0, true);
    lblBalance = ui::newLabel(this, "lblBalance", QStringLiteral("库存数量"));
    txtBalance = ui::newBox(this, "txtBalance", 0, true);
    lblUser = ui::newLabel(this, "lblUser", QStringLiteral("经办人"));
    txtUser = ui::newBox(this, "txtUser", 0, true);
    if (withProxyChoice) {
        Combo2 = ui::named(new QComboBox(this), "Combo2");
        Combo2->setEditable(false);
        Combo2->hide();
    }
    lblInDate = ui::newLabel(this, "lblInDate", QStringLiteral("日期"));
    txtInDate = ui::newBox(this, "txtInDate", 0, true);
    lblQty = ui::newLabel(this, "lblQty", QStringLiteral("数量"));
    txtQty = new ui::QuantityBox(m_session, this, "txtQty", 6,
                                 action == Action::Adjust ? ui::QuantityBox::Sign::NonZero
                                                          : ui::QuantityBox::Sign::Positive);
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));
    // Enter on a focused button presses it, as Space does.
    for (QPushButton* button : {cmdSch, cmdSave, cmdCancel})
        button->setAutoDefault(true);

    Combo1->installEventFilter(this);
    Combo1->view()->installEventFilter(this);
    txtQty->installEventFilter(this);
    connect(cmdSch, &QPushButton::clicked, this, &PostingWindow::cmdSch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PostingWindow::cmdCancel_Click);
    connect(txtQty, &ui::QuantityBox::entered, this, &PostingWindow::moveFocusOn);
}

QGridLayout* PostingWindow::postingGrid() {
    auto* grid = new QGridLayout;
    auto* partRow = new QHBoxLayout;
    partRow->addWidget(Combo1, 1);
    partRow->addWidget(cmdSch);
    grid->addWidget(lblPartNo, 0, 0);
    grid->addLayout(partRow, 0, 1);
    grid->addWidget(lblPartName, 0, 2);
    grid->addWidget(txtPartName, 0, 3);
    grid->addWidget(lblBalance, 1, 0);
    grid->addWidget(txtBalance, 1, 1);
    grid->addWidget(lblUser, 1, 2);
    auto* userBox = new QHBoxLayout;
    userBox->addWidget(txtUser);
    if (Combo2)
        userBox->addWidget(Combo2);
    grid->addLayout(userBox, 1, 3);
    grid->addWidget(lblInDate, 2, 0);
    grid->addWidget(txtInDate, 2, 1);
    grid->addWidget(lblQty, 2, 2);
    grid->addWidget(txtQty, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

void PostingWindow::makeRefNo(const QString& caption, QLabel*& label, QLineEdit*& box) {
    label = ui::newLabel(this, "lblRefNo", caption);
    box = ui::newBox(this, "txtRefNo", 100);
}

void PostingWindow::layOut(QGridLayout* grid, std::initializer_list<QWidget*> entries) {
    ui::layOutAboveButtons(this, grid, 8, {cmdSave, cmdCancel});
    // After the part, the quantity: the search button comes last.
    QList<QWidget*> order{Combo1, txtQty};
    order << QList<QWidget*>(entries);
    if (Combo2)
        order << Combo2;
    order << cmdSave << cmdCancel << cmdSch;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget* entry : entries)
        enterMovesOn(entry);
}

void PostingWindow::loadPosting(const std::function<void()>& loadLists) {
    ui::captionsFollowLanguage(m_session, this);
    LoadProxyUsers();
    if (loadLists)
        loadLists();
    ui::placeWorkWindow(this);
}

QString PostingWindow::partNoTyped() const {
    // Part numbers are stored with registration's replacement of commas and apostrophes.
    return core::registeredText(Combo1->currentText());
}

bool PostingWindow::isProxy() const {
    return isProxyUser(m_session.userId());
}

void PostingWindow::LoadProxyUsers() {
    if (!Combo2)
        return;
    if (!isProxy()) {
        txtUser->show();
        Combo2->hide();
        return;
    }
    txtUser->hide();
    Combo2->show();
    Combo2->clear();
    Combo2->addItems(proxyStaffIds(m_session.db()));
    Combo2->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- lookup group

void PostingWindow::ShowPartInfo(const QString& partNo, const QString& partName) {
    core::Session& s = m_session;
    txtBalance->setText(QString::number(currentBalance(m_session.db(), partNo)));
    txtPartName->setText(partName);
    // A long name shows its beginning, which tells parts apart, not its end.
    txtPartName->setCursorPosition(0);
    if (!isProxy() || m_fillsUserForProxy)
        txtUser->setText(s.userName());
    txtInDate->setText(core::clock().now().date().toString(QStringLiteral("yyyy-MM-dd")));
}

void PostingWindow::ClearPartInfo() {
    txtBalance->clear();
    txtPartName->clear();
    txtUser->clear();
    txtInDate->clear();
}

bool PostingWindow::runExactLookup(bool showIfFound) {
    const std::optional<PartInfo> part = findPart(m_session.db(), partNoTyped());
    if (part && showIfFound)
        ShowPartInfo(part->partNo, part->partName);
    return part.has_value();
}

void PostingWindow::Combo1_KeyUp(int keyCode, int shift) {
    Q_UNUSED(shift)
    try {
        const QString text = Combo1->currentText();
        if (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down) {
            ClearPartInfo();
            if (text.size() >= 6 && !runExactLookup(true))
                ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
        } else if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) {
            if (text.size() > 5) {
                if (runExactLookup(true))
                    moveFocusOn();
                else
                    ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
            } else {
                fillList();
            }
        }
    } catch (const data::DbError&) {
        // The lookup box's rule: a failing lookup ends without a message (the save checks again).
    }
}

void PostingWindow::fillList() {
    const QString text = Combo1->currentText();
    const QStringList matching = partNumbersStartingWith(m_session.db(), text);
    if (matching.isEmpty()) {
        Combo1->setFocus();
        return;
    }
    const QSignalBlocker blocker(Combo1);
    Combo1->clear();
    Combo1->addItems(matching);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(text);
    Combo1->showPopup();
}

void PostingWindow::Combo1_LostFocus() {
    if (!runExactLookup(true)) {
        txtBalance->clear();
        txtUser->clear();
        txtInDate->clear();
        txtPartName->clear();
    }
}

void PostingWindow::cmdSch_Click() {
    ui::pickPartFor(objectName());
}

void PostingWindow::ReceivePickedPart(const QString& partNo) {
    Combo1->setEditText(partNo);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    show();
    raise();
    Combo1->setFocus();
    runExactLookup(true);
}

int asciiOfKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return 13;
    if (key->key() == Qt::Key_Backspace)
        return 8;
    if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return key->text().at(0).unicode();
    return -1;
}

bool confirmNegativeBalance(const core::Session& session, QWidget* window, int lowest) {
    if (!core::canConfirmNegativeBalance(session.role())) {
        ui::msgBox(window, ui::msgText(session, kMsgNegativeNotAllowed).arg(lowest),
                   window->windowTitle(), ui::MsgIcon::Exclamation);
        return false;
    }
    return ui::msgBox(window, ui::msgText(session, kMsgNegativeQuestion).arg(lowest),
                      window->windowTitle(), ui::MsgIcon::Question, ui::MsgButtons::YesNo,
                      ui::MsgResult::No) == ui::MsgResult::Yes;
}

bool userMovedFocus(const QEvent* event) {
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

void PostingWindow::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

// ---------------------------------------------------------------- keys and focus

void PostingWindow::moveFocusOn() {
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        from = Combo1;
    if (QWidget* next = ui::nextFocusable(this, from))
        next->setFocus(Qt::TabFocusReason);
}

void PostingWindow::selectAllLater(QLineEdit* box) {
    box->setFocus();
    box->selectAll();
    // A click that gave the focus would undo the selection: select again once it has settled.
    QTimer::singleShot(0, box, &QLineEdit::selectAll);
}

void PostingWindow::txtQty_LostFocus() {
    if (m_action != Action::Adjust && core::leadingNumber(txtQty->text()) < 0)
        txtQty->clear();
    // The box, and the money computed from it, show what will be stored (2.5 is 2, 0.4 is 0 and
    // refused as 0 is).
    txtQty->showStored();
}

bool PostingWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == Combo1) {
        if (type == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                Combo1_KeyUp(key->key(), static_cast<int>(key->modifiers() >> 25));
        } else if (type == QEvent::FocusOut && userMovedFocus(event)) {
            Combo1_LostFocus();
        }
    } else if (watched == Combo1->view() && type == QEvent::KeyRelease) {
        // Stepping through the open list shows each complete part number as it is reached.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const QModelIndex current = Combo1->view()->currentIndex();
            if (current.isValid())
                Combo1->setEditText(current.data().toString());
            Combo1_KeyUp(key->key(), 0);
        }
    } else if (m_enterMovesOn.contains(watched) && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveFocusOn();
            return true;
        }
    } else if (watched == txtQty && type == QEvent::FocusOut && userMovedFocus(event)) {
        txtQty_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- checks and saving

void PostingWindow::warn(const QString& text, ui::MsgIcon icon) {
    ui::msgBox(this, text, windowTitle(), icon);
}

bool PostingWindow::checkPartExists() {
    if (partExists(m_session.db(), partNoTyped()))
        return true;
    ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
    return false;
}

bool PostingWindow::checkPartQuantityAndRefNo(QLineEdit* refNo, const QString& noQuantity,
                                              const QString& noRefNo) {
    if (!checkPartExists())
        return false;
    refNo->setText(core::CleanSqlText(refNo->text()));
    if (core::leadingNumber(txtQty->text()) <= 0) {
        warn(noQuantity);
        txtQty->setFocus();
        return false;
    }
    if (!txtQty->checkedQuantity())
        return false;
    if (refNo->text().trimmed().isEmpty()) {
        warn(noRefNo);
        refNo->setFocus();
        return false;
    }
    return true;
}

void PostingWindow::savePosting(const QString& title, std::initializer_list<QLineEdit*> boxes) {
    try {
        txtQty->showStored();
        if (!CheckInput())
            return;
        Posting posting;
        posting.action = m_action;
        posting.partNo = partNoTyped();
        // The checks have refused text that is no quantity the ledger can hold.
        posting.quantity = txtQty->quantity().value_or(core::Quantity());
        posting.userId = m_session.userId();
        posting.negative.role = m_session.role();
        fillPosting(posting);
        const auto post = [&posting](data::Connection& conn) {
            return postMovement(conn, posting);
        };
        // The posting may wait on another clerk's lock of the part: the clerk can cancel it.
        std::optional<PostResult> result = ui::runSave(m_session, this, post);
        // Below zero only with the user's Yes, decided again under the part's lock.
        if (result && result->outcome == PostResult::Outcome::WouldGoNegative &&
            confirmNegativeBalance(m_session, this, result->lowestBalance)) {
            posting.negative.confirmed = true;
            result = ui::runSave(m_session, this, post);
        }
        if (!result || !handleRefusal(*result, txtQty))
            return;
        finishSave(title, boxes);
    } catch (const data::DbError& error) {
        // The posting windows' rule: a failed save, or a failed re-count after the posting stood,
        // shows the driver's text with the critical icon; the window keeps what it shows. Above
        // it, when the link failed, what that means for the posting: not saved, or unknown.
        showSaveError(ui::dbErrorText(m_session, error));
    }
}

bool PostingWindow::handleRefusal(const PostResult& result, QLineEdit* quantityBox) {
    using Outcome = PostResult::Outcome;
    if (result.outcome == Outcome::Posted)
        return true;
    if (result.outcome == Outcome::PartMissing) {
        ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
        return false;
    }
    // Another clerk may have posted since the part was chosen: show the stock the ledger holds.
    txtBalance->setText(QString::number(result.balanceBefore));
    switch (result.outcome) {
    case Outcome::ExceedsStock:
        ui::msgBox(this, QStringLiteral("出库数量比库存量大！"), QStringLiteral("数量填写错误！"),
                   ui::MsgIcon::Exclamation);
        break;
    case Outcome::NoStockOut:
        ui::ShowMsgById(m_session, this, 481, ui::MsgIcon::Critical);
        // The clerk changes the part or the user, not the quantity.
        return false;
    case Outcome::ExceedsLastStockOut:
        ui::msgBox(this,
                   QStringLiteral("退库数量多于最后一次出库！\n") +
                       ui::msgText(m_session, kMsgReturnAtMost).arg(result.lastStockOut),
                   QStringLiteral("退库单数量有误！"), ui::MsgIcon::Critical);
        break;
    case Outcome::WouldGoNegative:
        // The user was asked (or told he may not): nothing was saved, the quantity stays.
        break;
    case Outcome::NoQuantity:
        // The window's own checks refuse it first; the key rule's words if one ever gets here.
        if (m_action == Action::Adjust)
            ui::ShowMsgById(m_session, this, 295, ui::MsgIcon::Exclamation);
        else
            warn(QStringLiteral("请输入一个正数！"));
        break;
    case Outcome::BalanceOutOfRange:
        warn(QStringLiteral("结存将超出范围，只能在-32768到32767之间！"));
        break;
    case Outcome::MoneyOutOfRange:
        // The quantity is what the clerk can change: the price is the part's average.
        warn(QStringLiteral("金额超出范围！"));
        break;
    default:
        break;
    }
    selectAllLater(quantityBox);
    return false;
}

void PostingWindow::showSaveError(const QString& description) {
    ui::msgBox(this, description, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

void PostingWindow::recountBelowSafety() {
    ui::workWindows().ledgerChanged(m_session);
}

void PostingWindow::showSaved(const QString& title) {
    ui::msgBox(this, ui::msgText(m_session, 292), title, ui::MsgIcon::Information);
}

void PostingWindow::finishSave(const QString& title, std::initializer_list<QLineEdit*> boxes) {
    showSaved(title);
    ClearPartInfo();
    for (QLineEdit* box : boxes)
        box->clear();
    Combo1->setEditText(QString());
    Combo1->setFocus();
    recountBelowSafety();
}

void PostingWindow::enterMovesOn(QWidget* box) {
    m_enterMovesOn << box;
    box->installEventFilter(this);
}

} // namespace ledger

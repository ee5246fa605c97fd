#include "ui/QuantityBox.h"

#include "base/Numbers.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace ui {

namespace {

// Message rows: the typed text is no number as a whole; a quantity with a fraction.
constexpr int kNoNumber = 295;
constexpr int kWholeNumbers = 9132;

} // namespace

// ---------------------------------------------------------------- validator

NumberValidator::NumberValidator(QObject* parent, int lowest, int highest, bool point)
    : QValidator(parent)
    , m_lowest(lowest)
    , m_highest(highest)
    , m_point(point) {}

QValidator::State NumberValidator::validate(QString& input, int& position) const {
    Q_UNUSED(position)
    static const QRegularExpression withPoint(QStringLiteral("^(-?)([0-9]*)(\\.[0-9]*)?$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(-?)([0-9]*)$"));
    const QRegularExpressionMatch match = (m_point ? withPoint : digitsOnly).match(input);
    if (!match.hasMatch())
        return Invalid;
    const bool negative = !match.captured(1).isEmpty();
    if (negative && m_lowest >= 0)
        return Invalid;
    const QString whole = match.captured(2);
    if (whole.isEmpty())
        return Intermediate;
    // More digits than any bound has are out of range whatever they say.
    if (whole.size() > 10)
        return Invalid;
    const qint64 value = negative ? -whole.toLongLong() : whole.toLongLong();
    if (value < m_lowest || value > m_highest)
        return Invalid;
    return input.endsWith(QLatin1Char('.')) ? Intermediate : Acceptable;
}

// ---------------------------------------------------------------- box

QuantityBox::QuantityBox(const core::Session& session, QWidget* window, const char* name,
                         int maxLength, Sign sign)
    : QLineEdit(window)
    , m_session(session)
    , m_window(window)
    , m_sign(sign) {
    setObjectName(QLatin1String(name));
    setAlignment(Qt::AlignRight);
    setMaxLength(maxLength);
    // A point may be typed so that a fraction is told, not silently rounded away.
    setValidator(new NumberValidator(this, sign == Sign::NonZero ? core::Quantity::kLowest : 0,
                                     core::Quantity::kHighest, true));
}

std::optional<core::Quantity> QuantityBox::quantity() const {
    const std::optional<double> number = core::wholeNumber(text());
    if (!number || std::floor(*number) != *number)
        return std::nullopt;
    return core::Quantity::nearest(*number);
}

void QuantityBox::showStored() {
    const std::optional<core::Quantity> stored = quantity();
    if (stored && text() != stored->text())
        setText(stored->text());
}

std::optional<core::Quantity> QuantityBox::checkedQuantity() {
    const std::optional<double> number = core::wholeNumber(text());
    if (!number) {
        ShowMsgById(m_session, m_window, kNoNumber, MsgIcon::Exclamation);
        selectWhole();
        return std::nullopt;
    }
    if (std::floor(*number) != *number) {
        ShowMsgById(m_session, m_window, kWholeNumbers, MsgIcon::Exclamation);
        selectWhole();
        return std::nullopt;
    }
    const std::optional<core::Quantity> stored = core::Quantity::nearest(*number);
    if (!stored) {
        warnOutOfRange();
        selectWhole();
    }
    return stored;
}

bool QuantityBox::checkOnLeaving() {
    if (text().trimmed().isEmpty())
        return true;
    if (!checkedQuantity())
        return false;
    showStored();
    return true;
}

void QuantityBox::warnOutOfRange() {
    msgBox(m_window, QStringLiteral("数量超出范围，只能在-32768到32767之间！"),
           m_window->windowTitle(), MsgIcon::Exclamation);
}

void QuantityBox::selectWhole() {
    setFocus();
    selectAll();
    // A click that gave the focus would undo the selection: select again once it has settled.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

bool QuantityBox::allowsEnter() const {
    const double value = core::leadingNumber(text());
    return m_sign == Sign::NonZero ? value != 0 : value > 0;
}

void QuantityBox::refuseEnter() {
    if (m_sign == Sign::NonZero) {
        ShowMsgById(m_session, m_window, kNoNumber, MsgIcon::Critical);
        return;
    }
    msgBox(m_window, QStringLiteral("请输入一个正数！"), m_window->windowTitle(),
           MsgIcon::Critical);
    selectWhole();
}

void QuantityBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is the clerk's way of leaving the box: the text is checked as on leaving.
        if (!allowsEnter())
            refuseEnter();
        else if (checkOnLeaving())
            emit entered();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QuantityBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving is moving on to another entry of the window. A list or a message box taking the
    // focus is not, nor another window (or this one closing), nor a button: Save checks the box
    // itself and the others (Cancel, Delete, the search) do not use it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    QWidget* next = QApplication::focusWidget();
    if (!next || !m_window->isAncestorOf(next) || qobject_cast<QAbstractButton*>(next))
        return;
    checkOnLeaving();
}

} // namespace ui

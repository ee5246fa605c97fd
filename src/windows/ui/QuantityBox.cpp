#include "ui/QuantityBox.h"

#include "base/Numbers.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace ui {

namespace {

// Message row: the typed text is no number as a whole.
constexpr int kNoNumber = 295;

} // namespace

QuantityBox::QuantityBox(const core::Session& session, QWidget* window, const char* name,
                         int maxLength, Sign sign)
    : QLineEdit(window)
    , m_session(session)
    , m_window(window)
    , m_sign(sign) {
    setObjectName(QLatin1String(name));
    setAlignment(Qt::AlignRight);
    // The characters of a number, as many as the box takes. "5/3" passes here and is refused as
    // no number when saved, as before.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[-./0-9]{0,%1}").arg(maxLength)), this));
}

std::optional<core::Quantity> QuantityBox::quantity() const {
    return core::Quantity::parse(text());
}

void QuantityBox::showStored() {
    const std::optional<core::Quantity> stored = quantity();
    if (stored && text() != stored->text())
        setText(stored->text());
}

std::optional<core::Quantity> QuantityBox::checkedQuantity() {
    const std::optional<double> whole = core::wholeNumber(text());
    if (!whole) {
        ShowMsgById(m_session, m_window, kNoNumber, MsgIcon::Exclamation);
        selectWhole();
        return std::nullopt;
    }
    const std::optional<core::Quantity> stored = core::Quantity::nearest(*whole);
    if (!stored) {
        warnOutOfRange();
        selectWhole();
    }
    return stored;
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

void QuantityBox::refuseKey() {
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
        if (allowsEnter())
            emit entered();
        else
            refuseKey();
        return;
    }
    if (key == Qt::Key_Backspace) {
        refuseKey();
        return;
    }
    // A key that types something the validator does not take is refused; Tab, the arrows and
    // shortcuts work as in any box.
    const bool types = !event->text().isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (types) {
        QString typed = event->text().left(1);
        int position = 0;
        if (validator()->validate(typed, position) == QValidator::Invalid) {
            refuseKey();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui

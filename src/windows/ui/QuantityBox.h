#pragma once

#include "base/Quantity.h"

#include <QLineEdit>
#include <QValidator>

#include <optional>

class QFocusEvent;
class QKeyEvent;

namespace core {
class Session;
}

namespace ui {

// What a number box lets be typed: digits, a point where decimals may be typed (they are refused
// when the box is left), a leading minus where the number is signed, and no whole part beyond
// what the column holds. A key it does not take is dropped without a message.
class NumberValidator final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberValidator)

public:
    NumberValidator(QObject* parent, int lowest, int highest, bool point);
    State validate(QString& input, int& position) const override;

private:
    int m_lowest;
    int m_highest;
    bool m_point;
};

// The quantity box of the posting and correction windows. Only what the ledger can hold can be
// typed (-32768..32767; no minus where only sizes above 0 are taken); other keys are dropped
// without a message. The text is checked when the clerk leaves the box for another entry and at
// save: text that is no number (message 295), a fraction (quantities are whole numbers) or a
// number out of range is refused there, and the box keeps it with the focus. Enter with a
// quantity the window allows moves on (the window is told through `entered`).
class QuantityBox final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuantityBox)

public:
    // Adjustments are signed: any quantity but 0. The other movements take only sizes above 0.
    enum class Sign { Positive, NonZero };

    // `window` is the work window whose caption titles the messages (and the parent); the
    // session gives the messages' texts.
    QuantityBox(const core::Session& session, QWidget* window, const char* name, int maxLength,
                Sign sign);

    // The quantity the ledger stores for the text: a whole number within the range; nothing when
    // the text is no number, a fraction or out of range.
    std::optional<core::Quantity> quantity() const;
    // A whole number shows as the ledger stores it ("007" and "2.0" show 7 and 2); other text
    // stays as typed.
    void showStored();
    // The quantity to post, or a refusal shown here with the box selected: message 295 when the
    // text is no number as a whole, the whole-number message for a fraction, the range message
    // when the ledger cannot hold it.
    std::optional<core::Quantity> checkedQuantity();
    // The check made when the clerk leaves the box: an empty box passes (the save asks for a
    // quantity), any other text as checkedQuantity. True when it passed.
    bool checkOnLeaving();
    // The message for a quantity outside -32768..32767, titled with the window's caption.
    void warnOutOfRange();
    // Focus with the whole text selected, so the next key replaces it.
    void selectWhole();

signals:
    // Enter with a quantity the box allows: the window moves the focus on.
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool allowsEnter() const;
    void refuseEnter();

    const core::Session& m_session;
    QWidget* m_window;
    Sign m_sign;
};

} // namespace ui

#pragma once

#include "base/Quantity.h"

#include <QLineEdit>

#include <optional>

class QKeyEvent;

namespace core {
class Session;
}

namespace ui {

// The quantity box of the posting and correction windows. Its validator takes the characters of
// a number ("-", ".", "/" and digits); any other typed key, Backspace and an Enter without a
// quantity the window allows are refused with the window's message. Enter with such a quantity
// moves on (the window is told through `entered`). It reads its text as the ledger stores it.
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

    // The quantity the ledger stores for the text: the whole text as a number, rounded to whole
    // units; nothing when it is no number or out of range.
    std::optional<core::Quantity> quantity() const;
    // Shows the whole number the ledger will store (2.5 shows 2); text that is no number stays.
    void showStored();
    // The quantity to post, or a refusal shown here with the box selected: message 295 when the
    // text is no number as a whole, the range message when the ledger cannot hold it.
    std::optional<core::Quantity> checkedQuantity();
    // The message for a quantity outside -32768..32767, titled with the window's caption.
    void warnOutOfRange();
    // Focus with the whole text selected, so the next key replaces it.
    void selectWhole();

signals:
    // Enter with a quantity the box allows: the window moves the focus on.
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool allowsEnter() const;
    void refuseKey();

    const core::Session& m_session;
    QWidget* m_window;
    Sign m_sign;
};

} // namespace ui

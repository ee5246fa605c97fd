/*
 * Builds named controls and layouts for windows, limits entry boxes by characters rather than
 * UTF-16 units, finds the next focusable control, and sizes and places top-level windows on their
 * screen. Every factory goes through named, so caption loading and tests can find a control by its
 * object name. newBox installs the character limit through limitChars.
 */
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

#include "base/Numbers.h"

#include <algorithm>

namespace ui {

namespace {

// Qt's own maximum length counts UTF-16 units: an emoji would count twice and could be cut in
// half at the limit.
class CharLimit final : public QValidator {
public:
    CharLimit(int maxChars, QObject* parent)
        : QValidator(parent)
        , m_maxChars(maxChars) {}

    State validate(QString& input, int& pos) const override {
        // The UTF-16 size is never below the character count, so a size within the limit means the
        // characters fit.
        if (input.size() <= m_maxChars)
            return Acceptable;
        const qsizetype excess = core::charCount(input) - m_maxChars;
        // Surrogate pairs can push the size over the limit while the characters still fit.
        if (excess <= 0)
            return Acceptable;
        // What was just typed or pasted ends at the cursor: drop the characters that do not fit
        // from there, as a length limit would have kept them out.
        const QString before = input.left(pos);
        // With maxChars 5 and "abcdef" at pos 6, the excess is 1 and keep is 5, so the text
        // becomes "abcde" with pos 5.
        const qsizetype keep = core::charCount(before) - excess;
        // When more must go than stands before the cursor, only the first maxChars characters are
        // kept.
        if (keep < 0) {
            input = core::leftChars(input, m_maxChars);
            pos = static_cast<int>(input.size());
            return Acceptable;
        }
        const QString kept = core::leftChars(before, keep);
        // Text after the cursor is kept whole.
        input = kept + input.mid(pos);
        pos = static_cast<int>(kept.size());
        return Acceptable;
    }

private:
    int m_maxChars;
};

} // namespace

void limitChars(QLineEdit* box, int maxChars) {
    // The validator is parented to the box and is deleted with it.
    box->setValidator(new CharLimit(maxChars, box));
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& caption) {
    return named(new QLabel(caption, parent), name);
}

QLineEdit* newBox(QWidget* parent, const char* name, int maxLength, bool readOnly) {
    auto* box = named(new QLineEdit(parent), name);
    if (maxLength > 0)
        limitChars(box, maxLength);
    box->setReadOnly(readOnly);
    if (readOnly)
        box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = named(new QPushButton(caption, parent), name);
    // Without autoDefault, the button does not become the default one when it takes the focus.
    button->setAutoDefault(false);
    return button;
}

void layOutAboveButtons(QWidget* window, QLayout* body, int gap,
                        std::initializer_list<QWidget*> buttons,
                        std::initializer_list<QWidget*> leftButtons) {
    auto* row = new QHBoxLayout;
    for (QWidget* button : leftButtons)
        row->addWidget(button);
    // The stretch sits between the left buttons and the rest, pushing the rest to the right edge.
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    // Constructing the layout with the window installs it as the window's layout.
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(body);
    // A spacer of 0 would still add the layout's spacing.
    if (gap > 0)
        layout->addSpacing(gap);
    layout->addLayout(row);
}

QWidget* nextFocusable(QWidget* window, QWidget* from) {
    // The focus chain is a ring: the walk stops when it returns to `from` or meets null.
    for (QWidget* next = from->nextInFocusChain(); next && next != from;
         next = next->nextInFocusChain()) {
        // Skipped: controls outside the window, those handing focus to a proxy, those without Tab
        // focus, disabled ones and hidden ones.
        if (!window->isAncestorOf(next) || next->focusProxy() ||
            !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() ||
            !next->isVisibleTo(window))
            continue;
        return next;
    }
    return nullptr;
}

} // namespace ui

namespace ui {

void fitOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Before the window system framed the window its frame is not known: leave room for one.
    if (frame.isNull())
        frame = QMargins(8, 32, 8, 8);
    // The room left for the client area once the frame is taken off the available area.
    const QSize room = available.size().shrunkBy(frame);
    // Bounded by the room but never below minimumSize, so a window whose minimum exceeds the
    // screen stays larger.
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    // While the geometries are still equal, the assumed frame is added so placement allows for it.
    QRect place = window->frameGeometry().marginsAdded(outer == inner ? frame : QMargins());
    if (!available.contains(place)) {
        place.moveCenter(available.center());
        // Centred first, then pushed right and down so the top-left corner is on screen even if
        // the bottom or right edge overflows.
        place.moveTopLeft(QPoint(std::max(place.left(), available.left()),
                                 std::max(place.top(), available.top())));
        window->move(place.topLeft());
    }
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect place = window->frameGeometry();
    // The frame, title bar included, is centred rather than the client area.
    place.moveCenter(screen->availableGeometry().center());
    window->move(place.topLeft());
}

} // namespace ui

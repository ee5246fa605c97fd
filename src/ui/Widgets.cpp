/*
 * Small builders for forms: each widget gets its object name through named, boxes and buttons get
 * fixed behaviour, one helper stacks a body over a button row, and nextFocusable lets Enter act
 * like Tab.
 */
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

QLabel* newLabel(QWidget* parent, const char* name, const QString& caption) {
    return named(new QLabel(caption, parent), name);
}

// A maxLength of 0 or less keeps QLineEdit's default limit. A read-only box is also taken out of
// the focus order.
QLineEdit* newBox(QWidget* parent, const char* name, int maxLength, bool readOnly) {
    auto* box = named(new QLineEdit(parent), name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setReadOnly(readOnly);
    if (readOnly)
        box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

void LayOutAboveButtons(QWidget* window, QLayout* body, int gap,
                        std::initializer_list<QWidget*> buttons,
                        std::initializer_list<QWidget*> leftButtons) {
    auto* row = new QHBoxLayout;
    for (QWidget* button : leftButtons)
        row->addWidget(button);
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(body);
    // A spacer of 0 would still add the layout's spacing.
    if (gap > 0)
        layout->addSpacing(gap);
    layout->addLayout(row);
}

// Walks the focus chain from `from` until it wraps round. It skips widgets outside the window,
// widgets with a focus proxy, widgets Tab cannot reach, and disabled or hidden ones. Returns
// nullptr when none qualifies.
QWidget* nextFocusable(QWidget* window, QWidget* from) {
    for (QWidget* next = from->nextInFocusChain(); next && next != from;
         next = next->nextInFocusChain()) {
        if (!window->isAncestorOf(next) || next->focusProxy() ||
            !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() ||
            !next->isVisibleTo(window))
            continue;
        return next;
    }
    return nullptr;
}

} // namespace ui

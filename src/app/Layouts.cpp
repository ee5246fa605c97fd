/*
 * Builds a window's top-level layout: the body stacked above a button row. The left buttons come
 * first, then a stretch pushes the other buttons right. The QVBoxLayout made on the window becomes
 * its layout.
 */
#include "app/Layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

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

} // namespace app

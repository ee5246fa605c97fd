#pragma once

#include <initializer_list>

class QLayout;
class QWidget;

namespace app {

// The window's layout: `body` above a row of buttons pushed to the right, with `leftButtons`
// kept at the left; `gap` pixels between body and buttons when above 0.
void LayOutAboveButtons(QWidget* window, QLayout* body, int gap,
                        std::initializer_list<QWidget*> buttons,
                        std::initializer_list<QWidget*> leftButtons = {});

} // namespace app

#pragma once

#include <QString>

#include <initializer_list>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

// Converts twips (1440 per inch) to device-independent pixels at 96 dpi.
constexpr int twips(int twips) {
    return twips / 15;
}

// Controls carry the system's name for them as their object name: captions and tests find
// them by it.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
QLabel* newLabel(QWidget* parent, const char* name, const QString& caption);
// An entry box; `maxLength` 0 keeps Qt's limit, else see limitChars. A read-only box takes no
// focus.
QLineEdit* newBox(QWidget* parent, const char* name, int maxLength = 0, bool readOnly = false);
// Limits the box to `maxChars` characters counted as a utf8mb4 column counts them (an emoji is
// one), never cutting one in two: typing stops at the limit and a paste keeps what fits.
void limitChars(QLineEdit* box, int maxChars);
// A button that Enter in a neighbouring box does not press.
QPushButton* newButton(QWidget* parent, const char* name, const QString& caption);

// The window's layout: `body` above a row of buttons pushed to the right, with `leftButtons`
// kept at the left; `gap` pixels between body and buttons when above 0.
void layOutAboveButtons(QWidget* window, QLayout* body, int gap,
                        std::initializer_list<QWidget*> buttons,
                        std::initializer_list<QWidget*> leftButtons = {});

// Shrinks a top-level window to the screen it opens on and moves it fully onto that screen.
void fitOnScreen(QWidget* window);
// Moves a top-level window to the middle of the available part of its screen.
void centreOnScreen(QWidget* window);

// The next control after `from` in the window's tab order that can take the focus.
QWidget* nextFocusable(QWidget* window, QWidget* from);

} // namespace ui

#pragma once

class QWidget;

namespace ui {

// Gives Qt's own texts (standard buttons, file, print and input dialogs) the interface language:
// 1 English, 2 simplified Chinese, 3 traditional Chinese. False when the language's catalogue is
// not installed; Qt then keeps its English texts.
bool useQtLanguage(short langIndex);
// The language useQtLanguage last set.
short qtLanguage();
// Month and day names of a date box's calendar in the interface language.
void useQtLanguageIn(QWidget* widget);

} // namespace ui

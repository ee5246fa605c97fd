/*
 * Installs Qt's own translation catalogue for the interface language and remembers that language
 * for date-box calendars. Each call removes and deletes the previous translator first, so at most
 * one of these is installed.
 */
#include "ui/QtLanguage.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ui {

namespace {

// English until useQtLanguage is first called.
short currentLanguage = 1;

QTranslator*& installedTranslator() {
    static QTranslator* translator = nullptr;
    return translator;
}

QLocale localeOf(short langIndex) {
    switch (langIndex) {
    // Indexes 2 and 3 get Chinese locales; every other index falls to US English.
    case 2:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case 3:
        return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    default:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

} // namespace

bool useQtLanguage(short langIndex) {
    QTranslator*& translator = installedTranslator();
    // Removed before anything is loaded, so a failed load leaves Qt with its English texts rather
    // than the old language.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    // Recorded even when the catalogue then fails to load, so calendars still follow the chosen
    // language.
    currentLanguage = langIndex;
    if (langIndex != 2 && langIndex != 3)
        return true;
    auto loaded = std::make_unique<QTranslator>();
    const QString name =
        langIndex == 2 ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
    // On failure the unique_ptr deletes the unused translator.
    if (!loaded->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator = loaded.release();
    QCoreApplication::installTranslator(translator);
    return true;
}

short qtLanguage() {
    return currentLanguage;
}

void useQtLanguageIn(QWidget* widget) {
    // Only the calendar's names change; the date box keeps its numeric display format.
    if (auto* dateBox = qobject_cast<QDateEdit*>(widget)) {
        // Widgets other than date boxes, and date boxes without a calendar, are left as they are.
        if (QCalendarWidget* calendar = dateBox->calendarWidget())
            calendar->setLocale(localeOf(currentLanguage));
    }
}

} // namespace ui

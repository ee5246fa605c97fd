/*
 * Keeps an exception that escapes an event handler from ending the program.
 * GuardedApplication::notify catches it and passes it to showHandlerError, which rethrows it to
 * sort database errors from other failures. It then shows a critical box over the receiver's
 * window, in the language of the session set with setSession.
 */
#include "ui/Guard.h"

#include "base/Titles.h"
#include "data/DbError.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"

#include <QWidget>

namespace ui {

namespace {

QString unexpectedText(const core::Session* session, const QString& detail) {
    // Language index 1 gets the English text; any other index, or no session, gets the Chinese
    // one.
    if (session && session->langIndex() == 1)
        return QStringLiteral("An unexpected error stopped this action:\n%1\n\nNothing more was "
                              "done; you can go on working.")
            .arg(detail);
    return QStringLiteral("意外错误，本次操作已中止：\n%1\n\n程序可以继续使用。").arg(detail);
}

QWidget* ownerOf(QObject* receiver) {
    // Climbs the parent chain to the first widget and answers its top-level window; without a
    // widget ancestor, the active window, which can be null.
    for (QObject* object = receiver; object; object = object->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window();
    }
    return QApplication::activeWindow();
}

} // namespace

void showHandlerError(const core::Session* session, QObject* receiver,
                      const std::exception_ptr& error) {
    QString text;
    try {
        // Rethrowing is the only way to catch the stored exception by its type.
        std::rethrow_exception(error);
    } catch (const data::DbError& dbError) {
        // Without a session, the error's own description is shown untranslated.
        text = session ? dbErrorText(*session, dbError) : dbError.description();
    } catch (const std::exception& other) {
        text = unexpectedText(session, QString::fromLocal8Bit(other.what()));
    } catch (...) {
        text = unexpectedText(session, QStringLiteral("?"));
    }
    // Showing the box can throw too, e.g. from an installed Dialogs; catching it keeps notify from
    // rethrowing.
    try {
        msgBox(ownerOf(receiver), text, QString::fromLatin1(core::kClientTitle), MsgIcon::Critical);
    } catch (...) {
        // Nothing is left to show it with; the program still goes on.
        qWarning("%s", qUtf8Printable(text));
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showHandlerError(m_session, receiver, std::current_exception());
        // true tells Qt the event was handled.
        return true;
    }
}

} // namespace ui

/*
 * Lets the allowed roles change the days limit held in chgErrDays. The current value is offered in
 * an input box and CheckTimeLimit judges the answer. SaveTimeLimit then stores it. Database errors
 * are shown with the driver's description.
 */
#include "users/TimeLimit.h"

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "app/Startup.h"
#include "app/Texts.h"
#include "data/DbError.h"
#include "users/UserRules.h"

#include <QWidget>

namespace users {

void ChangeTimeLimit(QWidget* owner) {
    app::AppState& s = app::state();
    // Only Admins and Managers see the command; the limit binds everybody else.
    if (s.curRole != 1 && s.curRole != 2)
        return;
    // Without an owner, the messages fall back to the client's title.
    const QString title = owner ? owner->windowTitle() : QString::fromLatin1(app::kClientTitle);
    try {
        const std::optional<QString> answer =
            app::InputBox(owner, app::MsgText(474) + QLatin1Char('\n') + app::MsgText(475), title,
                          QString::number(s.chgErrDays));
        if (!answer)
            return;
        short days = 0;
        // days is filled by CheckTimeLimit and used only after Accept. Ignore returns silently,
        // like a cancelled box.
        switch (CheckTimeLimit(*answer, &days)) {
        case TimeLimitVerdict::Ignore:
            return;
        case TimeLimitVerdict::TooLarge:
            app::MsgBox(owner, QStringLiteral("Too large！"), title, app::MsgIcon::Critical);
            return;
        case TimeLimitVerdict::TooLittle:
            app::MsgBox(owner, QStringLiteral("Too Little！"), title, app::MsgIcon::Critical);
            return;
        case TimeLimitVerdict::Accept:
            break;
        }
        if (!SaveTimeLimit(app::db(), days)) {
            app::MsgBox(owner, QStringLiteral("error！"), title, app::MsgIcon::Critical);
            return;
        }
        // The session value changes only after SaveTimeLimit reports success, so a refused or
        // failed save leaves the old limit in force.
        s.chgErrDays = days;
        app::MsgBox(owner, app::MsgText(292), QStringLiteral("改错时限修改成功！"),
                    app::MsgIcon::Information);
    } catch (const data::DbError& error) {
        app::MsgBox(owner, error.description(), title, app::MsgIcon::Critical);
    }
}

} // namespace users

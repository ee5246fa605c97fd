/*
 * Lets an Admin or Manager change the correction time limit. It asks for the number of days,
 * prefilled with the session's current value, and runs the answer through checkTimeLimit. Only an
 * accepted value is stored in the database. The session copy changes only after that store
 * succeeds, so the two do not drift apart.
 */
#include "users/TimeLimit.h"

#include "base/Titles.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "users/UserRules.h"

#include <QWidget>

namespace users {

void changeTimeLimit(core::Session& session, QWidget* owner) {
    core::Session& s = session;
    // Only Admins and Managers see the command; the limit binds everybody else.
    if (!core::canManageUsers(s.role()))
        return;
    // Without an owner window, the messages are captioned with the client title.
    const QString title = owner ? owner->windowTitle() : QString::fromLatin1(core::kClientTitle);
    const std::optional<QString> answer = ui::inputBox(
        owner, ui::msgText(session, 474) + QLatin1Char('\n') + ui::msgText(session, 475), title,
        QString::number(s.chgErrDays()));
    if (!answer)
        return;
    // checkTimeLimit fills days; its value is used only on Accept.
    short days = 0;
    switch (checkTimeLimit(*answer, &days)) {
    case TimeLimitVerdict::Ignore:
        return;
    case TimeLimitVerdict::TooLarge:
        ui::msgBox(owner, QStringLiteral("Too large！"), title, ui::MsgIcon::Critical);
        return;
    case TimeLimitVerdict::TooLittle:
        ui::msgBox(owner, QStringLiteral("Too Little！"), title, ui::MsgIcon::Critical);
        return;
    case TimeLimitVerdict::Accept:
        break;
    }
    // A database error goes to the application's guard: nothing was stored, nothing is praised.
    if (!saveTimeLimit(session.db(), days)) {
        ui::msgBox(owner, QStringLiteral("error！"), title, ui::MsgIcon::Critical);
        return;
    }
    s.setChgErrDays(days);
    ui::msgBox(owner, ui::msgText(session, 292), QStringLiteral("改错时限修改成功！"),
               ui::MsgIcon::Information);
}

} // namespace users

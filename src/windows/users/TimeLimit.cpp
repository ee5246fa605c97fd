#include "users/TimeLimit.h"

#include "base/Titles.h"
#include "session/AppState.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "users/UserRules.h"

#include <QWidget>

namespace users {

void ChangeTimeLimit(QWidget* owner) {
    core::AppState& s = core::state();
    // Only Admins and Managers see the command; the limit binds everybody else.
    if (s.curRole != 1 && s.curRole != 2)
        return;
    const QString title = owner ? owner->windowTitle() : QString::fromLatin1(core::kClientTitle);
    const std::optional<QString> answer =
        ui::InputBox(owner, ui::MsgText(474) + QLatin1Char('\n') + ui::MsgText(475), title,
                     QString::number(s.chgErrDays));
    if (!answer)
        return;
    short days = 0;
    switch (CheckTimeLimit(*answer, &days)) {
    case TimeLimitVerdict::Ignore:
        return;
    case TimeLimitVerdict::TooLarge:
        ui::MsgBox(owner, QStringLiteral("Too large！"), title, ui::MsgIcon::Critical);
        return;
    case TimeLimitVerdict::TooLittle:
        ui::MsgBox(owner, QStringLiteral("Too Little！"), title, ui::MsgIcon::Critical);
        return;
    case TimeLimitVerdict::Accept:
        break;
    }
    // A database error goes to the application's guard: nothing was stored, nothing is praised.
    if (!SaveTimeLimit(core::db(), days)) {
        ui::MsgBox(owner, QStringLiteral("error！"), title, ui::MsgIcon::Critical);
        return;
    }
    s.chgErrDays = days;
    ui::MsgBox(owner, ui::MsgText(292), QStringLiteral("改错时限修改成功！"),
               ui::MsgIcon::Information);
}

} // namespace users

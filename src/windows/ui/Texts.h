#pragma once

#include "ui/Dialogs.h"

#include <QString>

#include <functional>

class QWidget;

namespace core {
class Session;
}
namespace data {
class Connection;
class DbError;
} // namespace data

namespace ui {

// Captions of a window from the text table: the window's own row, then one row per button,
// label, option button, menu item and tab ("name_0", "name_1" …). Rows missing or doubled leave
// the design caption; failures are not reported.
void LoadCaptions(data::Connection& conn, QWidget* window, const QString& table,
                  const QString& windowColumn, const QString& keyColumn, const QString& langColumn);
// The usual call: the text table and the session's language; nothing without a connection.
void LoadCaptions(const core::Session& session, QWidget* window);

// The one way a window's texts follow the interface language: `ownTexts` (texts the window sets
// itself: grid headers, counts, check boxes of shared designs; may be empty) and then the
// window's captions from the text table run now, and again each time the session's language
// changes while the window lives.
void captionsFollowLanguage(const core::Session& session, QWidget* window,
                            std::function<void()> ownTexts = {});

// Text of message row `id` in the session's language; "[id]" when the row is missing.
QString msgText(const core::Session& session, int id);
// What the clerk is told about a failed database call, in the current language: what it means
// for the action (database unreachable, change not saved, saved or not unknown, other users
// changing the same data), then the driver's own text as the detail.
QString dbErrorText(const core::Session& session, const data::DbError& error);

// Shows message `id` titled with the window's caption.
MsgResult ShowMsgById(const core::Session& session, QWidget* window, int id, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok, MsgResult defaultButton = MsgResult::Ok);

// Windows that fill a column caption set once per language register how to forget it; the
// language command runs every reset so the sets are filled again at their next use.
void addCaptionSetReset(std::function<void()> reset);
void resetCaptionSets();

} // namespace ui

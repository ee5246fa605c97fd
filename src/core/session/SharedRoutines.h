#pragma once

#include <QString>

namespace core {

class Session;

// The workstation's computer name.
QString GetMachineName();
// True when the session's Config.ini exists; otherwise leaves the start-up message in its
// pendingMsg.
bool ConfigFileExists(Session& session);
// Date and time text written into ledger rows (date, one blank, hours and minutes).
QString NowStamp();
// A part's master data as registration and maintenance store it: "," becomes "，" and "'"
// becomes "’"; brackets stay. A search in those columns (and in the ledger's part numbers, which
// are copied from them) looks for its text in this form.
QString registeredText(QString text);
// Replaces , ' ( ) by their full-width forms, in place; returns the cleaned text.
QString CleanSqlText(QString& text);
QString CleanSqlText(const QString& text);

} // namespace core

#pragma once

#include <QString>

namespace core {

// The workstation's computer name.
QString GetMachineName();
// True when Config.ini exists at configPath; otherwise leaves the start-up message in pendingMsg.
bool ConfigFileExists();
// Date and time text written into ledger rows (date, one blank, hours and minutes).
QString NowStamp();
// A part's master data as registration and maintenance store it: "," becomes "，" and "'"
// becomes "’"; brackets stay. A search in those columns (and in the ledger's part numbers, which
// are copied from them) looks for its text in this form.
QString RegisteredText(QString text);
// Replaces , ' ( ) by their full-width forms, in place; returns the cleaned text.
QString CleanSqlText(QString& text);
QString CleanSqlText(const QString& text);

} // namespace core

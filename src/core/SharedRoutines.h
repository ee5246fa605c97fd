#pragma once

#include <QString>

namespace core {

// The workstation's computer name.
QString GetMachineName();
// True when Config.ini exists at configPath; otherwise leaves the start-up message in pendingMsg.
bool ConfigFileExists();
// Date and time text written into ledger rows (date, one blank, hours and minutes).
QString NowStamp();
// Replaces , ' ( ) by their full-width forms, in place; returns the cleaned text.
QString CleanSqlText(QString& text);
QString CleanSqlText(const QString& text);

} // namespace core

#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace core {

// The client's global state: written by the windows that own each value, read by all.
struct AppState {
    std::unique_ptr<data::Connection> conn; // the one shared connection
    QString sqlText;                        // last statement text a handler ran (diagnostics)
    data::Recordset msgRs;                  // message texts, id > 280
    QStringList langCols{QStringLiteral("eng"), QStringLiteral("chs"), QStringLiteral("cht")};
    short langIndex = 2; // 1 eng, 2 chs, 3 cht
    QString curUserId;
    QString curUserName;
    short curRole = 3;
    short chgErrDays = 0;
    QString configPath;
    QString machineName;
    QString serverName;
    QString lastUser;
    QString pendingMsg;
    bool belowSafety = true;
    bool loggingOut = false;
    short schMode = 0;
    short pickCaller = 0;
    QString pickedPartNo;
    bool pwdFormMode = false;
    QString pwdUserId;
    QString editPartNo;

    // Set when a start-up failure or the cancel and exit commands end the program.
    bool programEnded = false;

    QString langColumn() const { return langCols.value(langIndex - 1); }
};

AppState& state();

// The shared connection; throws when it was never opened.
data::Connection& db();

// The folder of the executable, where Config.ini and the help page live; tests point it elsewhere.
QString ApplicationFolder();
void setApplicationFolder(const QString& folder);

} // namespace core

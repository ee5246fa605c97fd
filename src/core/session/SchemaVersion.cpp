/*
 * Decides whether the database's schema version lies in the range this client works with, and
 * words a mismatch for the clerk. checkSchemaVersion reads the highest recorded version, counts a
 * missing or unreadable version table as version 0, and compares it with the oldest and newest
 * supported. schemaMismatchText then picks the newer or older text in one of three languages and
 * fills in the found version and the supported range.
 */
#include "SchemaVersion.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Statement.h"

namespace core {

int newestSchemaVersion() {
    return KORVANE_SCHEMA_VERSION;
}

SchemaCheck checkSchemaVersion(data::Connection& conn) {
    SchemaCheck check;
    try {
        check.found = conn.scalar(data::Statement(
                                      QStringLiteral("select max(version) from tb_schema_version")))
                          .toInt();
    } catch (const data::DbError& error) {
        // 1146 no such table, 1142 not readable by this account: both mean an older set-up.
        if (error.nativeError() != 1146 && error.nativeError() != 1142)
            throw;
        // Reached only for those two codes; 0 lies below kOldestSchemaVersion (5), so such a
        // database reports DatabaseOlder.
        check.found = 0;
    }
    // Example: found 3 gives DatabaseOlder; a version from 5 up to the newest keeps the default
    // Fits.
    if (check.found < kOldestSchemaVersion)
        check.fit = SchemaFit::DatabaseOlder;
    else if (check.found > newestSchemaVersion())
        check.fit = SchemaFit::DatabaseNewer;
    return check;
}

QString schemaMismatchText(const SchemaCheck& check, short langIndex) {
    // An index outside 1–3 falls back to the Simplified text in slot 1; langIndex 1 picks slot 0,
    // English.
    const int language = langIndex >= 1 && langIndex <= 3 ? langIndex - 1 : 1;
    const QString found = QString::number(check.found);
    // Written with an en dash: with a newest version of 7 it reads 5–7.
    const QString range =
        QStringLiteral("%1–%2").arg(kOldestSchemaVersion).arg(newestSchemaVersion());
    if (check.fit == SchemaFit::DatabaseNewer) {
        const QString texts[] = {
            QStringLiteral("The database has been updated to a newer version (%1) than this "
                           "workstation's program knows (%2). Install the program's update on this "
                           "workstation, then start it again. Nothing was changed."),
            QStringLiteral("数据库已升级到较新的版本（%1），本机程序只支持版本 %2。请先在本机安装"
                           "程序的更新，再重新启动。未作任何修改。"),
            QStringLiteral("資料庫已升級到較新的版本（%1），本機程式只支援版本 %2。請先在本機安裝"
                           "程式的更新，再重新啟動。未作任何修改。")};
        return texts[language].arg(found, range);
    }
    // Reached for DatabaseOlder and also for Fits; there is no text for a fitting database.
    const QString texts[] = {
        QStringLiteral("The database is of an older version (%1) than this workstation's program "
                       "needs (%2). Ask the administrator to run the set-up on the database "
                       "server, then start the program again. Nothing was changed."),
        QStringLiteral("数据库版本（%1）低于本机程序所需的版本 %2。请管理员在数据库服务器上运行"
                       "安装设置程序，然后重新启动本程序。未作任何修改。"),
        QStringLiteral("資料庫版本（%1）低於本機程式所需的版本 %2。請管理員在資料庫伺服器上執行"
                       "安裝設定程式，然後重新啟動本程式。未作任何修改。")};
    return texts[language].arg(found, range);
}

} // namespace core

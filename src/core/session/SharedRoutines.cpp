/*
 * Small helpers used across the client: the host name, a check that the configured Config.ini is a
 * regular file, the ledger timestamp from the program clock, and full-width swaps of SQL-sensitive
 * punctuation.
 */
#include "session/SharedRoutines.h"

#include "base/Clock.h"
#include "session/Session.h"

#include <QFileInfo>
#include <QSysInfo>

namespace core {

QString GetMachineName() {
    return QSysInfo::machineHostName().trimmed();
}

bool ConfigFileExists(Session& session) {
    try {
        const QFileInfo info(session.workstation.configPath);
        // A directory at the configured path counts as missing too.
        if (!info.exists() || !info.isFile()) {
            session.flags.pendingMsg = QStringLiteral("配置文件不存在或被损坏.");
            return false;
        }
        return true;
    } catch (...) {
        session.flags.pendingMsg = QStringLiteral("未知错误.");
        return false;
    }
}

QString NowStamp() {
    const QDateTime now = clock().now();
    // An invalid clock reading falls back to a date-only text with no time part.
    if (!now.isValid())
        return QStringLiteral("2000-1-1");
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString registeredText(QString text) {
    text.replace(QLatin1Char(','), QChar(0xFF0C));
    text.replace(QLatin1Char('\''), QChar(0x2019));
    return text;
}

QString CleanSqlText(QString& text) {
    text.replace(QLatin1Char(','), QChar(0xFF0C));
    // Unlike registeredText, the apostrophe becomes U+201C here, and brackets are replaced too.
    text.replace(QLatin1Char('\''), QChar(0x201C));
    text.replace(QLatin1Char('('), QChar(0xFF08));
    text.replace(QLatin1Char(')'), QChar(0xFF09));
    return text;
}

QString CleanSqlText(const QString& text) {
    QString copy = text;
    // copy is a non-const lvalue, so this calls the in-place overload and leaves the caller's text
    // unchanged.
    return CleanSqlText(copy);
}

} // namespace core

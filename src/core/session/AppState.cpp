/*
 * Keeps one AppState for the process, built on first call, and serves its connection and the
 * program folder, which any non-empty folder set by setApplicationFolder replaces.
 */
#include "session/AppState.h"

#include "data/DbError.h"

#include <QCoreApplication>

namespace core {

namespace {
QString folderOverride;
}

AppState& state() {
    static AppState instance;
    return instance;
}

data::Connection& db() {
    AppState& s = state();
    if (!s.conn)
        throw data::DbError(QStringLiteral("The connection is not open."), QStringLiteral("08003"));
    return *s.conn;
}

QString ApplicationFolder() {
    return folderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride;
}

void setApplicationFolder(const QString& folder) {
    folderOverride = folder;
}

} // namespace core

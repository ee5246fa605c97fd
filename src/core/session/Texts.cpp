/*
 * Reads the text tables: every message row with all three language columns, or the caption rows of
 * one named window, each returned as a whole Recordset.
 */
#include "session/Texts.h"

#include "data/Connection.h"

namespace core {

data::Recordset messageTexts(data::Connection& conn) {
    return conn.query(
        data::Statement(QStringLiteral("select id,eng,chs,cht from tb_lang where id>280")));
}

data::Recordset captionRows(data::Connection& conn, const QString& table,
                            const QString& windowColumn, const QString& windowName) {
    return conn.query(data::Statement::of(
        QStringLiteral("select * from %1 where %2=?").arg(table, windowColumn), windowName));
}

} // namespace core

#include "data/DbError.h"

namespace data {

DbError::DbError(const QString& description, const QString& sqlState, int nativeError,
                 const QString& statement)
    : std::runtime_error(description.toStdString())
    , m_description(description)
    , m_sqlState(sqlState)
    , m_nativeError(nativeError)
    , m_statement(statement) {}

bool DbError::isConnectionLost() const {
    // 2006 server has gone away, 2013 lost connection, 2002/2003 cannot connect; 08xxx link
    // failures.
    static constexpr int lostCodes[] = {2002, 2003, 2006, 2013, 2055};
    for (int code : lostCodes) {
        if (m_nativeError == code)
            return true;
    }
    return m_sqlState.startsWith(QLatin1String("08"));
}

} // namespace data

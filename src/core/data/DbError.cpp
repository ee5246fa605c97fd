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

bool DbError::isTriggerUnreadable() const {
    // The server reports it as a syntax error (1064) naming the trigger; our own statements are
    // never malformed, so the phrase tells it apart.
    return m_nativeError == 1064 &&
           m_description.contains(QLatin1String("has an error in its body"));
}

} // namespace data

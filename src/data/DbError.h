#pragma once

#include <QString>

#include <stdexcept>

namespace data {

// A failed database call. description() is the driver's own text, shown to the user as it stands.
class DbError final : public std::runtime_error {
public:
    explicit DbError(const QString& description, const QString& sqlState = {}, int nativeError = 0,
                     const QString& statement = {});

    const QString& description() const { return m_description; }
    const QString& sqlState() const { return m_sqlState; }
    int nativeError() const { return m_nativeError; }
    const QString& statement() const { return m_statement; }

    // The connection itself is gone (server down, killed, network); it must be reopened.
    bool isConnectionLost() const;
    bool isDuplicateKey() const { return m_nativeError == 1062; }

private:
    QString m_description;
    QString m_sqlState;
    int m_nativeError = 0;
    QString m_statement;
};

} // namespace data

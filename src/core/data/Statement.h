#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace data {

// SQL text with `?` placeholders and the values bound to them, in order. Outside values only ever
// travel as bound values; the text holds nothing typed by a user.
class Statement {
public:
    Statement() = default;
    explicit Statement(QString sql, QVariantList params = {})
        : m_sql(std::move(sql))
        , m_params(std::move(params)) {}

    template <typename... Values> static Statement of(QString sql, const Values&... values) {
        return Statement(std::move(sql), QVariantList{QVariant::fromValue(values)...});
    }

    Statement& bind(const QVariant& value) {
        m_params.append(value);
        return *this;
    }

    // Adds a piece of statement text that holds no placeholder.
    Statement& append(const QString& piece) {
        m_sql += piece;
        return *this;
    }

    // Adds a piece of statement text with its placeholders' values.
    Statement& append(const QString& piece, const QVariantList& values) {
        m_sql += piece;
        m_params += values;
        return *this;
    }

    Statement& append(const Statement& other) { return append(other.m_sql, other.m_params); }

    const QString& sql() const { return m_sql; }
    const QVariantList& params() const { return m_params; }
    bool isEmpty() const { return m_sql.trimmed().isEmpty(); }

    friend bool operator==(const Statement&, const Statement&) = default;

private:
    QString m_sql;
    QVariantList m_params;
};

} // namespace data

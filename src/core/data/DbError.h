#pragma once

#include <QString>

#include <stdexcept>

namespace data {

// What a failed unit of work left behind in the database.
enum class UnitOutcome {
    Unspecified, // not the end of a unit of work (a read, a set-up statement)
    NotSaved,    // the unit's writes are certainly not stored: rolled back, or never committed
    Unknown,     // the reply to COMMIT was lost and the server could not be asked afterwards
};

// A failed database call. description() is the driver's own text; the windows show it as the
// detail under a message of their own.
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
    // The server gave the unit up (deadlock, lock wait timeout, a trigger it failed to read while
    // aborting the statement for another's write): running it again may succeed.
    bool isConflict() const {
        return m_nativeError == 1213 || m_nativeError == 1205 || isTriggerUnreadable();
    }
    // A cluster node outside the majority refuses every statement until the cluster is whole.
    bool isNoQuorum() const { return m_nativeError == 1047; }
    // A table opened while the server was aborting the statement (a cluster node giving way to a
    // replicated write) can keep a trigger it failed to read, and every write through that copy
    // fails until the server reopens the table: worth one reload and another run.
    bool isTriggerUnreadable() const;
    // The same abort can surface as a table the statement's triggers use "not existing" (1146);
    // on a cluster node, where our tables always exist, it is that abort.
    bool isTableMissing() const { return m_nativeError == 1146; }

    UnitOutcome unitOutcome() const { return m_unitOutcome; }
    void setUnitOutcome(UnitOutcome outcome) { m_unitOutcome = outcome; }

private:
    QString m_description;
    QString m_sqlState;
    int m_nativeError = 0;
    QString m_statement;
    UnitOutcome m_unitOutcome = UnitOutcome::Unspecified;
};

} // namespace data

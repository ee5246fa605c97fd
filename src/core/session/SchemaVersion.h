#pragma once

#include <QString>

namespace data {
class Connection;
}

namespace core {

// The database's schema versions this client works with: from the oldest that has every table,
// column and routine it uses up to the newest it was built with (the highest migration of
// db/migrations). Raise the oldest when the client starts to rely on a newer migration.
constexpr int kOldestSchemaVersion = 5;
int newestSchemaVersion();

enum class SchemaFit { Fits, DatabaseOlder, DatabaseNewer };

struct SchemaCheck {
    SchemaFit fit = SchemaFit::Fits;
    int found = 0; // 0: a database from before schema versions
};

// Reads the database's schema version on the start-up link. A database from before schema versions
// (no version table, or one the start-up account may not read) is older than any.
SchemaCheck checkSchemaVersion(data::Connection& conn);

// What the clerk reads, in the interface language (1 English, 2 Simplified, 3 Traditional): the
// database may not have this text yet, so the client carries it.
QString schemaMismatchText(const SchemaCheck& check, short langIndex);

} // namespace core

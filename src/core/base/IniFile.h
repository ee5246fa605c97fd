#pragma once

#include <QString>

namespace core {

// Private-profile access to Config.ini: sections and keys match without regard to letter case, a
// missing key reads as "", a value reads as at most 255 characters, and a write changes only its
// own line (creating the section or key when missing) and keeps the rest of the file as it was.
// A written file is readable by its owner only.
QString ReadIniValue(const QString& section, const QString& key, const QString& path);
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& path);

} // namespace core

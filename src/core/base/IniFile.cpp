/*
 * Reads and edits a Config.ini-style file as a list of lines. load splits the file, sectionRange
 * finds the body of a section, and keyOf parses the key lines inside it; a read or a write then
 * works only on that span. A write rebuilds the whole text and replaces the file through
 * QSaveFile.
 */
#include "base/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace core {

namespace {

constexpr int kMaxValueLength = 255;

struct IniText {
    QStringList lines;
    QString newline = QStringLiteral("\n");
};

IniText load(const QString& path) {
    IniText ini;
    QFile file(path);
    // A missing or unreadable file reads as no lines, so a read gives "" and a write starts a new
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    const QString text = QString::fromUtf8(file.readAll());
    // The file's own line ending is kept: one "\r\n" anywhere makes the whole file split and join
    // on it.
    if (text.contains(QLatin1String("\r\n")))
        ini.newline = QStringLiteral("\r\n");
    ini.lines = text.split(ini.newline);
    // A final line break leaves an empty last item. Dropping it stops each write, which adds one
    // break at the end, from adding a blank line.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    return ini;
}

bool isSectionLine(const QString& line, QString* name = nullptr) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype end = trimmed.indexOf(QLatin1Char(']'));
    if (end < 0)
        return false;
    if (name)
        *name = trimmed.mid(1, end - 1).trimmed();
    return true;
}

bool keyOf(const QString& line, QString* key, QString* value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line starting with ';' is a comment even when it holds '='.
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

// First and one-past-last line of a section's body; -1 when the section is absent.
std::pair<int, int> sectionRange(const QStringList& lines, const QString& section) {
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (!isSectionLine(lines[i], &name) || name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        int end = i + 1;
        while (end < lines.size() && !isSectionLine(lines[end]))
            ++end;
        // Only the first section of that name counts. Its body runs to the next section line or to
        // the end of the file.
        return {i + 1, end};
    }
    return {-1, -1};
}

} // namespace

QString ReadIniValue(const QString& section, const QString& key, const QString& path) {
    const IniText ini = load(path);
    const auto [begin, end] = sectionRange(ini.lines, section);
    for (int i = begin; i >= 0 && i < end; ++i) {
        QString name;
        QString value;
        if (!keyOf(ini.lines[i], &name, &value) || name.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value.left(kMaxValueLength);
    }
    return {};
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& path) {
    IniText ini = load(path);
    const QString entry = key + QLatin1Char('=') + value;
    auto [begin, end] = sectionRange(ini.lines, section);
    if (begin < 0) {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines.append(QString());
        ini.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        ini.lines.append(entry);
    } else {
        // Starts at the header line, so a new key in a section with no entries lands right after
        // the header. Otherwise it follows the last entry, leaving trailing blank or comment lines
        // after it.
        int lastEntry = begin - 1;
        bool replaced = false;
        for (int i = begin; i < end; ++i) {
            QString name;
            QString old;
            if (!keyOf(ini.lines[i], &name, &old))
                continue;
            lastEntry = i;
            if (name.compare(key, Qt::CaseInsensitive) == 0) {
                ini.lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            ini.lines.insert(lastEntry + 1, entry);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file holds the database password: owner only, set before the new file takes its place.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.write((ini.lines.join(ini.newline) + ini.newline).toUtf8());
    // The old file is replaced only on commit; after an early return above, QSaveFile discards its
    // new file and the old one stays as it was.
    return file.commit();
}

} // namespace core

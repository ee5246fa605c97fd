// Every SQL statement of the program lives in the core: no string literal of the windows or the
// shell may hold one. Literals joined into one expression (by +, QStringLiteral, a call between
// two pieces) are read as one text, so a statement split over several pieces is found too.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Files of the windows and the shell that may still hold SQL, relative to src/, each with the
// reason. Empty: none may. A listed file that holds no SQL any more fails the test too, so the
// list never outlives its reason.
const QSet<QString> kAllowed = {};

struct Found {
    int line = 0;
    QString text;
};

// The texts of the literals of one expression, joined, each with the line it starts on.
QList<Found> literalGroups(const QString& source) {
    QList<Found> groups;
    QString gap;          // code since the last literal, comments left out
    bool joining = false; // the last literal may continue into the next
    int line = 1;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        if (c == u'\n')
            ++line;
        if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i + 1 < n && source[i + 1] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 1;
            line += static_cast<int>(source.mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (c == u'\'') { // a character literal, which may be a quote
            for (++i; i < n && source[i] != u'\''; ++i) {
                if (source[i] == u'\\')
                    ++i;
            }
            gap += u'x';
            continue;
        }
        if (c != u'"') {
            gap += c;
            continue;
        }
        QString text;
        const int startLine = line;
        for (++i; i < n && source[i] != u'"'; ++i) {
            if (source[i] == u'\\' && i + 1 < n)
                text += source[++i];
            else
                text += source[i];
        }
        // Only parentheses, +, names, calls and blanks between two pieces: one expression.
        static const QRegularExpression sameExpression(QStringLiteral("^[\\s()+:\\w]*$"));
        if (joining && sameExpression.match(gap).hasMatch())
            groups.last().text += text;
        else
            groups.append({startLine, text});
        joining = true;
        gap.clear();
    }
    return groups;
}

bool holdsSql(const QString& text) {
    static const QRegularExpression statement(
        QStringLiteral("\\bselect\\b[\\s\\S]*\\bfrom\\b|\\binsert\\s+into\\b|"
                       "\\bupdate\\b[\\s\\S]*\\bset\\b|\\bdelete\\s+from\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return statement.match(text).hasMatch();
}

QStringList sqlIn(const QString& source) {
    QStringList found;
    for (const Found& group : literalGroups(source)) {
        if (holdsSql(group.text))
            found << QStringLiteral("line %1: %2").arg(group.line).arg(group.text.simplified());
    }
    return found;
}

TEST(SqlOutsideCoreTest, FindsStatementsInPiecesAndLeavesOtherTextsAlone) {
    const struct {
        const char* source;
        bool sql;
    } cases[] = {
        {R"x(QStringLiteral("select a ") + expression() + QStringLiteral(" from t"))x", true},
        {R"x(Statement(QStringLiteral("SELECT x"  // why
                                      " FROM t where y=?"), {v}))x",
         true},
        {R"x(run("insert into t values(?)");)x", true},
        {R"x(x = QStringLiteral("UPDATE t") /* c */ + QStringLiteral(" SET a=1");)x", true},
        {R"x(q(u8"delete   from t");)x", true},
        {R"x(box(QStringLiteral("select"), QStringLiteral("from"));)x", false},
        {R"x(a = QStringLiteral("选择 select one"); b = QStringLiteral("from here");)x", false},
        {R"x(c = '"'; d = QStringLiteral("select x"); e = '"'; f = QStringLiteral("from y");)x",
         false},
        {R"x(// select a from t
            g = QStringLiteral("更新");)x",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!sqlIn(QString::fromUtf8(c.source)).isEmpty(), c.sql) << c.source;
}

TEST(SqlOutsideCoreTest, WindowsAndShellHoldNoSql) {
    const QDir src(QStringLiteral(KORVANE_SOURCE_DIR "/src"));
    QStringList offenders;
    QSet<QString> allowedWithSql;
    int files = 0;
    for (const char* floor : {"windows", "shell"}) {
        QDirIterator it(src.filePath(QString::fromLatin1(floor)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            const QStringList found = sqlIn(QString::fromUtf8(file.readAll()));
            const QString name = src.relativeFilePath(path);
            if (found.isEmpty())
                continue;
            if (kAllowed.contains(name)) {
                allowedWithSql.insert(name);
                continue;
            }
            for (const QString& where : found)
                offenders << name + u' ' + where;
        }
    }
    EXPECT_GT(files, 50) << "the source folders were not found";
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
    for (const QString& name : kAllowed)
        EXPECT_TRUE(allowedWithSql.contains(name)) << name.toStdString() << " holds no SQL now";
}

} // namespace

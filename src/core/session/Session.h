#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"
#include "session/Role.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace core {

// What the workstation's configuration says, read at start-up.
struct Workstation {
    QString configPath; // Config.ini
    QString machineName;
    QString serverName;
    QString lastUser; // the last user who logged in
    // How this workstation reaches the database; every account's link is opened the same way.
    QString dsn;
    data::LinkTimeouts timeouts;
    int connectSeconds = 15;
    int idleTransactionSeconds = data::kIdleTransactionSeconds;
};

// What the shell keeps between its steps.
struct ShellFlags {
    bool belowSafety = true;   // some part is below its safety stock
    bool loggingOut = false;   // the main window's close box logs out instead of ending
    bool programEnded = false; // a start-up failure or the exit command ends the program
    QString pendingMsg;        // a start-up failure still to be shown
    QString pendingDetail;     // the driver's own words on it, behind the box's details button
};

// One signed-in client: its connection, its user, its language and texts. Start-up creates it,
// login fills in the user, and every window gets it from the window that built it.
class Session final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Session)

public:
    Session() = default;
    ~Session() override;

    // ---- the connection (owned)
    bool isConnected() const { return m_conn != nullptr; }
    // Throws DbError when it was never opened.
    data::Connection& db() const;
    void setConnection(std::unique_ptr<data::Connection> conn);
    void closeConnection();
    // A new link of this workstation signed in to `account`. Throws DbError (1045 for a wrong
    // password).
    std::unique_ptr<data::Connection> openAccountLink(const QString& account,
                                                      const QString& password) const;
    // The signed-in user's own link replaces the start-up link, which is kept for the next
    // log-in; a log-out closes the user's link and goes back to it.
    void useUserLink(std::unique_ptr<data::Connection> conn);
    void endUserLink();
    // The start-up link, also while a user's own link is in use: the login reads through it.
    data::Connection& startupDb() const;

    // ---- the signed-in user
    void signIn(const QString& userId, const QString& userName, Role role);
    const QString& userId() const { return m_userId; }
    const QString& userName() const { return m_userName; }
    Role role() const { return m_role; }
    // Renames the signed-in user (the user changed his own id or name).
    void renameUser(const QString& userId, const QString& userName);

    // ---- the interface language: 1 eng, 2 chs, 3 cht
    short langIndex() const { return m_langIndex; }
    // Anything but 1, 2 or 3 counts as 2. Open windows are told through languageChanged when the
    // language is another one than before.
    void setLangIndex(short index);
    // The language's column in the text tables.
    QString langColumn() const;

    // ---- message texts (rows of tb_lang above 280)
    void setMessageTexts(data::Recordset rows) { m_messages = std::move(rows); }
    // Text of message row `id` in the interface language; "[id]" when the row or the language's
    // column is missing.
    QString messageText(int id) const;
    // The text of row `id`, or nothing when it or the language's column is missing.
    std::optional<QString> messageTextIfAny(int id) const;

    // ---- the correction time limit in days (tb_role, role 3)
    short chgErrDays() const { return m_chgErrDays; }
    void setChgErrDays(short days) { m_chgErrDays = days; }

    Workstation workstation;
    ShellFlags flags;

signals:
    // Every window that shows texts of the session's language takes them again.
    void languageChanged(short langIndex);

private:
    std::unique_ptr<data::Connection> m_conn;
    std::unique_ptr<data::Connection> m_startupConn; // while a user's own link is in use
    QString m_userId;
    QString m_userName;
    Role m_role = Role::Normal;
    short m_langIndex = 2;
    QStringList m_langCols{QStringLiteral("eng"), QStringLiteral("chs"), QStringLiteral("cht")};
    mutable data::Recordset m_messages; // filtered per lookup
    short m_chgErrDays = 0;
};

// The language a workstation's Config.ini remembers (LoginInfo, language: 1, 2 or 3); 2 when it
// names none or another value.
short storedLanguage(const QString& configPath);
// Remembers the language in Config.ini for the next start; false when the file cannot be written.
bool storeLanguage(const QString& configPath, short langIndex);

// The folder of the executable, where Config.ini and the help page live; tests point it elsewhere.
QString applicationFolder();
void setApplicationFolder(const QString& folder);

} // namespace core

/*
 * Implements the role permission checks, the Session's links, its interface language and its
 * message texts. A Session owns its current connection; once a user's own link replaces it, the
 * start-up link is kept aside, so startupDb can still reach it and endUserLink can restore it. The
 * language index is clamped to 1–3, stored under LoginInfo/language in the ini file, and a change
 * emits languageChanged. Message texts are looked up by id, with the id in brackets when there is
 * none.
 */
#include "session/Session.h"

#include "base/IniFile.h"
#include "data/DbError.h"

#include <QCoreApplication>

namespace core {

namespace {
QString folderOverride;
}

Role roleFromNumber(const QVariant& number) {
    if (number.isNull())
        return Role::Normal;
    // The stored number is cast as it is; 2, for example, gives Manager, and the checks below
    // compare against the named roles.
    return static_cast<Role>(static_cast<short>(number.toInt()));
}

short roleNumber(Role role) {
    return static_cast<short>(role);
}

bool canCorrectPostings(Role role) {
    return role != Role::Guest;
}

bool canExport(Role role) {
    return role != Role::Guest;
}

bool canCheckLedger(Role role) {
    return role == Role::Admin;
}

bool canReadAudit(Role role) {
    return role == Role::Admin;
}

bool canAdministerUsers(Role role) {
    return role == Role::Admin;
}

bool canManageUsers(Role role) {
    return role == Role::Admin || role == Role::Manager;
}

bool mayGrantAdminOrManager(Role role) {
    // True for every role but Manager, Normal and Guest included; the narrower gate is
    // canManageUsers.
    return role != Role::Manager;
}

bool canUseSystemMenu(Role role) {
    return role != Role::Guest;
}

bool canSeeMoney(Role role) {
    return role == Role::Admin || role == Role::Manager;
}

bool canPost(Role role) {
    return role != Role::Guest;
}

bool canAdjustStock(Role role) {
    return role == Role::Admin || role == Role::Manager;
}

bool canConfirmNegativeBalance(Role role) {
    return role == Role::Admin || role == Role::Manager;
}

Session::~Session() = default;

data::Connection& Session::db() const {
    if (!m_conn)
        throw data::DbError(QStringLiteral("The connection is not open."), QStringLiteral("08003"));
    return *m_conn;
}

void Session::setConnection(std::unique_ptr<data::Connection> conn) {
    m_conn = std::move(conn);
}

void Session::closeConnection() {
    m_conn.reset();
    // Both links go, so a later db() throws 08003 until a new connection is set.
    m_startupConn.reset();
}

std::unique_ptr<data::Connection> Session::openAccountLink(const QString& account,
                                                           const QString& password) const {
    auto conn = std::make_unique<data::Connection>();
    conn->setIdleTransactionSeconds(workstation.idleTransactionSeconds);
    conn->open(data::Connection::connectionString(workstation.dsn, workstation.serverName.trimmed(),
                                                  account, password, workstation.timeouts),
               workstation.connectSeconds);
    return conn;
}

void Session::useUserLink(std::unique_ptr<data::Connection> conn) {
    // Only the first swap saves the start-up link; a second user link replaces and destroys the
    // first, and the start-up link stays kept.
    if (!m_startupConn)
        m_startupConn = std::move(m_conn);
    m_conn = std::move(conn);
}

data::Connection& Session::startupDb() const {
    // Before any user link the start-up link is the current one, so this is db(), which throws
    // when none is open.
    return m_startupConn ? *m_startupConn : db();
}

void Session::endUserLink() {
    // The user link is destroyed by the move; without a saved start-up link the current link
    // stays.
    if (m_startupConn)
        m_conn = std::move(m_startupConn);
}

void Session::signIn(const QString& userId, const QString& userName, Role role) {
    m_userId = userId;
    m_userName = userName;
    m_role = role;
}

void Session::renameUser(const QString& userId, const QString& userName) {
    m_userId = userId;
    m_userName = userName;
}

namespace {
const QString kLanguageSection = QStringLiteral("LoginInfo");
const QString kLanguageKey = QStringLiteral("language");

short knownLanguage(int index) {
    // For example, 0 or 4 gives 2, Simplified.
    return index >= 1 && index <= 3 ? static_cast<short>(index) : short{2};
}
} // namespace

void Session::setLangIndex(short index) {
    const short language = knownLanguage(index);
    // No signal when the clamped value is unchanged, for example 7 while 2 is set.
    if (language == m_langIndex)
        return;
    m_langIndex = language;
    emit languageChanged(language);
}

short storedLanguage(const QString& configPath) {
    bool ok = false;
    const int stored =
        ReadIniValue(kLanguageSection, kLanguageKey, configPath).trimmed().toInt(&ok);
    // A missing or non-numeric value fails toInt, reads as 0 and so becomes 2.
    return knownLanguage(ok ? stored : 0);
}

bool storeLanguage(const QString& configPath, short langIndex) {
    return WriteIniValue(kLanguageSection, kLanguageKey, QString::number(knownLanguage(langIndex)),
                         configPath);
}

QString Session::langColumn() const {
    return m_langCols.value(m_langIndex - 1);
}

std::optional<QString> Session::messageTextIfAny(int id) const {
    // The filter stays on the message recordset after the call; each lookup sets its own.
    m_messages.setFilter(data::Filter::equals(QStringLiteral("id"), id));
    // No text when no row has the id or the recordset lacks the current language's column.
    if (m_messages.recordCount() == 0 || m_messages.columnIndex(langColumn()) < 0)
        return std::nullopt;
    return m_messages.field(langColumn()).toString();
}

QString Session::messageText(int id) const {
    // A text missing from the table must not end the action that wanted to show it.
    return messageTextIfAny(id).value_or(QStringLiteral("[%1]").arg(id));
}

QString applicationFolder() {
    // An empty override means the executable's folder.
    return folderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride;
}

void setApplicationFolder(const QString& folder) {
    folderOverride = folder;
}

} // namespace core

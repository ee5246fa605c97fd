#include "Startup.h"

#include "WorkWindowFrame.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Titles.h"
#include "data/DbError.h"
#include "frmLogin.h"
#include "frmSplash.h"
#include "session/SchemaVersion.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "session/Texts.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/QtLanguage.h"
#include "users/UserRules.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProgressBar>
#include <QWidget>

#include <memory>

namespace shell {

namespace {

std::unique_ptr<QLockFile>& instanceLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

bool AnotherInstanceRuns() {
    auto& lock = instanceLock();
    if (lock && lock->isLocked())
        return false;
    lock = std::make_unique<QLockFile>(instanceLockPath());
    lock->setStaleLockTime(0); // a crashed instance's lock is taken over, a live one is not
    return !lock->tryLock(0);
}

// Lets the workstation's data source live beside the executable when none is configured.
void UseLocalDataSourceFiles() {
    const QString folder = core::applicationFolder();
    if (qEnvironmentVariableIsEmpty("ODBCINI") &&
        QFileInfo::exists(folder + QStringLiteral("/odbc.ini"))) {
        qputenv("ODBCINI", QFile::encodeName(folder + QStringLiteral("/odbc.ini")));
        if (qEnvironmentVariableIsEmpty("ODBCSYSINI"))
            qputenv("ODBCSYSINI", QFile::encodeName(folder));
    }
}

QString connectionFailedText() {
    return QStringLiteral("数据库连接失败,请检查:\r\n\r\n1)ODBC配置是否正确.\r\n"
                          "2)网络连接是否正常.\r\n3)服务器是否启动.\r\n如果不能解决,请访问 ") +
           QString::fromLatin1(core::kVendorAddress) + QStringLiteral(" 获取更多信息.");
}

void LoadMessageTexts(core::Session& session) {
    session.setMessageTexts(core::messageTexts(session.db()));
    session.setChgErrDays(users::readTimeLimit(session.db()));
}

} // namespace

QString instanceLockPath() {
    const QByteArray folder = QDir(core::applicationFolder()).absolutePath().toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    return QDir::temp().filePath(QStringLiteral("korvane-client-%1.lock").arg(key));
}

void releaseInstanceLock() {
    instanceLock().reset();
}

void ShowStartupError(const QString& text, const QString& details) {
    ui::msgBoxWithDetails(nullptr, text, details, QString::fromLatin1(core::kClientTitle),
                          ui::MsgIcon::Critical);
}

void endProgram(core::Session& session, int exitCode) {
    session.flags.programEnded = true;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->close();
    QCoreApplication::exit(exitCode);
}

namespace {

// A timeout in seconds from Config.ini; the default when the key is missing or not a number.
int timeoutSetting(const QString& configPath, const QString& key, int fallback) {
    bool ok = false;
    const int seconds =
        core::ReadIniValue(QStringLiteral("ServerInfo"), key, configPath).trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : fallback;
}

} // namespace

void OpenConnection(core::Session& session, const QString& serverName) {
    const QString& configPath = session.workstation.configPath;
    // The data source, account and password are settings of the workstation, not of the program.
    QString dsn =
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("dsn"), configPath);
    if (dsn.trimmed().isEmpty())
        dsn = QStringLiteral("zuvado");
    const QString uid =
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("uid"), configPath);
    const QString pwd =
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("pwd"), configPath);
    core::Workstation& w = session.workstation;
    w.dsn = dsn.trimmed();
    w.timeouts.readSeconds =
        timeoutSetting(configPath, QStringLiteral("readTimeout"), w.timeouts.readSeconds);
    w.timeouts.writeSeconds =
        timeoutSetting(configPath, QStringLiteral("writeTimeout"), w.timeouts.writeSeconds);
    w.connectSeconds = timeoutSetting(configPath, QStringLiteral("connectTimeout"), 15);
    w.idleTransactionSeconds = timeoutSetting(configPath, QStringLiteral("idleTransactionTimeout"),
                                              data::kIdleTransactionSeconds);
    w.serverName = serverName;
    try {
        // The start-up account reads only what the splash and login windows need.
        session.setConnection(session.openAccountLink(uid, pwd));
    } catch (const data::DbError& error) {
        // The clerk reads what to check; the driver's own line is for whoever checks it.
        session.flags.pendingDetail = error.description();
        session.flags.pendingMsg = connectionFailedText();
    }
}

bool InitApp(core::Session& session) {
    core::Workstation& w = session.workstation;
    QString& pendingMsg = session.flags.pendingMsg;
    pendingMsg.clear();
    session.flags.pendingDetail.clear();
    if (AnotherInstanceRuns()) {
        ShowStartupError(QStringLiteral("本软件只能启动一个实例。"));
        endProgram(session, 1);
        return false;
    }
    w.configPath = core::applicationFolder() + QStringLiteral("/Config.ini");
    w.machineName = core::GetMachineName();
    if (!core::ConfigFileExists(session)) {
        if (!pendingMsg.isEmpty())
            ShowStartupError(pendingMsg);
        endProgram(session, 1);
        return false;
    }
    w.serverName = core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("serverName"),
                                      w.configPath);
    w.lastUser =
        core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), w.configPath);
    if (w.serverName.trimmed().isEmpty()) {
        ui::msgBox(nullptr, QStringLiteral("配置文件不存在或被损坏."),
                   QString::fromLatin1(core::kShortTitle), ui::MsgIcon::Critical);
        endProgram(session, 1);
        return false;
    }
    OpenConnection(session, w.serverName);
    if (!pendingMsg.isEmpty()) {
        ShowStartupError(pendingMsg, session.flags.pendingDetail);
        endProgram(session, 1);
        return false;
    }
    // A workstation's program and the shared database are updated one by one: one that does not
    // fit the other stops here, before it could write anything.
    core::SchemaCheck schema;
    try {
        schema = core::checkSchemaVersion(session.db());
    } catch (const data::DbError& error) {
        ShowStartupError(connectionFailedText(), error.description());
        endProgram(session, 1);
        return false;
    }
    if (schema.fit != core::SchemaFit::Fits) {
        ShowStartupError(core::schemaMismatchText(schema, session.langIndex()));
        endProgram(session, 1);
        return false;
    }
    try {
        LoadMessageTexts(session);
    } catch (const data::DbError& error) {
        // Without its texts the client could not say anything it is asked; it cannot go on.
        ShowStartupError(QStringLiteral("无法读取系统提示信息，程序不能启动。\r\n"
                                        "The message texts could not be read; the program "
                                        "cannot start."),
                         error.description());
        endProgram(session, 1);
        return false;
    }
    session.flags.belowSafety = true;
    return true;
}

int Main() {
    core::Session session;
    installWorkWindowFrame(session);
    // Errors a handler lets escape are told in the session's language.
    if (auto* guarded = qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()))
        guarded->setSession(&session);
    // The language chosen at the last run, from the start: splash, login and Qt's own texts.
    session.setLangIndex(
        core::storedLanguage(core::applicationFolder() + QStringLiteral("/Config.ini")));
    ui::useQtLanguage(session.langIndex());
    UseLocalDataSourceFiles();
    auto* splash = new frmSplash(session.langIndex());
    splash->show();
    QCoreApplication::processEvents();
    if (!InitApp(session)) {
        delete splash;
        return 1;
    }
    QProgressBar* bar = splash->prgBar;
    for (int i = 0; i < 100; ++i) {
        bar->setValue(bar->value() + 1);
        QCoreApplication::processEvents();
        core::clock().sleep(10);
    }
    core::clock().sleep(500);
    core::clock().sleep(300);
    showLoginWindow(session);
    core::clock().sleep(10);
    splash->close();
    delete splash;
    const int exitCode = QApplication::exec();
    if (auto* guarded = qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()))
        guarded->setSession(nullptr);
    return exitCode;
}

} // namespace shell

#include "Startup.h"

#include "WorkWindowFrame.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Titles.h"
#include "data/DbError.h"
#include "frmLogin.h"
#include "frmSplash.h"
#include "session/AppState.h"
#include "session/SharedRoutines.h"
#include "session/Texts.h"
#include "ui/Dialogs.h"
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
    lock = std::make_unique<QLockFile>(InstanceLockPath());
    lock->setStaleLockTime(0); // a crashed instance's lock is taken over, a live one is not
    return !lock->tryLock(0);
}

// Lets the workstation's data source live beside the executable when none is configured.
void UseLocalDataSourceFiles() {
    const QString folder = core::ApplicationFolder();
    if (qEnvironmentVariableIsEmpty("ODBCINI") &&
        QFileInfo::exists(folder + QStringLiteral("/odbc.ini"))) {
        qputenv("ODBCINI", QFile::encodeName(folder + QStringLiteral("/odbc.ini")));
        if (qEnvironmentVariableIsEmpty("ODBCSYSINI"))
            qputenv("ODBCSYSINI", QFile::encodeName(folder));
    }
}

void LoadMessageTexts() {
    core::AppState& s = core::state();
    s.msgRs = core::MessageTexts(*s.conn);
    s.chgErrDays = users::ReadTimeLimit(*s.conn);
}

} // namespace

QString InstanceLockPath() {
    const QByteArray folder = QDir(core::ApplicationFolder()).absolutePath().toUtf8();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    return QDir::temp().filePath(QStringLiteral("korvane-client-%1.lock").arg(key));
}

void ReleaseInstanceLock() {
    instanceLock().reset();
}

void ShowStartupError(const QString& text) {
    ui::MsgBox(nullptr, text, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

void EndProgram(int exitCode) {
    core::state().programEnded = true;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->close();
    QCoreApplication::exit(exitCode);
}

namespace {

// A timeout in seconds from Config.ini; the default when the key is missing or not a number.
int timeoutSetting(const QString& key, int fallback) {
    bool ok = false;
    const int seconds =
        core::ReadIniValue(QStringLiteral("ServerInfo"), key, core::state().configPath)
            .trimmed()
            .toInt(&ok);
    return ok && seconds >= 0 ? seconds : fallback;
}

} // namespace

void OpenConnection(const QString& serverName) {
    core::AppState& s = core::state();
    // The data source, account and password are settings of the workstation, not of the program.
    QString dsn =
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("dsn"), s.configPath);
    if (dsn.trimmed().isEmpty())
        dsn = QStringLiteral("zuvado");
    const QString uid =
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("uid"), s.configPath);
    const QString pwd =
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("pwd"), s.configPath);
    data::LinkTimeouts timeouts;
    timeouts.readSeconds = timeoutSetting(QStringLiteral("readTimeout"), timeouts.readSeconds);
    timeouts.writeSeconds = timeoutSetting(QStringLiteral("writeTimeout"), timeouts.writeSeconds);
    const int connectSeconds = timeoutSetting(QStringLiteral("connectTimeout"), 15);
    auto conn = std::make_unique<data::Connection>();
    conn->setIdleTransactionSeconds(
        timeoutSetting(QStringLiteral("idleTransactionTimeout"), data::kIdleTransactionSeconds));
    try {
        conn->open(data::Connection::connectionString(dsn.trimmed(), serverName.trimmed(), uid, pwd,
                                                      timeouts),
                   connectSeconds);
        s.conn = std::move(conn);
    } catch (const data::DbError&) {
        s.pendingMsg =
            QStringLiteral("数据库连接失败,请检查:\r\n\r\n1)ODBC配置是否正确.\r\n"
                           "2)网络连接是否正常.\r\n3)服务器是否启动.\r\n如果不能解决,请访问 ") +
            QString::fromLatin1(core::kVendorAddress) + QStringLiteral(" 获取更多信息.");
    }
}

bool InitApp() {
    core::AppState& s = core::state();
    s.pendingMsg.clear();
    if (AnotherInstanceRuns()) {
        ShowStartupError(QStringLiteral("本软件只能启动一个实例。"));
        EndProgram(1);
        return false;
    }
    s.configPath = core::ApplicationFolder() + QStringLiteral("/Config.ini");
    s.machineName = core::GetMachineName();
    if (!core::ConfigFileExists()) {
        if (!s.pendingMsg.isEmpty())
            ShowStartupError(s.pendingMsg);
        EndProgram(1);
        return false;
    }
    s.serverName = core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("serverName"),
                                      s.configPath);
    s.lastUser =
        core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), s.configPath);
    if (s.serverName.trimmed().isEmpty()) {
        ui::MsgBox(nullptr, QStringLiteral("配置文件不存在或被损坏."),
                   QString::fromLatin1(core::kShortTitle), ui::MsgIcon::Critical);
        EndProgram(1);
        return false;
    }
    OpenConnection(s.serverName);
    if (!s.pendingMsg.isEmpty()) {
        ShowStartupError(s.pendingMsg);
        EndProgram(1);
        return false;
    }
    s.langCols = QStringList{QStringLiteral("eng"), QStringLiteral("chs"), QStringLiteral("cht")};
    try {
        LoadMessageTexts();
    } catch (const data::DbError& error) {
        // Without its texts the client could not say anything it is asked; it cannot go on.
        ShowStartupError(QStringLiteral("无法读取系统提示信息，程序不能启动。\r\n"
                                        "The message texts could not be read; the program "
                                        "cannot start.\r\n\r\n") +
                         error.description());
        EndProgram(1);
        return false;
    }
    s.belowSafety = true;
    s.pickCaller = 0;
    s.pickedPartNo.clear();
    return true;
}

int Main() {
    installWorkWindowFrame();
    // Start-up messages are Chinese; so are the buttons under them.
    ui::UseQtLanguage(core::state().langIndex);
    UseLocalDataSourceFiles();
    auto* splash = new frmSplash;
    splash->show();
    QCoreApplication::processEvents();
    if (!InitApp()) {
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
    ShowLoginWindow();
    core::clock().sleep(10);
    splash->close();
    delete splash;
    return QApplication::exec();
}

} // namespace shell

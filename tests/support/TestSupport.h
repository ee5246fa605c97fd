#pragma once

#include "core/Clock.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace testsupport {

// Connection string of the throwaway server the test command started.
QString connectionString();
// The same for the fixtures' account, which may also lock tables (the program's may not).
QString fixtureConnectionString();
// Runs SQL as the server's administrator over the local socket (set-up, kills, checks).
QString adminSql(const QString& sql, const QString& database = QStringLiteral("zeverave"));
// A fresh database zeverave from schema and seed.
void resetDatabase();
// Loads db/demo.sql into the current database.
void loadDemoData();

// Keeps every message and input box shown and answers from a script (default: the default
// button, or cancel for input boxes).
class DialogRecorder final : public ui::Dialogs {
public:
    ui::MsgResult message(QWidget* parent, const ui::MessageRequest& request) override;
    std::optional<QString> input(QWidget* parent, const ui::InputRequest& request) override;
    // Answers with the next scripted path (cancel when none is left).
    std::optional<QString> saveFileName(QWidget* parent,
                                        const ui::SaveFileRequest& request) override;
    // Sends the print into a PDF at printToPdf; cancels when that is empty.
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;

    void answer(ui::MsgResult result) { m_answers.push_back(result); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    // An empty path answers with cancel.
    void answerSaveFile(const QString& path) { m_savePaths.push_back(path); }

    QList<ui::MessageRequest> messages;
    QList<ui::InputRequest> inputs;
    QList<ui::SaveFileRequest> saveRequests;
    int printDialogs = 0;
    QString printToPdf;
    QStringList texts() const;
    void clear() {
        messages.clear();
        inputs.clear();
        saveRequests.clear();
        printDialogs = 0;
    }

private:
    std::deque<ui::MsgResult> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_savePaths;
};

class LaunchRecorder final : public ui::Launcher {
public:
    bool open(const QString& fileOrUrl) override {
        opened << fileOrUrl;
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

// Base of tests that need the database: fresh data, the shared connection opened as the
// start-up opens it, message texts loaded, dialogs, launcher and clock replaced.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in the global state as this user without the login window.
    void actAs(const QString& userId, short role);

    DialogRecorder dialogs;
    LaunchRecorder launches;
    std::unique_ptr<core::FixedClock> clock;
    QTemporaryDir appFolder;
};

// Deletes every window the test left open (and what they deleted later).
void closeAllWindows();

// Writes a Config.ini for the test server into `folder`.
void writeConfig(const QString& folder, const QString& extra = {});

} // namespace testsupport

#pragma once

#include "CoreSupport.h"
#include "data/Connection.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTableView;
class QTimer;
class QWidget;

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace testsupport {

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

// Base of tests that drive windows: the database base, with dialogs and launcher replaced.
class DbTest : public CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    DialogRecorder dialogs;
    LaunchRecorder launches;
};

// Thrown when a test asks for a control the window does not have: the test has already failed
// and cannot go on without it.
struct MissingControl : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The controls a window holds, found by the system's names as a clerk would see them: widgets
// and menu actions by object name, a control array's members by name and index. A missing one
// fails the test and throws MissingControl.
QObject* findNamed(const QObject& parent, const QString& name, const QMetaObject& type, int index);
template <typename T> T* child(const QObject& parent, const QString& name) {
    return static_cast<T*>(findNamed(parent, name, T::staticMetaObject, -1));
}
template <typename T> T* child(const QObject* parent, const QString& name) {
    return child<T>(*parent, name);
}
// Member `index` of a control array, whose members share one name (in the order they were made).
template <typename T> T* childAt(const QObject& parent, const QString& name, int index) {
    return static_cast<T*>(findNamed(parent, name, T::staticMetaObject, index));
}
// Whether the window holds a control of that name and type.
template <typename T> bool hasChild(const QObject& parent, const QString& name) {
    return parent.findChild<T*>(name) != nullptr;
}
// Clicks the named button (nothing happens while it is disabled, as for a clerk).
void click(const QObject& parent, const QString& name);
// Triggers the named menu action (nothing happens while it is disabled).
void trigger(const QObject& parent, const QString& name);
// A mouse click on the grid's column header, where the clerk sees the column.
void clickHeader(QTableView* grid, int column);
// A double-click on a grid row, as the clerk picks a listed row.
void doubleClickRow(QTableView* grid, int row, int column = 0);

// Fires the timer once, as the end of its interval would.
void timeout(QTimer* timer);

// Deletes every window the test left open (and what they deleted later).
void closeAllWindows();

// Holds a part's lock from a second session, as another clerk's save in progress does, until
// release() or the end of the holder.
class PartLockHolder {
public:
    explicit PartLockHolder(const QString& partNo);
    void release();

private:
    data::Connection m_conn;
};

// A save's busy indicator as a test saw it, once, while the save waited.
struct BusyLook {
    bool shown = false;
    bool applicationModal = false;
    QString text;
    bool windowClosed = false;     // the window closed when asked to
    bool shownAfterCancel = false; // Cancel only asked; the box stays until the save has ended
};
// `afterMs` from now (while a save waits): looks at the busy indicator, asks `window` to close,
// then presses the indicator's Cancel and looks again.
void cancelBusySaveLater(QWidget* window, int afterMs, BusyLook* look);

} // namespace testsupport

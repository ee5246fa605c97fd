/*
 * Helpers for the window tests: they find named controls under a parent, imitate clicks, header
 * clicks, double-clicks and timer ticks, close every window a test left, hold a part's row lock
 * from a second connection and inspect a busy-save dialog from a timer. DialogRecorder stands in
 * for the dialogs facade: it logs each request and answers from one FIFO queue per dialog kind.
 * DbTest::SetUp installs the recorder, the launcher recorder, the work-window frame and the
 * guard's session for the test's session. TearDown closes the windows first, then removes the
 * guard's session and runs the base teardown before uninstalling the recorders.
 */
#include "TestSupport.h"

#include "Startup.h"
#include "WorkWindowFrame.h"
#include "ui/Guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace testsupport {

// Gathers every descendant with that object name whose class is `type` or derives from it, in
// findChildren order.
QObject* findNamed(const QObject& parent, const QString& name, const QMetaObject& type, int index) {
    QList<QObject*> found;
    for (QObject* candidate : parent.findChildren<QObject*>(name)) {
        if (type.cast(candidate))
            found << candidate;
    }
    const int wanted = index < 0 ? 0 : index;
    // A negative index demands exactly one match: with index -1 and two matches the call fails,
    // while index 1 with three matches returns the second.
    if (wanted < found.size() && (index >= 0 || found.size() == 1))
        return found[wanted];
    const QString what = QStringLiteral("%1 has %2 %3 named %4")
                             .arg(parent.objectName())
                             .arg(found.size())
                             .arg(QString::fromLatin1(type.className()), name);
    // The failure is recorded before throwing, so the test is marked failed even where the
    // exception is caught.
    ADD_FAILURE() << what.toStdString() << (index >= 0 ? ", wanted member " : "")
                  << (index >= 0 ? std::to_string(index) : std::string());
    throw MissingControl(what.toStdString());
}

void click(const QObject& parent, const QString& name) {
    child<QAbstractButton>(parent, name)->click();
}

void trigger(const QObject& parent, const QString& name) {
    child<QAction>(parent, name)->trigger();
}

void timeout(QTimer* timer) {
    // Emits the timeout signal by name and synchronously, so connected slots run now; the timer's
    // own schedule is not touched.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

void clickHeader(QTableView* grid, int column) {
    QHeaderView* header = grid->horizontalHeader();
    // Centre of the section in viewport coordinates, which take scrolling into account: a section
    // at 100 with width 80 gives x = 140.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

void doubleClickRow(QTableView* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    // Scrolling first keeps visualRect inside the viewport, where the clicks can reach the cell.
    grid->scrollTo(index);
    const QPoint centre = grid->visualRect(index).center();
    // What the system sends for a double-click: the first click picks the row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
}

void closeAllWindows() {
    // QPointer turns null when an earlier deletion has already destroyed the window, and deleting
    // null does nothing.
    QList<QPointer<QWidget>> windows;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    // Popups (a combo box's list) are top-level but owned by their widget: their owner deletes
    // them, and deleting them first would leave the owner with a dangling pointer.
    for (QWidget* w : all) {
        if (!w->parentWidget())
            windows << w;
    }
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    // Runs the deleteLater calls that the destroyed windows queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

PartLockHolder::PartLockHolder(const QString& partNo) {
    m_conn.open(connectionString());
    m_conn.beginTransaction();
    // The open transaction keeps the row lock of this update until rollback.
    m_conn.execute(data::Statement::of(
        QStringLiteral("update tb_part set lock_ver=lock_ver+1 where part_no=?"), partNo));
}

void PartLockHolder::release() {
    // Ends the transaction, which releases the lock and undoes the version bump.
    m_conn.rollback();
}

void cancelBusySaveLater(QWidget* window, int afterMs, BusyLook* look) {
    // The lambda keeps raw pointers, so `window` and `look` must outlive the timer.
    QTimer::singleShot(afterMs, [window, look] {
        QProgressDialog* busy = nullptr;
        // If several visible busySave dialogs exist, the last one listed wins.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (dialog && dialog->objectName() == QLatin1String("busySave") && dialog->isVisible())
                busy = dialog;
        }
        look->shown = busy != nullptr;
        if (!busy)
            return;
        look->applicationModal = busy->windowModality() == Qt::ApplicationModal;
        look->text = busy->labelText();
        // The window is asked to close while the save still waits; close() returns whether it
        // accepted.
        look->windowClosed = window->close();
        // Takes the dialog's first push button as its Cancel.
        busy->findChild<QPushButton*>()->click();
        look->shownAfterCancel = busy->isVisible();
    });
}

// ---------------------------------------------------------------- DialogRecorder

ui::MsgResult DialogRecorder::message(QWidget*, const ui::MessageRequest& request) {
    // Each request is logged, and answers come in FIFO order; once the queue is empty, the
    // request's default button answers.
    messages << request;
    if (m_answers.empty())
        return request.defaultButton;
    const ui::MsgResult result = m_answers.front();
    m_answers.pop_front();
    return result;
}

std::optional<QString> DialogRecorder::input(QWidget*, const ui::InputRequest& request) {
    inputs << request;
    if (m_inputs.empty())
        return std::nullopt;
    // A queued nullopt answers as cancel, just as an empty queue does.
    const bool answered = m_inputs.front().has_value();
    const QString text = m_inputs.front().value_or(QString());
    m_inputs.pop_front();
    if (!answered)
        return std::nullopt;
    return text;
}

std::optional<QString> DialogRecorder::saveFileName(QWidget*, const ui::SaveFileRequest& request) {
    saveRequests << request;
    if (m_savePaths.empty())
        return std::nullopt;
    const QString path = m_savePaths.front();
    m_savePaths.pop_front();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool DialogRecorder::choosePrinter(QWidget*, QPrinter& printer) {
    // Each call is counted, including the ones that cancel.
    ++printDialogs;
    if (printToPdf.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printToPdf);
    return true;
}

QStringList DialogRecorder::texts() const {
    QStringList result;
    for (const auto& m : messages)
        result << m.text;
    return result;
}

// ---------------------------------------------------------------- DbTest

void DbTest::SetUp() {
    CoreDbTest::SetUp();
    ui::setDialogs(&dialogs);
    ui::setLauncher(&launches);
    shell::installWorkWindowFrame(session);
    // The cast is null under a plain QCoreApplication, and the guard is then left alone.
    if (auto* guarded = qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()))
        guarded->setSession(&session);
}

void DbTest::TearDown() {
    // Every window works for this test's session: none may outlive it.
    closeAllWindows();
    // The windows are closed before the guard drops the session, so no window outlives it.
    if (auto* guarded = qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()))
        guarded->setSession(nullptr);
    CoreDbTest::TearDown();
    ui::setDialogs(nullptr);
    ui::setLauncher(nullptr);
    shell::releaseInstanceLock();
}

} // namespace testsupport

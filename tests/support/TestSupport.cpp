#include "TestSupport.h"

#include "Startup.h"
#include "WorkWindowFrame.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace testsupport {

void closeAllWindows() {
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

PartLockHolder::PartLockHolder(const QString& partNo) {
    m_conn.open(connectionString());
    m_conn.beginTransaction();
    m_conn.execute(data::Statement::of(
        QStringLiteral("update tb_part set lock_ver=lock_ver+1 where part_no=?"), partNo));
}

void PartLockHolder::release() {
    m_conn.rollback();
}

void cancelBusySaveLater(QWidget* window, int afterMs, BusyLook* look) {
    QTimer::singleShot(afterMs, [window, look] {
        QProgressDialog* busy = nullptr;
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
        look->windowClosed = window->close();
        busy->findChild<QPushButton*>()->click();
        look->shownAfterCancel = busy->isVisible();
    });
}

// ---------------------------------------------------------------- DialogRecorder

ui::MsgResult DialogRecorder::message(QWidget*, const ui::MessageRequest& request) {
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
    if (auto* guarded = qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()))
        guarded->setSession(&session);
}

void DbTest::TearDown() {
    // Every window works for this test's session: none may outlive it.
    closeAllWindows();
    if (auto* guarded = qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()))
        guarded->setSession(nullptr);
    CoreDbTest::TearDown();
    ui::setDialogs(nullptr);
    ui::setLauncher(nullptr);
    shell::releaseInstanceLock();
}

} // namespace testsupport

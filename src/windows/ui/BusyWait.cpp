#include "ui/BusyWait.h"

#include "session/Session.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressDialog>

#include <utility>

namespace ui {

namespace {

// Message rows of a save that waits: the indicator, the indicator while committing, cancelled.
constexpr int kMsgSaving = 9120;
constexpr int kMsgCommitting = 9121;
constexpr int kMsgSaveCancelled = 9122;

// A progress box that stays up until the call it shows has ended: Cancel, Escape and the
// window's close button only ask for the stop.
class BusyDialog final : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        emit canceled();
    }
};

} // namespace

BusyIndicator::BusyIndicator(QWidget* owner, const QString& objectName, QString text,
                             QString committing, QString cancelText)
    : m_owner(owner)
    , m_objectName(objectName)
    , m_text(std::move(text))
    , m_committing(std::move(committing))
    , m_cancelText(std::move(cancelText)) {
    if (m_owner)
        m_owner->installEventFilter(this);
}

BusyIndicator::~BusyIndicator() {
    if (m_owner)
        m_owner->removeEventFilter(this);
}

bool BusyIndicator::keepWaiting(data::RunPhase phase) {
    if (!m_dialog) {
        m_dialog = std::make_unique<BusyDialog>(m_owner);
        m_dialog->setObjectName(m_objectName);
        if (m_owner)
            m_dialog->setWindowTitle(m_owner->windowTitle());
        if (!m_cancelText.isEmpty())
            m_dialog->setCancelButtonText(m_cancelText);
        // The save's texts run to two sentences: wrapped, not one line across the screen.
        auto* label = new QLabel(m_text);
        label->setWordWrap(true);
        m_dialog->setLabel(label);
        m_dialog->setMinimumWidth(twips(6000));
        m_dialog->setRange(0, 0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // Cancel only asks; the box goes when the call has ended.
        disconnect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), nullptr);
        connect(m_dialog.get(), &QProgressDialog::canceled, this,
                [this] { m_cancelPressed = true; });
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
    }
    const QString& text =
        phase == data::RunPhase::Committing && !m_committing.isEmpty() ? m_committing : m_text;
    if (m_dialog->labelText() != text)
        m_dialog->setLabelText(text);
    QApplication::processEvents(QEventLoop::AllEvents, 15);
    return !m_cancelPressed;
}

bool BusyIndicator::eventFilter(QObject* watched, QEvent* event) {
    // The window waits for its call: closing it now would pull the call's caller away.
    if (watched == m_owner && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace detail {

bool runSave(const core::Session& session, QWidget* window,
             const std::function<void(data::Connection&)>& save) {
    data::Connection& conn = session.db();
    try {
        BusyIndicator busy(window, QStringLiteral("busySave"), msgText(session, kMsgSaving),
                           msgText(session, kMsgCommitting));
        data::runCancellable(
            conn, [&save, &conn] { save(conn); }, kBusyQuietMs, busy.waiting());
        return true;
    } catch (const data::RunCancelled&) {
        // Told below, once the indicator is gone.
    }
    ShowMsgById(session, window, kMsgSaveCancelled, MsgIcon::Exclamation);
    return false;
}

} // namespace detail

} // namespace ui

#pragma once

#include "data/CancellableRun.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QProgressDialog;
class QWidget;

namespace core {
class Session;
}

namespace ui {

// How long a call may wait on the server before its busy indicator shows.
inline constexpr int kBusyQuietMs = 500;

// The busy indicator of a call that waits on the server (data::runCancellable): an
// application-modal progress box over `owner` with a Cancel button, shown at the first look and
// gone with this object. Application-modal: nothing else may use the connection meanwhile. While
// it lives `owner` refuses to close.
class BusyIndicator final : public QObject {
public:
    // `committing` replaces `text` while the unit's COMMIT is under way (empty: `text` stays);
    // an empty `cancelText` leaves Qt's own caption, in the interface language.
    BusyIndicator(QWidget* owner, const QString& objectName, QString text, QString committing = {},
                  QString cancelText = {});
    ~BusyIndicator() override;
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

    // The waiting side for data::runCancellable: shows the indicator, lets events run briefly,
    // and answers false once Cancel was pressed.
    bool keepWaiting(data::RunPhase phase);
    data::Waiting waiting() {
        return [this](data::RunPhase phase) { return keepWaiting(phase); };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    QString m_objectName;
    QString m_text;
    QString m_committing;
    QString m_cancelText;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelPressed = false;
};

namespace detail {
bool runSave(const core::Session& session, QWidget* window,
             const std::function<void(data::Connection&)>& save);
}

// Runs a save's unit of work on the session's connection without freezing `window`: past half a
// second a busy indicator offers Cancel. `save` gets the connection and runs off the window's
// thread: it may touch no widget and nothing global. Nothing when the clerk cancelled; he has
// then been told that nothing was saved, and the window keeps what it shows. Database errors
// are thrown as they come.
template <typename Save>
auto runSave(const core::Session& session, QWidget* window, Save&& save)
    -> std::optional<std::invoke_result_t<Save&, data::Connection&>> {
    std::optional<std::invoke_result_t<Save&, data::Connection&>> result;
    if (!detail::runSave(session, window,
                         [&save, &result](data::Connection& conn) { result.emplace(save(conn)); }))
        return std::nullopt;
    return result;
}

} // namespace ui

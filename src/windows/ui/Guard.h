#pragma once

#include <QApplication>

#include <exception>

namespace core {
class Session;
}

namespace ui {

// Shows what an exception that escaped a handler means: a database error its description, any
// other failure a plain message, in the session's language (Chinese without one). The action it
// interrupted is over; the program goes on.
void showHandlerError(const core::Session* session, QObject* receiver,
                      const std::exception_ptr& error);

// The application object of the client: every event, and so every handler a window runs for it,
// passes through notify(), where an escaping exception is caught and shown instead of ending the
// program.
class GuardedApplication final : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The session whose language and texts the errors are shown in (not owned); null: none yet.
    void setSession(const core::Session* session) { m_session = session; }

private:
    const core::Session* m_session = nullptr;
};

} // namespace ui

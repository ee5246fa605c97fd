#include "WindowBench.h"

#include "data/Connection.h"
#include "data/Recordset.h"
#include "queries/QueryForm.h"
#include "session/Session.h"
#include "session/Texts.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

ui::MsgResult PrintingDialogs::message(QWidget*, const ui::MessageRequest& request) {
    std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
    ++shown;
    return request.defaultButton;
}

std::optional<QString> PrintingDialogs::input(QWidget*, const ui::InputRequest&) {
    return std::nullopt;
}

bool KeepingLauncher::open(const QString& fileOrUrl) {
    opened = fileOrUrl;
    return true;
}

WindowSeams::WindowSeams() {
    ui::setDialogs(&dialogs);
    ui::setLauncher(&launcher);
}

WindowSeams::~WindowSeams() {
    ui::setDialogs(nullptr);
    ui::setLauncher(nullptr);
}

void signInAsAdmin(Context& context, core::Session& session) {
    auto conn = std::make_unique<data::Connection>();
    conn->open(context.connectionString);
    session.setMessageTexts(core::messageTexts(*conn));
    session.setConnection(std::move(conn));
    session.signIn(QStringLiteral("admin"), QStringLiteral("admin"), core::Role::Admin);
}

void waitForAllRows(const queries::QueryForm& window, const data::Recordset* before) {
    // The window takes the rest of the rows when its worker's news reaches the event loop.
    while (window.isLoadingRows())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // A failed search keeps the previous result (and says why in a message); a click while
    // rows were still coming does nothing: either way the figure would time nothing.
    if (!window.Result() || window.Result() == before)
        throw std::runtime_error(window.objectName().toStdString() +
                                 ": the search ended without a new result");
}

void searchAll(queries::QueryForm& window) {
    const data::Recordset* before = window.Result();
    click(window, QStringLiteral("cmdSch"));
    waitForAllRows(window, before);
}

} // namespace bench

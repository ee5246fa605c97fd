#pragma once

#include "Bench.h"

#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QString>

namespace core {
class Session;
}
namespace data {
class Recordset;
}
namespace queries {
class QueryForm;
}

namespace bench {

// Messages would wait for a click that never comes: they are printed and counted instead.
class PrintingDialogs final : public ui::Dialogs {
public:
    ui::MsgResult message(QWidget* parent, const ui::MessageRequest& request) override;
    std::optional<QString> input(QWidget* parent, const ui::InputRequest& request) override;
    int shown = 0;
};

// Keeps the path of an opened file (the exported workbook) instead of starting an application.
class KeepingLauncher final : public ui::Launcher {
public:
    bool open(const QString& fileOrUrl) override;
    QString opened;
};

// The benchmark's dialogs and launcher while it runs; the desktop's come back when it ends,
// also when it throws (the next benchmark must not reach a dead one).
class WindowSeams {
public:
    WindowSeams();
    ~WindowSeams();
    WindowSeams(const WindowSeams&) = delete;
    WindowSeams& operator=(const WindowSeams&) = delete;

    PrintingDialogs dialogs;
    KeepingLauncher launcher;
};

// The administrator signed in on a link of the benchmark's account, with the message texts.
void signInAsAdmin(Context& context, core::Session& session);

// Waits until the window's search has all its rows in (it shows its first screen and reads the
// rest behind it), sleeping until an event comes as the window's own event loop would: a busy
// loop would take a core from the search's worker. Throws unless the search ended with a new
// result: `before` is the result the window held before the click.
void waitForAllRows(const queries::QueryForm& window, const data::Recordset* before);
// Clicks the window's search and waits for all its rows (as above).
void searchAll(queries::QueryForm& window);

} // namespace bench

#pragma once

#include "TestSupport.h"

#include "queries/QueriesWindows.h"
#include "queries/QueryForm.h"
#include "session/SharedRoutines.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace querytest {

// A few parts, users and ledger rows whose filters each pick a known set of rows.
void loadFixture();

// Builds and loads a query window for the test's session, shown off-screen as the main window
// would show it.
template <typename Window> std::unique_ptr<Window> openWindow(const ui::WindowRequest& request) {
    QWidget* created = queries::createWindow(request, testsupport::testSession());
    auto* window = dynamic_cast<Window*>(created);
    if (!window) {
        delete created;
        return nullptr;
    }
    window->show();
    QApplication::processEvents();
    return std::unique_ptr<Window>(window);
}
template <typename Window> std::unique_ptr<Window> openWindow(const char* name) {
    return openWindow<Window>(ui::WindowRequest(QString::fromLatin1(name)));
}

// Lets events run until the window's last search has all its rows in (at most ten seconds):
// a result longer than a screen comes in behind its first screen.
void waitForAllRows(const queries::QueryForm& window);

// Column `column` of every grid row, in grid order.
QStringList gridColumn(const queries::QueryForm& window, int column);
QStringList gridColumn(const queries::QueryForm& window, const QString& field);

// Selects a user id in the window's user list (it must be listed).
void chooseUser(queries::QueryForm& window, const QString& userId);

// A cell of an exported sheet: its type attribute ("" for numbers, "inlineStr", "s"…), its
// value (strings resolved), and its style index (-1 when none).
struct SheetCell {
    QString type;
    QString value;
    int style = -1;
};
// Unzips `part` of an .xlsx file.
QByteArray unzipPart(const QString& xlsx, const QString& part);
// Every cell of the first worksheet by reference ("A1").
QMap<QString, SheetCell> readSheet(const QString& xlsx);

class QueryTest : public testsupport::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace querytest

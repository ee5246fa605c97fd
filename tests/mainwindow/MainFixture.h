#pragma once

#include "TestSupport.h"

#include "MdiFrmMain.h"
#include "ledger/SafetyStock.h"
#include "session/Session.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Logs in as the login window does (count, main window, alert) and cleans every window away.
class MainFixture : public testsupport::DbTest {
protected:
    void TearDown() override {
        closeAllWindows();
        DbTest::TearDown();
    }

    static void closeAllWindows() { testsupport::closeAllWindows(); }

    shell::MdiFrmMain* login(const QString& userId, short role) {
        actAs(userId, role);
        session.flags.belowSafety = core::CountBelowSafety(session.db()) >= 1;
        shell::MdiFrmMain* main = shell::mainWindow(session);
        main->setInterval();
        main->show();
        return main;
    }

    // The visible login window, or null.
    static QWidget* loginWindow() {
        const QList<QWidget*> all = QApplication::topLevelWidgets();
        for (QWidget* w : all) {
            if (w->objectName() == QLatin1String("frmLogin") && w->isVisible())
                return w;
        }
        return nullptr;
    }
};

// Two parts at or above safety stock, one of them below it only in an older ledger row.
inline void loadStockAtOrAboveSafety() {
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no, part_name, safety_num, status) VALUES"
        " ('P-EQUAL', '骨架油封', 5, 'Y'), ('P-WAS-LOW', '三角带', 10, 'Y');"
        "INSERT INTO tb_store (part_no, actions, min_qty, balance, isbalance, staff) VALUES"
        " ('P-EQUAL', 1, 5, 5, 'Y', 'admin'),"
        " ('P-WAS-LOW', 1, 1, 1, 'N', 'admin'),"
        " ('P-WAS-LOW', 1, 19, 20, 'Y', 'admin');"));
}

// A posting of part P-LOW that leaves its current balance at `balance` (safety stock 10).
inline void postLowPart(int balance) {
    testsupport::adminSql(
        QStringLiteral("INSERT IGNORE INTO tb_part (part_no, part_name, safety_num, status) VALUES "
                       "('P-LOW', '深沟球轴承', 10, 'Y');"
                       "UPDATE tb_store SET isbalance='N' WHERE part_no='P-LOW';"
                       "INSERT INTO tb_store (part_no, actions, min_qty, balance, isbalance, "
                       "staff) VALUES ('P-LOW', 1, 1, %1, 'Y', 'admin');")
            .arg(balance));
}

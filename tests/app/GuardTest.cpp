/*
 * Checks that an exception thrown from a button slot or a timer slot does not end the program. The
 * guard shows a Critical message with the error text, and later events are still handled. The
 * DbTest fixture's dialogs collects each message box the code under test raises.
 */
#include "TestSupport.h"

#include "data/DbError.h"
#include "session/AppState.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

class GuardTest : public testsupport::DbTest {};

// A handler that throws must not end the program: the guard shows what failed and the next
// event is handled as usual.
TEST_F(GuardTest, AnExceptionEscapingAHandlerIsShownAndTheProgramGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString expected; // contained in the message text
    };
    // Covers a DbError, a standard exception, and a thrown int. The int carries no text, so a
    // generic message is expected.
    const QList<Case> cases{
        {"database error",
         [] { throw data::DbError(QStringLiteral("Table 'zeverave.tb_x' doesn't exist")); },
         QStringLiteral("Table 'zeverave.tb_x' doesn't exist")},
        {"other exception", [] { throw std::runtime_error("broken invariant"); },
         QStringLiteral("broken invariant")},
        {"anything else", [] { throw 42; }, QStringLiteral("意外错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so exactly one message is expected per failing click.
        dialogs.clear();
        QWidget window;
        window.setWindowTitle(QStringLiteral("入库"));
        auto* failing = new QPushButton(QStringLiteral("fail"), &window);
        auto* working = new QPushButton(QStringLiteral("work"), &window);
        int worked = 0;
        QObject::connect(failing, &QPushButton::clicked, &window, [&] { c.fail(); });
        QObject::connect(working, &QPushButton::clicked, &window, [&] { ++worked; });
        window.show();

        QTest::mouseClick(failing, Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
        EXPECT_TRUE(dialogs.messages[0].text.contains(c.expected))
            << dialogs.messages[0].text.toStdString();

        // A second click that still runs its slot shows the event loop survived the throw.
        QTest::mouseClick(working, Qt::LeftButton);
        EXPECT_EQ(worked, 1);
    }
}

// A zero-delay single-shot timer fires while qWait processes events for 50 ms, so its throw passes
// through the same guard.
TEST_F(GuardTest, ATimerHandlerThatThrowsIsShownToo) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { throw std::logic_error("timer failed"); });
    timer.start(0);
    QTest::qWait(50);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("timer failed")));
}

} // namespace

/*
 * Exercises the main window's below-safety alert: Timer1 blinks toolbar image 4, and a start time
 * is kept under runtime/bgTimer in the workstation's Config.ini. When the blinking ends, the
 * button rests lit and enabled; when nothing is below safety, it rests dim and disabled, while
 * mnuWarning stays enabled either way. Tests seed stock through fixture helpers and log in. They
 * then fire the timer by hand, advancing the fixture clock 100 ms before each tick, so the outcome
 * depends on the clock and not on wall time.
 */
#include "MainFixture.h"
#include "ui/WorkWindows.h"

#include "base/IniFile.h"

#include <QAction>
#include <QTest>
#include <QTimer>

using testsupport::child;
using testsupport::timeout;

using namespace testsupport;

namespace {

// Image values compared with toolbarImage(4) for the dim and the lit resting picture.
constexpr int kDim = 61;
constexpr int kLit = 62;

class AlertTest : public MainFixture {
protected:
    QString storedStart() const {
        return core::ReadIniValue(QStringLiteral("runtime"), QStringLiteral("bgTimer"),
                                  session.workstation.configPath);
    }

    // Ticks as the running timer would, 100 ms apart, until it stops or `limit` ticks passed.
    int tickUntilStopped(shell::MdiFrmMain* main, int limit, QList<int>* images = nullptr) {
        int ticks = 0;
        // The timer is checked before each tick, so a handler that stops it ends the loop; `limit`
        // bounds a timer that never stops.
        while (child<QTimer>(*main, "Timer1")->isActive() && ticks < limit) {
            // The clock moves first, so the handler fired next sees 100 ms more elapsed.
            clock->sleep(100);
            timeout(child<QTimer>(*main, "Timer1"));
            if (images)
                *images << main->toolbarImage(4);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(AlertTest, NothingBelowSafetyLeavesTheButtonDimAndDisabled) {
    loadStockAtOrAboveSafety(); // equal to safety, and below only in an older row
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    EXPECT_FALSE(session.flags.belowSafety);
    EXPECT_FALSE(child<QTimer>(*main, "Timer1")->isActive());
    EXPECT_EQ(main->toolbarImage(4), kDim);
    EXPECT_FALSE(main->toolbarButton(4)->isEnabled());
    EXPECT_TRUE(child<QAction>(*main, "mnuWarning")->isEnabled())
        << "the list can still be opened from the menu";
}

TEST_F(AlertTest, BlinksForAboutASecondThenRestsLitAndEnabled) {
    loadStockAtOrAboveSafety();
    postLowPart(3);
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    EXPECT_TRUE(session.flags.belowSafety);
    EXPECT_TRUE(child<QTimer>(*main, "Timer1")->isActive());
    EXPECT_EQ(child<QTimer>(*main, "Timer1")->interval(), 100);
    // The stored start is seconds since midnight with the milliseconds as a fraction, e.g.
    // 09:30:00.200 gives 34200.2.
    EXPECT_EQ(storedStart().toDouble(), startedAt.time().msecsSinceStartOfDay() / 1000.0)
        << "start time kept in Config.ini";
    // The running timer drives the handler (the test clock stands still meanwhile).
    QTest::qWait(350);
    // After the real event loop has run the timer, the button is either mid-blink or showing the
    // lit picture.
    EXPECT_TRUE(main->blinkState() || main->toolbarImage(4) == kLit);
    EXPECT_TRUE(child<QTimer>(*main, "Timer1")->isActive());

    QList<int> images;
    const int ticks = tickUntilStopped(main, 100, &images);
    // At 100 ms per tick, roughly a second of blinking gives 10 to 12 ticks.
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 12);
    // Alternating pictures while it blinks.
    for (int i = 1; i + 1 < images.size(); ++i)
        EXPECT_NE(images[i], images[i - 1]) << "tick " << i;
    EXPECT_FALSE(child<QTimer>(*main, "Timer1")->isActive());
    EXPECT_EQ(main->toolbarImage(4), kLit);
    EXPECT_TRUE(main->toolbarButton(4)->isEnabled());
    EXPECT_TRUE(child<QAction>(*main, "mnuWarning")->isEnabled());
}

TEST_F(AlertTest, APostingThatLiftsTheLastPartAboveSafetyEndsTheAlertAtOnce) {
    postLowPart(3);
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    tickUntilStopped(main, 3); // still blinking
    ASSERT_TRUE(child<QTimer>(*main, "Timer1")->isActive());

    // Raising the part to its safety stock must end the alert as soon as ledgerChanged is called,
    // without waiting for a tick.
    postLowPart(10); // equal to its safety stock
    ui::workWindows().ledgerChanged(session);
    EXPECT_FALSE(session.flags.belowSafety);
    EXPECT_FALSE(child<QTimer>(*main, "Timer1")->isActive());
    EXPECT_EQ(main->toolbarImage(4), kDim);
    EXPECT_FALSE(main->toolbarButton(4)->isEnabled());
    EXPECT_TRUE(child<QAction>(*main, "mnuWarning")->isEnabled());

    postLowPart(2);
    ui::workWindows().ledgerChanged(session);
    EXPECT_TRUE(child<QTimer>(*main, "Timer1")->isActive())
        << "the next posting below safety starts it again";
}

TEST_F(AlertTest, ATickWithoutAStartTimeTakesTheOneInConfig) {
    postLowPart(3);
    // Each case's stored start is compared with this reading: "34199.5" is 0.7 s earlier and keeps
    // blinking, while "34100" is 100.2 s earlier and rests lit.
    clock->set(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 0, 200))); // reading 34200.2
    struct Case {
        const char* stored;
        bool stillBlinking;
    };
    const Case cases[] = {
        {"34199.5", true}, // 0.7 s ago
        {"34100", false},  // long ago: rests lit
        {"", true},        // nothing stored: starts now
        {"garbage", true},
    };
    for (const Case& c : cases) {
        // A newly loaded window has no start time of its own, so its first tick must take the one
        // written to Config.ini below.
        auto* fresh = new shell::MdiFrmMain(session); // a window whose alert never started
        fresh->MDIForm_Load();
        session.flags.belowSafety = true;
        core::WriteIniValue(QStringLiteral("runtime"), QStringLiteral("bgTimer"),
                            QString::fromLatin1(c.stored), session.workstation.configPath);
        // The timer is started by hand because belowSafety is set only after MDIForm_Load.
        child<QTimer>(*fresh, "Timer1")->start(100);
        timeout(child<QTimer>(*fresh, "Timer1"));
        EXPECT_EQ(child<QTimer>(*fresh, "Timer1")->isActive(), c.stillBlinking) << c.stored;
        if (c.stillBlinking) {
            EXPECT_TRUE(fresh->toolbarButton(4)->isEnabled()) << c.stored;
        } else {
            EXPECT_EQ(fresh->toolbarImage(4), kLit) << c.stored;
        }
        // Each case's window is closed before the next one is built.
        closeAllWindows();
    }
}

TEST_F(AlertTest, AnAlertStartedJustBeforeMidnightKeepsBlinkingAfterIt) {
    postLowPart(3);
    clock->set(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59, 500)));
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    // 23:59:59.500 gives 86399.5.
    EXPECT_EQ(storedStart().toDouble(), 86399.5);

    // The reading starts again from 0 at midnight, so "reading - 1" stays below the start.
    const int ticks = tickUntilStopped(main, 50);
    // All 50 ticks (5 s, past midnight) ran without the timer stopping, so the reading wrapping to
    // near 0 did not count as elapsed time.
    EXPECT_EQ(ticks, 50);
    EXPECT_TRUE(child<QTimer>(*main, "Timer1")->isActive());
    EXPECT_TRUE(main->toolbarButton(4)->isEnabled());
    EXPECT_EQ(clock->now().date(), QDate(2026, 12, 13));
}

} // namespace

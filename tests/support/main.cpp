/*
 * Runs window tests headless on Qt's offscreen platform, inside the guarded application, with the
 * work-window frame installed.
 */
#include "WorkWindowFrame.h"
#include "ui/Guard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::GuardedApplication application(argc, argv);
    shell::installWorkWindowFrame();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

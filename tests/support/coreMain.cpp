#include <QCoreApplication>

#include <gtest/gtest.h>

// Rules tests need an event loop for Qt's core classes but no widgets.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Creates the guarded application, names it, and returns shell::Main's result as the exit code.
 */
#include "Startup.h"
#include "base/Titles.h"
#include "ui/Guard.h"

int main(int argc, char* argv[]) {
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(core::kClientTitle));
    return shell::Main();
}

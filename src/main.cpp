#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvaneV5.0 Client"));
    return shell::Main();
}

/*
 * Hands out the clock in force: the installed implementation while one is set, otherwise a system
 * clock that reads the current local time and blocks the thread to sleep.
 */
#include "base/Clock.h"

#include <QThread>

namespace core {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleep(int milliseconds) override {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
};

Clock* installed = nullptr;

} // namespace

Clock& clock() {
    static SystemClock system;
    return installed ? *installed : system;
}

void setClock(Clock* implementation) {
    installed = implementation;
}

} // namespace core

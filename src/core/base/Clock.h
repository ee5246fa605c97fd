#pragma once

#include <QDateTime>

namespace core {

// The one source of "now" and of waiting, so tests can set the time and skip the pauses.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual void sleep(int milliseconds) = 0;
};

Clock& clock();
void setClock(Clock* implementation); // not owned; nullptr restores the system clock

// A clock whose time only moves when told to; sleeping advances it without waiting.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime start)
        : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void sleep(int milliseconds) override { m_now = m_now.addMSecs(milliseconds); }
    void set(const QDateTime& value) { m_now = value; }

private:
    QDateTime m_now;
};

} // namespace core

#include <quessel/QuesselError.h>
#include <quessel/Timer.h>

#include "TimerRegistry.h"

namespace TimerClass {

ITimer::~ITimer() = default;

Timer::Timer() = default;

std::shared_ptr<Timer> Timer::create()
{
    return std::shared_ptr<Timer>(new Timer);
}

Timer::~Timer()
{
    TimerRegistry::RemoveTimer(*this);
}

QVariant Timer::Item() const
{
    return item_;
}

void Timer::setItem(const QVariant& value)
{
    item_ = value;
}

qint32 Timer::ItemData() const
{
    return itemData_;
}

void Timer::setItemData(qint32 value)
{
    itemData_ = value;
}

std::shared_ptr<ITimer> Timer::EventHandler() const
{
    return eventHandler_;
}

void Timer::setEventHandler(std::shared_ptr<ITimer> handler)
{
    eventHandler_ = std::move(handler);
}

bool Timer::Enabled() const
{
    return enabled_;
}

void Timer::setEnabled(bool NewValue)
{
    if (NewValue == enabled_)
        return;
    // Stopping drops the registry's reference, which may be the last one.
    const std::shared_ptr<Timer> keep = shared_from_this();
    enabled_ = NewValue;
    if (interval_ > 0 && NewValue) {
        // A fresh system timer, so re-enabling restarts the period.
        const qint32 interval = std::exchange(interval_, 0);
        setInterval(interval);
    } else if (!NewValue) {
        TimerRegistry::RemoveTimer(*this);
    }
}

qint32 Timer::Interval() const
{
    return interval_;
}

void Timer::setInterval(qint32 NewValue)
{
    const std::shared_ptr<Timer> keep = shared_from_this();
    if (NewValue <= 0) {
        TimerRegistry::RemoveTimer(*this);
        interval_ = 0;
        return;
    }
    // The running period keeps its phase.
    if (NewValue == interval_ && timerId_ != 0)
        return;
    if (TimerRegistry::held(timerId_)) {
        TimerRegistry::RemoveTimer(*this);
        interval_ = 0;
    }
    if (!enabled_) {
        interval_ = NewValue;
        return;
    }
    setTimerID(TimerRegistry::forThread().AddTimer(keep, NewValue));
    if (TimerID() == 0)
        throw QuesselError(5, QStringLiteral("Timer"), QStringLiteral("Cannot create timer."));
    interval_ = NewValue;
}

void Timer::TimerTick()
{
    try {
        if (eventHandler_) {
            // A copy, so a receiver that replaces the handler keeps itself alive until it returns.
            const std::shared_ptr<ITimer> handler = eventHandler_;
            handler->Tick(*this);
        } else {
            emit Tick();
        }
    } catch (...) {
        // A failing handler must not stop the timer nor reach the event loop.
    }
}

qint32 Timer::TimerID() const
{
    return timerId_;
}

void Timer::setTimerID(qint32 id)
{
    timerId_ = id;
}

} // namespace TimerClass

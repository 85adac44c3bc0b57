#include "TimerRegistry.h"

#include <quessel/Timer.h>

#include <QTimerEvent>

namespace TimerClass {

TimerRegistry& TimerRegistry::forThread()
{
    thread_local const std::unique_ptr<TimerRegistry> registry(new TimerRegistry);
    return *registry;
}

TimerRegistry::~TimerRegistry()
{
    // The thread ends and its system timers die with this object. The Timers must not reach this
    // registry again, and a receiver that holds its Timer's owner (as an alarm list's does) is let
    // go, or the two would keep each other alive.
    const auto timers = std::exchange(timers_, {});
    for (const auto& timer : timers)
        timer->setTimerID(0);
    for (const auto& timer : timers)
        timer->setEventHandler(nullptr);
}

qint32 TimerRegistry::AddTimer(const std::shared_ptr<Timer>& timer, qint32 interval)
{
    // Precise timers keep to the millisecond and schedule from the previous expiry, so a long
    // run does not drift.
    const qint32 id = startTimer(interval, Qt::PreciseTimer);
    if (held(id))
        timers_.insert(key(id), timer);
    return id;
}

void TimerRegistry::RemoveTimer(Timer& timer)
{
    const qint32 id = timer.TimerID();
    // Setting the id first keeps the Timer consistent should dropping the entry release it.
    timer.setTimerID(0);
    if (held(id))
        forThread().kill(id);
}

void TimerRegistry::kill(qint32 id)
{
    // Only ids this thread started are killed; anything else is no timer of ours.
    const auto found = timers_.find(key(id));
    if (found == timers_.end())
        return;
    killTimer(id);
    // Released only once the entry is gone, so a Timer that dies here finds the map consistent.
    const std::shared_ptr<Timer> released = std::move(found.value());
    timers_.erase(found);
}

void TimerRegistry::timerEvent(QTimerEvent* event)
{
    const qint32 id = event->timerId();
    const std::shared_ptr<Timer> timer = timers_.value(key(id));
    if (!timer) {
        killTimer(id);
        return;
    }
    if (!timer->Enabled()) {
        kill(id);
        return;
    }
    // The local reference keeps the Timer alive through a handler that stops it.
    timer->TimerTick();
}

} // namespace TimerClass

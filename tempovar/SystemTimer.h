#pragma once

#include <QtGlobal>

class QObject;

namespace Tempovar {

// The multimedia timer service: one timer thread that keeps absolute deadlines on the monotonic
// clock. An expiry posts a TimerFiredEvent carrying only the window id to the target object and
// touches nothing else of the owner.
namespace SystemTimer {

// The private event that carries an expiry to the owner's thread.
inline constexpr int WM_TIMERFIRED = 0x1401;

// Asks for 1 ms accuracy while any timer runs; each begin is paired with one end.
void timeBeginPeriod();
void timeEndPeriod();

// Starts a timer that posts to target for window after delay ms, once or every delay ms when
// bit 0 of eventType is set. Returns its id, 0 when refused.
quint32 timeSetEvent(qint32 delay, qint32 eventType, QObject* target, quint32 window);
// Stops the timer; an unknown id is ignored. No event is posted for it after this returns.
void timeKillEvent(quint32 id);
// Stops every timer that posts to target, before target goes away.
void forgetTarget(QObject* target);

// The monotonic clock in milliseconds, modulo 2^32.
quint32 timeGetTime();

} // namespace SystemTimer
} // namespace Tempovar

#include <quessel/Alarms.h>

namespace TimerClass {

IAlarm::~IAlarm() = default;

Alarm::Alarm(std::weak_ptr<TimerClass::Alarms> list, double alarmTime, QByteArray key,
             qint32 itemData, QVariant item)
    : list_(std::move(list)), alarmTime_(alarmTime), key_(std::move(key)), itemData_(itemData),
      item_(std::move(item))
{
}

std::shared_ptr<TimerClass::Alarms> Alarm::Alarms() const
{
    return list_.lock();
}

double Alarm::AlarmTime() const
{
    return alarmTime_;
}

void Alarm::setAlarmTime(double value)
{
    alarmTime_ = value;
    if (const std::shared_ptr<TimerClass::Alarms> list = list_.lock())
        list->Reschedule();
}

QByteArray Alarm::Key() const
{
    return key_;
}

qint32 Alarm::ItemData() const
{
    return itemData_;
}

QVariant Alarm::Item() const
{
    return item_;
}

} // namespace TimerClass

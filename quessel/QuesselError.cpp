#include <quessel/QuesselError.h>

namespace TimerClass {

QuesselError::QuesselError(int number, QString source, QString description)
    : Number(number), Source(std::move(source)), Description(std::move(description)),
      what_(Description.toUtf8())
{
}

const char* QuesselError::what() const noexcept
{
    return what_.constData();
}

} // namespace TimerClass

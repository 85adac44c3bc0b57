#include <tempovar/TempovarError.h>

namespace Tempovar {

TempovarError::TempovarError(int number, QString source, QString description)
    : Number(number), Source(std::move(source)), Description(std::move(description)),
      what_(Description.toUtf8())
{
}

const char* TempovarError::what() const noexcept
{
    return what_.constData();
}

} // namespace Tempovar

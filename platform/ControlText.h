#pragma once

#include <QString>

// A user's text (a source's name, a font's family) as a control's caption: an '&' in it stays an
// '&' instead of marking the next letter as the control's access key.
inline QString ControlText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
